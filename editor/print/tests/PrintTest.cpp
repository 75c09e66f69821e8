// Printing under Wine: pages of a real "ledit" control rendered into a memory
// DC and recorded, the print dialog on its real template driven through the
// dialog handler, and the drawing on a bitmap.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/ledit/tests/LeditTestSupport.h"
#include "editor/print/ScriptPrinting.h"
#include "fw/Seams.h"
#include "fw/Strings.h"
#include "resources/print_ids.h"

namespace qx {
namespace {

// ---- recording output ----

struct Op {
  char kind;  // 'T' text, 'B' body line, 'R' rule
  int x, y;
  int right;  // rules
  std::string text;
};

// Everything a job left behind. Each StartPage opens a new entry, so pages[i] holds the operations
// of page i + 1 in the order they were drawn; started, ended and completed show whether the two
// document calls ran and what EndDocument was told.
struct Recording {
  std::string documentName;
  bool started = false;
  bool ended = false;
  bool completed = false;
  std::vector<std::vector<Op>> pages;
};

// A PageOutput that never fails. Each drawing call is appended to the page the latest StartPage
// opened. TabbedText drops its tab argument, so tests check tab layout by measuring the text
// themselves.
class RecordingOutput : public PageOutput {
 public:
  explicit RecordingOutput(Recording* r) : m_r(r) {}
  bool StartDocument(const std::string& name) override {
    m_r->documentName = name;
    // The assignment both records the start and answers true.
    return m_r->started = true;
  }
  bool StartPage() override {
    m_r->pages.emplace_back();
    return true;
  }
  void Text(int x, int y, const std::string& text) override {
    m_r->pages.back().push_back({'T', x, y, 0, text});
  }
  void TabbedText(int x, int y, const std::string& text, int) override {
    m_r->pages.back().push_back({'B', x, y, 0, text});
  }
  void Rule(int left, int right, int y) override {
    m_r->pages.back().push_back({'R', left, y, right, ""});
  }
  // Pages always end well here, so only the renderer's own checks can make a job fail.
  bool EndPage() override { return true; }
  void EndDocument(bool completed) override {
    m_r->ended = true;
    m_r->completed = completed;
  }

 private:
  Recording* m_r;
};

// The metrics of the print font (SYSTEM_FIXED_FONT on a screen-compatible DC).
struct Metrics {
  // Filled in SetUp from the font selected into the test DC; every expected coordinate below is
  // derived from these four values.
  int h, g, avg, fiveDigits;
  // Measures in whatever font is selected into dc, which here is the print font.
  int Width(HDC dc, const std::string& s) const {
    SIZE size{};
    GetTextExtentPoint32A(dc, s.data(), int(s.size()), &size);
    return size.cx;
  }
};

class PrintTest : public ::testing::Test {
 protected:
  // The stock fixed font is copied into a font of its own so it can be selected and deleted later.
  // The DC's previous object is kept so TearDown can restore it before deleting the font.
  void SetUp() override {
    m_edit.Create();
    m_dc = CreateCompatibleDC(nullptr);
    LOGFONTA lf{};
    GetObjectA(GetStockObject(SYSTEM_FIXED_FONT), sizeof lf, &lf);
    m_font = CreateFontIndirectA(&lf);
    m_old = SelectObject(m_dc, m_font);
    TEXTMETRICA tm{};
    GetTextMetricsA(m_dc, &tm);
    m.h = tm.tmHeight;
    // A quarter of the line height; with a 16-pixel font this is 4.
    m.g = m.h / 4;
    m.avg = tm.tmAveCharWidth;
    m.fiveDigits = m.Width(m_dc, "99999");
  }
  // The seams are reset because tests install lambdas that capture their own locals by reference,
  // and these must not outlive the test.
  void TearDown() override {
    fw::SetHelpHandler(nullptr);
    SetPrintDialogHandler(nullptr);
    SetPageOutputFactory(nullptr);
    SelectObject(m_dc, m_old);
    DeleteObject(m_font);
    DeleteDC(m_dc);
    m_edit.Destroy();
  }
  int Width(const std::string& s) { return m.Width(m_dc, s); }
  // GetTabbedTextExtentA puts the width in the low word. With a single tab position, tabs fall at
  // every multiple of it.
  int TabbedWidth(const std::string& s, int tabStop) {
    return LOWORD(GetTabbedTextExtentA(m_dc, s.data(), int(s.size()), 1, &tabStop));
  }
  // Covers lines first up to but not including end; for example, Job(0, 30) takes all 30 lines.
  // The fixed file name and date make header and footer texts predictable.
  PrintJob Job(uint32_t first, uint32_t end) {
    PrintJob job;
    job.ledit = m_edit.edit;
    job.firstLine = first;
    job.endLine = end;
    job.fileName = "C:\\scripts\\test.qxs";
    job.dateTime = "01/02/03 04:05:06";
    job.options.lineNumbering = true;
    job.options.tabSize = 4;
    return job;
  }

  test::LeditTest m_edit;
  HDC m_dc = nullptr;
  HFONT m_font = nullptr;
  HGDIOBJ m_old = nullptr;
  Metrics m{};
};

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? "\r\n" : "") + ("Line " + std::to_string(i));
  return text;
}

TEST_F(PrintTest, PagesCarryHeaderFooterRulesAndNumbers) {
  m_edit.Load(NumberedLines(30));
  PrintJob job = Job(0, 30);
  job.options.headerFormat = "&f page &p";
  job.options.footerFormat = "&d &f &f";
  // Twelve body lines and half of another per page: 30 lines make 12 + 12 + 6.
  const int top = 10, left = 20, right = 620;
  // The header and footer bands each take a line plus two gaps. With h = 16 and g = 4: 10 + 48 +
  // 192 + 8 = 258.
  const int bottom = top + 2 * (m.h + 2 * m.g) + 12 * m.h + m.h / 2;
  Recording rec;
  RecordingOutput out(&rec);
  // On success RenderScript answers the number of pages.
  EXPECT_EQ(RenderScript(m_dc, RECT{left, top, right, bottom}, out, job), 3);
  EXPECT_EQ(rec.documentName, "C:\\scripts\\test.qxs");
  EXPECT_TRUE(rec.ended);
  EXPECT_TRUE(rec.completed);
  ASSERT_EQ(rec.pages.size(), 3u);

  // The number column is as wide as "99999", followed by two average characters of space.
  const int textLeft = left + 2 * m.avg + m.fiveDigits;
  // The body starts below the header band: its line, a gap, the rule and another gap.
  const int bodyTop = top + m.h + 2 * m.g;
  int sourceLine = 0;
  for (size_t p = 0; p < rec.pages.size(); ++p) {
    SCOPED_TRACE(testing::Message() << "page " << p + 1);
    const std::vector<Op>& ops = rec.pages[p];
    ASSERT_GE(ops.size(), 4u);
    // Header and its rule first.
    EXPECT_EQ(ops[0].kind, 'T');
    EXPECT_EQ(ops[0].text, "C:\\scripts\\test.qxs page " + std::to_string(p + 1));
    EXPECT_EQ(ops[0].x, left);
    EXPECT_EQ(ops[0].y, top);
    EXPECT_EQ(ops[1].kind, 'R');
    // The rule lies one gap below the header text.
    EXPECT_EQ(ops[1].y, top + m.h + m.g);
    EXPECT_EQ(ops[1].x, left);
    EXPECT_EQ(ops[1].right, right);
    // The footer's rule and text last; only the first "&f" is replaced.
    const Op& footerRule = ops[ops.size() - 2];
    const Op& footer = ops.back();
    EXPECT_EQ(footerRule.kind, 'R');
    // The footer rule mirrors the header's: one gap above the footer text, which ends at bottom.
    EXPECT_EQ(footerRule.y, bottom - m.h - m.g);
    EXPECT_EQ(footer.text, "01/02/03 04:05:06 C:\\scripts\\test.qxs &f");
    EXPECT_EQ(footer.y, bottom - m.h);
    // Numbers right-aligned where five digits end, then the line.
    int row = 0;
    // Between the header pair (ops 0 and 1) and the footer pair (the last two), ops come in pairs:
    // a number, then its line. sourceLine runs across pages, so numbering never restarts on a new
    // page.
    for (size_t i = 2; i + 2 < ops.size(); i += 2, ++row, ++sourceLine) {
      const std::string digits = std::to_string(sourceLine + 1);
      ASSERT_EQ(ops[i].kind, 'T');
      EXPECT_EQ(ops[i].text, digits);
      // The number's right edge lands at left + fiveDigits, so numbers are right-aligned.
      EXPECT_EQ(ops[i].x + Width(digits), left + m.fiveDigits);
      EXPECT_EQ(ops[i].y, bodyTop + row * m.h);
      ASSERT_EQ(ops[i + 1].kind, 'B');
      EXPECT_EQ(ops[i + 1].text, "Line " + std::to_string(sourceLine));
      EXPECT_EQ(ops[i + 1].x, textLeft);
      EXPECT_EQ(ops[i + 1].y, bodyTop + row * m.h);
      // No body line reaches into the footer band.
      EXPECT_LE(ops[i + 1].y + m.h, bottom - m.h - 2 * m.g);
    }
    EXPECT_EQ(row, p < 2 ? 12 : 6);
  }
  EXPECT_EQ(sourceLine, 30);
}

TEST_F(PrintTest, LongLinesContinueWithoutNumbersAndJustFit) {
  std::string longLine;
  for (int i = 0; i < 12; ++i) longLine += "\tvalue" + std::to_string(i) + " = a + b";
  m_edit.Load("Sub Main\r\n" + longLine + "\r\nEnd Sub");
  ASSERT_EQ(m_edit.Line(1), longLine);
  PrintJob job = Job(0, 3);
  const int left = 0, textLeft = 2 * m.avg + m.fiveDigits;
  // With avg = 8 this is 184 + 4 = 188 pixels.
  const int width = 23 * m.avg + m.avg / 2;  // room for 23.5 characters
  // A tab at the default stops is eight average characters wide.
  const int tabStop = 4 * LOWORD(GetTabbedTextExtentA(m_dc, "\t", 1, 0, nullptr)) / 8;
  ASSERT_EQ(tabStop, 4 * m.avg);
  Recording rec;
  RecordingOutput out(&rec);
  // A hundred lines of height leaves room for the whole script on one page.
  ASSERT_EQ(RenderScript(m_dc, RECT{left, 0, textLeft + width, 100 * m.h}, out, job), 1);
  ASSERT_EQ(rec.pages.size(), 1u);

  std::vector<std::string> numbers, bodies;
  std::vector<int> bodyRows, numberRows;
  for (const Op& op : rec.pages[0]) {
    // Dividing y by the line height turns a position into a row, so rows carrying numbers can be
    // compared with rows of body text.
    if (op.kind == 'T') numbers.push_back(op.text), numberRows.push_back(op.y / m.h);
    if (op.kind == 'B') bodies.push_back(op.text), bodyRows.push_back(op.y / m.h);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3"}));
  ASSERT_GE(bodies.size(), 5u);
  EXPECT_EQ(bodies.front(), "Sub Main");
  EXPECT_EQ(bodies.back(), "End Sub");
  // The long line's number is on its first printed line only; the last
  // number is on the row after the continuation lines.
  EXPECT_EQ(numberRows, (std::vector<int>{0, 1, int(bodies.size()) - 1}));
  std::string joined;
  // The first and last pieces are "Sub Main" and "End Sub", so only the pieces of the long line
  // are measured and joined.
  for (size_t i = 1; i + 1 < bodies.size(); ++i) {
    joined += bodies[i];
    // Every piece but the last fits and would not fit with one more character.
    EXPECT_LE(TabbedWidth(bodies[i], tabStop), width) << i;
    // The final piece is exempt because it ends where the line ends, not because room ran out.
    if (i + 2 < bodies.size()) {
      EXPECT_GT(TabbedWidth(bodies[i] + bodies[i + 1][0], tabStop), width) << i;
    }
  }
  // The pieces give back the line exactly: no character is lost or repeated at a break.
  EXPECT_EQ(joined, longLine);
}

TEST_F(PrintTest, AreaWithoutRoomForALineFails) {
  m_edit.Load(NumberedLines(3));
  PrintJob job = Job(0, 3);
  job.options.headerFormat = "H";
  job.options.footerFormat = "F";
  Recording rec;
  RecordingOutput out(&rec);
  // Two lines of height hold only the header and footer, with no room for a body line. The job
  // answers -1, starts no page, and is still ended as not completed.
  EXPECT_EQ(RenderScript(m_dc, RECT{0, 0, 400, 2 * m.h}, out, job), -1);
  EXPECT_TRUE(rec.pages.empty());
  EXPECT_TRUE(rec.ended);
  EXPECT_FALSE(rec.completed);
}

TEST_F(PrintTest, DrawsOnABitmap) {
  m_edit.Load("x = 1\r\ny = 2");
  PrintJob job = Job(0, 2);
  job.options.headerFormat = "Header";
  // The negative height makes a top-down DIB. At 32 bits, pixel (x, y) is the DWORD at y * 300 +
  // x.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 300;
  info.bmiHeader.biHeight = -200;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(bitmap);
  HGDIOBJ oldBitmap = SelectObject(m_dc, bitmap);
  RECT all{0, 0, 300, 200};
  // White everywhere first, so any dark pixel comes from the rendering.
  FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DcPageOutput out(m_dc, false);
  ASSERT_EQ(RenderScript(m_dc, RECT{10, 10, 290, 190}, out, job), 1);
  // GDI may batch drawing; flushing makes it reach the bits before they are read.
  GdiFlush();
  auto dark = [&](int x, int y) {
    // Only pure black counts as dark; the top byte is ignored.
    return (static_cast<const DWORD*>(bits)[y * 300 + x] & 0xFFFFFF) == 0;
  };
  auto darkIn = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (dark(x, y)) return true;
    return false;
  };
  // For example, 10 + 16 + 4 = 30.
  const int rule = 10 + m.h + m.g;
  for (int x = 10; x < 290; ++x) ASSERT_TRUE(dark(x, rule)) << x;
  EXPECT_FALSE(darkIn(0, rule + 1, 300, rule + m.g));                        // gap under the rule
  EXPECT_TRUE(darkIn(10, 10, 290, 10 + m.h));                                // header text
  EXPECT_TRUE(darkIn(10, rule + m.g, 10 + m.fiveDigits, rule + m.g + m.h));  // number "1"
  EXPECT_TRUE(darkIn(10 + 2 * m.avg + m.fiveDigits, rule + m.g, 290, rule + m.g + m.h));
  // No footer format is set, and the two lines end at rule + g + 2 * h, so nothing may be drawn
  // below.
  EXPECT_FALSE(darkIn(0, rule + m.g + 2 * m.h, 300, 200));  // no footer
  SelectObject(m_dc, oldBitmap);
  DeleteObject(bitmap);
}

// ---- the print dialog ----

// Runs the dialog from the template and hook the structure names, as the
// system dialog would, and lets `script` work on it.
template <typename Script>
BOOL RunTemplate(PRINTDLGA& pd, Script script) {
  // The hook serves as the dialog procedure and gets the structure's address as its init
  // parameter, as PrintDlg passes it to a print hook.
  HWND dialog = CreateDialogParamA(pd.hInstance, pd.lpPrintTemplateName, pd.hwndOwner,
                                   reinterpret_cast<DLGPROC>(pd.lpfnPrintHook),
                                   reinterpret_cast<LPARAM>(&pd));
  if (!dialog) {
    ADD_FAILURE() << "template not created";
    return FALSE;
  }
  // The script's answer stands for what PrintDlg would return; the dialog is destroyed afterwards
  // either way.
  BOOL answer = script(dialog);
  DestroyWindow(dialog);
  return answer;
}

// Reads up to 255 characters of a control's text.
std::string Field(HWND dialog, int id) {
  char text[256] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

TEST_F(PrintTest, DialogOkStoresLayoutAndPrintsTheSelectionNumberedFrom1) {
  m_edit.Load(NumberedLines(60));
  m_edit.Select(40, 2, 42, 3);
  PrintOptions options;
  options.lineNumbering = false;
  options.headerFormat = "Old &p";
  options.footerFormat = "";
  DWORD flags = 0;
  int lightWeight = 0;
  std::string shownHeader;
  LRESULT limit = 0;
  // 99 is neither checked nor unchecked, so the later check proves the box state was actually
  // read.
  UINT checked = 99;
  SetPrintDialogHandler([&](PRINTDLGA& pd) -> BOOL {
    flags = pd.Flags;
    EXPECT_EQ(pd.lpPrintTemplateName, MAKEINTRESOURCEA(IDD_PRINT));
    return RunTemplate(pd, [&](HWND dialog) -> BOOL {
      char caption[32] = "";
      GetWindowTextA(dialog, caption, sizeof caption);
      EXPECT_STREQ(caption, "Print");
      HFONT light =
          reinterpret_cast<HFONT>(SendDlgItemMessageA(dialog, IDC_PRINT_PRINTER, WM_GETFONT, 0, 0));
      LOGFONTA lf{};
      if (light && GetObjectA(light, sizeof lf, &lf)) lightWeight = lf.lfWeight;
      shownHeader = Field(dialog, IDC_PRINT_HEADER);
      limit = SendDlgItemMessageA(dialog, IDC_PRINT_FOOTER, EM_GETLIMITTEXT, 0, 0);
      checked = IsDlgButtonChecked(dialog, IDC_PRINT_LINE_NUMBERS);
      SetDlgItemTextA(dialog, IDC_PRINT_HEADER, "Part &p of &f");
      SetDlgItemTextA(dialog, IDC_PRINT_FOOTER, "end");
      CheckDlgButton(dialog, IDC_PRINT_LINE_NUMBERS, BST_CHECKED);
      // The hook leaves OK to the system dialog.
      EXPECT_EQ(SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0), 0);
      // On OK a DC is handed back in pd.hDC, as PrintDlg does.
      pd.hDC = CreateCompatibleDC(nullptr);
      return TRUE;
    });
  });
  Recording rec;
  // Each page output records into rec, whatever DC it is given.
  SetPageOutputFactory([&](HDC) { return std::make_unique<RecordingOutput>(&rec); });

  ASSERT_TRUE(PrintScript(m_edit.parent, m_edit.edit, &options, "sel.qxs"));
  EXPECT_TRUE(flags & PD_SELECTION);
  EXPECT_FALSE(flags & PD_NOSELECTION);
  EXPECT_TRUE(flags & PD_ENABLEPRINTTEMPLATE);
  EXPECT_EQ(lightWeight, FW_LIGHT);
  EXPECT_EQ(shownHeader, "Old &p");
  EXPECT_EQ(limit, 80);
  EXPECT_EQ(checked, UINT(BST_UNCHECKED));
  EXPECT_TRUE(options.lineNumbering);
  EXPECT_EQ(options.headerFormat, "Part &p of &f");
  EXPECT_EQ(options.footerFormat, "end");

  ASSERT_EQ(rec.pages.size(), 1u);
  EXPECT_TRUE(rec.completed);
  std::vector<std::string> texts, bodies;
  for (const Op& op : rec.pages[0]) (op.kind == 'B' ? bodies : texts).push_back(op.text);
  // The empty strings are the two rules, which record no text. The order is header, rule, the
  // numbers 1 to 3, rule, footer.
  EXPECT_EQ(texts, (std::vector<std::string>{"Part 1 of sel.qxs", "", "1", "2", "3", "", "end"}));
  EXPECT_EQ(bodies, (std::vector<std::string>{"Line 40", "Line 41", "Line 42"}));
}

TEST_F(PrintTest, DialogCancelKeepsOptionsAndHelpShowsItsTopic) {
  m_edit.Load(NumberedLines(5));
  PrintOptions options;
  options.lineNumbering = true;
  // This is 90 characters; the field shows only its first 80.
  options.headerFormat = std::string(90, 'h');  // longer than a field holds
  options.footerFormat = "&d";
  std::vector<std::string> topics;
  fw::SetHelpHandler([&](const fw::HelpCall& call) {
    // Only partial-key calls are kept, their data read as the topic string.
    if (call.command == HELP_PARTIALKEY) topics.push_back(reinterpret_cast<const char*>(call.data));
    return TRUE;
  });
  DWORD flags = 0;
  std::string shownHeader;
  SetPrintDialogHandler([&](PRINTDLGA& pd) -> BOOL {
    flags = pd.Flags;
    return RunTemplate(pd, [&](HWND dialog) -> BOOL {
      shownHeader = Field(dialog, IDC_PRINT_HEADER);
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PRINT_HELP, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_PRINT_HELP)));
      SetDlgItemTextA(dialog, IDC_PRINT_HEADER, "changed");
      CheckDlgButton(dialog, IDC_PRINT_LINE_NUMBERS, BST_UNCHECKED);
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      // FALSE is PrintDlg's answer for Cancel.
      return FALSE;
    });
  });
  bool made = false;
  // Records whether an output was ever asked for; a cancelled dialog must not ask for one.
  SetPageOutputFactory([&](HDC) {
    made = true;
    return std::unique_ptr<PageOutput>();
  });
  EXPECT_FALSE(PrintScript(m_edit.parent, m_edit.edit, &options, "a.qxs"));
  EXPECT_FALSE(made);
  EXPECT_TRUE(flags & PD_NOSELECTION);
  EXPECT_FALSE(flags & PD_SELECTION);
  EXPECT_EQ(shownHeader, std::string(80, 'h'));
  EXPECT_EQ(topics, (std::vector<std::string>{"Print Dialog Box (Editor)"}));
  EXPECT_TRUE(options.lineNumbering);
  // The cancelled dialog stores nothing, so all 90 characters stay in the options.
  EXPECT_EQ(options.headerFormat, std::string(90, 'h'));
}

TEST_F(PrintTest, PrintSetupKeepsTheChoiceForPrint) {
  // A zeroed DEVMODE that stands as the choice made in setup.
  HGLOBAL mode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
  std::vector<std::pair<DWORD, HGLOBAL>> calls;
  SetPrintDialogHandler([&](PRINTDLGA& pd) -> BOOL {
    calls.push_back({pd.Flags, pd.hDevMode});
    // The setup call hands back mode. The print call answers FALSE, so nothing is printed and only
    // the handed-in DEVMODE is checked.
    if (pd.Flags & PD_PRINTSETUP) {
      pd.hDevMode = mode;
      return TRUE;
    }
    return FALSE;
  });
  m_edit.Load("x");
  PrintOptions options;
  EXPECT_TRUE(PrintSetup(m_edit.parent));
  EXPECT_FALSE(PrintScript(m_edit.parent, m_edit.edit, &options, "a.qxs"));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[0].first & PD_PRINTSETUP);
  EXPECT_FALSE(calls[1].first & PD_PRINTSETUP);
  // Print receives the DEVMODE that setup returned.
  EXPECT_EQ(calls[1].second, mode);
  ReleasePrinterChoice();
}

}  // namespace
}  // namespace qx

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The template is compiled into this program.
  fw::SetResourceInstance(GetModuleHandleA(nullptr));
  return RUN_ALL_TESTS();
}
