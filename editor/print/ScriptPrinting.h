#pragma once
// Printing the script of a "ledit" control: the editor's print dialog (the
// system print dialog on template "Print" 5006 with a Page Layout group and a
// Help button), Print Setup, and the pages themselves with header, footer,
// rules, line numbers, tab expansion and continuation lines.
//
// The system dialogs and the spooler are reached through replaceable handlers
// so that tests can answer the dialog and record the drawing.
#include <windows.h>
#include <commdlg.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qx {

// The view's print options.
struct PrintOptions {
  bool lineNumbering = false;  // "LineNumbering"
  std::string headerFormat;    // "HeaderFormat": "&f" file, "&p" page, "&d" date and time
  std::string footerFormat;    // "FooterFormat"
  int tabSize = 4;             // tab stop distance in characters
  HFONT font = nullptr;        // the view's screen font; null for SYSTEM_FIXED_FONT
};

// Print (57607): shows the print dialog over `owner`; on OK, the options take
// the dialog's header, footer and line numbering, and the control's lines
// (the selected lines when the dialog's range is the selection) are printed
// on the chosen printer. `fileName` is what "&f" prints: the document's full
// path, or its title when it has none. While the pages are sent, a small
// modeless box over `owner` offers Cancel. A print that fails says why in a
// message box (no printer, the printer does not start, a page too small for
// one line, a page not sent). Returns true when the document was printed;
// false when cancelled or when printing failed.
bool PrintScript(HWND owner, HWND ledit, PrintOptions* options, const std::string& fileName);

// Print Setup (57606): the system's print-setup dialog. The printer and page
// chosen are kept for the following Print. True on OK.
bool PrintSetup(HWND owner);

// Frees the kept printer choice (at exit).
void ReleasePrinterChoice();

// ---- where pages go ----

class PageOutput {
 public:
  virtual ~PageOutput() = default;
  virtual bool StartDocument(const std::string& name) = 0;
  virtual bool StartPage() = 0;
  // Header, footer and line numbers: text with its top-left corner at (x, y).
  virtual void Text(int x, int y, const std::string& text) = 0;
  // A body line: tabs expand to multiples of tabStop counted from x.
  virtual void TabbedText(int x, int y, const std::string& text, int tabStop) = 0;
  // A horizontal rule from left to right at y.
  virtual void Rule(int left, int right, int y) = 0;
  virtual bool EndPage() = 0;
  // completed is false when the job is given up.
  virtual void EndDocument(bool completed) = 0;
};

// Draws on a device context with its current font. With `spool`, the
// document and page calls go to the spooler (StartDoc, StartPage, ...);
// without, they only succeed, so that a memory DC can be drawn on.
class DcPageOutput : public PageOutput {
 public:
  DcPageOutput(HDC dc, bool spool) : m_dc(dc), m_spool(spool) {}
  bool StartDocument(const std::string& name) override;
  bool StartPage() override;
  void Text(int x, int y, const std::string& text) override;
  void TabbedText(int x, int y, const std::string& text, int tabStop) override;
  void Rule(int left, int right, int y) override;
  bool EndPage() override;
  void EndDocument(bool completed) override;

 private:
  HDC m_dc;
  bool m_spool;
};

// What to print and how.
struct PrintJob {
  HWND ledit = nullptr;
  uint32_t firstLine = 0;
  uint32_t endLine = 0;  // one past the last line printed
  std::string fileName;
  std::string dateTime;  // the text of "&d"
  PrintOptions options;
};

// Why a print job ended early.
enum class PrintFailure {
  None,
  NoPrinter,      // no printer is installed
  StartDocument,  // the printer font could not be made or the document not started
  PageTooSmall,   // the area cannot hold a single line
  Page,           // a page could not be started or ended
  Cancelled,      // the user cancelled it
};

// Prints the job on `dc` (which measures the text) within `area`, sending the
// drawing to `out`. The printer font is made from options.font for the DC's
// resolution and selected into the DC while printing. Before each page
// `keepGoing` (when given) is asked whether to go on; a job it stops is given
// up. Returns the number of pages printed, or -1 when the job failed or was
// stopped; `failure` (when given) then says why.
int RenderScript(HDC dc, const RECT& area, PageOutput& out, const PrintJob& job,
                 PrintFailure* failure = nullptr, const std::function<bool()>& keepGoing = {});

// The date and time of "&d" for now, "MM/DD/YY HH:MM:SS".
std::string PrintDateTimeNow();

// ---- seams ----

// Shows the system print or print-setup dialog (PrintDlgA) unless a handler is
// set. The handler gets the structure as PrintScript or PrintSetup filled it,
// with the template and hook, and answers as PrintDlgA would (TRUE with hDC
// set for Print).
using PrintDialogHandler = std::function<BOOL(PRINTDLGA&)>;
PrintDialogHandler SetPrintDialogHandler(PrintDialogHandler handler);
BOOL RunPrintDialog(PRINTDLGA& pd);

// Makes the output for the printer DC the dialog returned; by default a
// spooling DcPageOutput.
using PageOutputFactory = std::function<std::unique_ptr<PageOutput>(HDC printerDc)>;
PageOutputFactory SetPageOutputFactory(PageOutputFactory factory);

}  // namespace qx
