#pragma once
// Printing a script, without the platform: header and footer texts made from
// their formats, the date text of "&d", where the header, the footer, their
// rules and the body go on a page, how much of a line fits in the body's width
// with tab expansion, and the page loop that breaks source lines into printed
// lines and numbers them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// The longest header or footer format the print dialog accepts.
constexpr size_t kPageFormatMax = 80;
// Pages of one print job are numbered 1 .. kMaxPrintPages.
constexpr unsigned kMaxPrintPages = 65535;

// The header or footer of a page: the first "&f" becomes the file name, the
// first "&p" the page number in decimal and the first "&d" the date text. Only
// the first occurrence of each code is replaced; every code is looked for in
// the format itself, so a file name or date holding "&p" stays as it is.
std::string ExpandPageFormat(std::string_view format, std::string_view fileName, unsigned page,
                             std::string_view dateTime);
// Whether the format holds the date code "&d".
bool FormatUsesDate(std::string_view format);

struct PrintClock {
  int year;  // full year, e.g. 1997
  int month, day, hour, minute, second;
};
// "MM/DD/YY HH:MM:SS", every field two digits.
std::string FormatPrintDateTime(const PrintClock& clock);

// Where things go on a page, in device units with y growing downwards.
struct PageLayout {
  int lineHeight = 0;   // h, the font's height
  int gap = 0;          // g = h / 4
  bool header = false;  // a header is drawn
  bool footer = false;  // a footer is drawn
  int headerTop = 0;    // top of the header text
  int headerRule = 0;   // y of the rule under the header
  int footerTop = 0;    // top of the footer text
  int footerRule = 0;   // y of the rule over the footer
  int bodyTop = 0;      // first printed line's top
  int bodyBottom = 0;   // no printed line goes below this
};
// The layout of a page whose printable area runs from `top` to `bottom`.
// Without a header the body starts at the top, without a footer it ends at
// the bottom.
PageLayout ComputePageLayout(int top, int bottom, int fontHeight, bool hasHeader, bool hasFooter);

// Horizontal places of the body: a line number ends at `numberRight` (where a
// five-digit number drawn from `left` ends) and the text starts at `textLeft`.
struct BodyColumns {
  int numberRight = 0;
  int textLeft = 0;
};
BodyColumns ComputeBodyColumns(int left, bool lineNumbering, int averageCharWidth,
                               int fiveDigitWidth);

// The distance between tab stops: `tabSize` times an eighth of the width of a
// tab at the default stops (eight average characters). A tab size of 0 or
// less counts as 8; the result is at least 1.
int PrintTabStop(int tabSize, int defaultTabWidth);

// Measuring text in the printer's font.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Advance width of one character.
  virtual int CharWidth(unsigned char c) const = 0;
  // Width of the text drawn from x = 0 with tabs expanded to multiples of tabStop.
  virtual int TabbedExtent(std::string_view text, int tabStop) const = 0;
};

// How many characters from the start of `rest` fit in `width` with tab
// expansion: first estimated by adding character widths (a tab moving to the
// next tab stop), then corrected with the measured tabbed extent until it
// just fits. At least one character of a non-empty text is taken, so that a
// page too narrow for one character still moves on.
size_t FitCharacters(std::string_view rest, int width, int tabStop, const TextMeasurer& measure);

// The text of the script's lines.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual std::string LineText(uint32_t line) = 0;
};

struct PrintedLine {
  int top = 0;              // y of the printed line's top
  uint32_t sourceLine = 0;  // line of the script (from 0)
  unsigned number = 0;      // printed line number, 0 on a continuation line
  size_t offset = 0;        // where the printed part starts in the source line
  std::string text;         // the printed part
};

struct BodyGeometry {
  int top = 0;
  int bottom = 0;
  int lineHeight = 0;
  int textWidth = 0;  // from the text's left edge to the right of the area
  int tabStop = 1;
};

// The page loop over the source lines first .. end - 1. Printed line numbers
// start at 1, also when the first line is not the script's first.
class ScriptPaginator {
 public:
  ScriptPaginator(LineSource& source, const TextMeasurer& measure, uint32_t firstLine,
                  uint32_t endLine);
  // True when the last line is done or the page limit is reached.
  bool Done() const;
  // Lays out the next page's body: lines are added from body.top while the
  // next one's bottom stays within body.bottom and lines remain. Returns false
  // (and lays out nothing) when done or when not even one line fits the body.
  bool NextPage(const BodyGeometry& body, std::vector<PrintedLine>* lines);
  // The number of the page last laid out (0 before the first).
  unsigned PageNumber() const { return page_; }

 private:
  LineSource& source_;
  const TextMeasurer& measure_;
  uint32_t line_;
  uint32_t end_;
  unsigned number_ = 1;
  size_t offset_ = 0;
  bool fetched_ = false;
  std::string text_;
  unsigned page_ = 0;
};

}  // namespace qx
