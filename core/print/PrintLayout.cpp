/*
 * Turns a script into printed pages without any platform calls. It expands header and footer
 * formats, formats the date text, places the header, footer, rules and body down a page, sets the
 * text column after the line numbers and the tab-stop distance, and fits each piece of a line to
 * the body width. ScriptPaginator keeps the current source line and the offset already printed
 * between NextPage calls, so one long line can run over several rows and pages.
 */
#include "core/print/PrintLayout.h"

#include <cstdio>

namespace qx {

namespace {

// The position of a code's first occurrence in the format (npos when absent) and the text that
// replaces it.
struct Code {
  size_t at;
  std::string_view with;
};

}  // namespace

std::string ExpandPageFormat(std::string_view format, std::string_view fileName, unsigned page,
                             std::string_view dateTime) {
  const std::string pageText = std::to_string(page);
  // Codes start with '&' and end with a letter, so two of them never overlap.
  Code codes[3] = {
      {format.find("&f"), fileName}, {format.find("&p"), pageText}, {format.find("&d"), dateTime}};
  std::string out;
  out.reserve(format.size() + fileName.size() + pageText.size() + dateTime.size());
  // At a code's position the replacement is appended and both code characters are skipped. For
  // "&&f", find("&f") gives 1, so the first '&' is copied and the file name replaces positions
  // 1–2, giving "&x".
  for (size_t i = 0; i < format.size();) {
    const Code* hit = nullptr;
    for (const Code& code : codes)
      if (code.at == i) hit = &code;
    if (hit) {
      out += hit->with;
      i += 2;
    } else {
      out += format[i++];
    }
  }
  return out;
}

bool FormatUsesDate(std::string_view format) {
  return format.find("&d") != std::string_view::npos;
}

std::string FormatPrintDateTime(const PrintClock& c) {
  char text[32];
  // % 100 keeps every field to two digits (1997 gives 97), and %02d pads single digits. The
  // 17-character result fits the 32-byte buffer.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", c.month % 100, c.day % 100,
                c.year % 100, c.hour % 100, c.minute % 100, c.second % 100);
  return text;
}

PageLayout ComputePageLayout(int top, int bottom, int fontHeight, bool hasHeader, bool hasFooter) {
  PageLayout layout;
  const int h = fontHeight;
  const int g = h / 4;
  layout.lineHeight = h;
  layout.gap = g;
  layout.header = hasHeader;
  layout.footer = hasFooter;
  layout.bodyTop = top;
  layout.bodyBottom = bottom;
  // With top 100, bottom 1100 and h 40, g is 10: the header rule is at 150 and the body starts at
  // 160. The footer text starts at 1060, its rule is at 1050, and the body ends at 1040, which is
  // h + 2g above the bottom.
  if (hasHeader) {
    layout.headerTop = top;
    layout.headerRule = top + h + g;
    layout.bodyTop = layout.headerRule + g;
  }
  if (hasFooter) {
    layout.footerTop = bottom - h;
    layout.footerRule = bottom - h - g;
    layout.bodyBottom = bottom - (h + 2 * g);
  }
  return layout;
}

BodyColumns ComputeBodyColumns(int left, bool lineNumbering, int averageCharWidth,
                               int fiveDigitWidth) {
  BodyColumns columns;
  columns.numberRight = left + fiveDigitWidth;
  // The numbers take a five-digit width followed by two average characters. With left 30, average
  // 8 and digits 50, numberRight is 80 and textLeft is 96.
  columns.textLeft = lineNumbering ? left + 2 * averageCharWidth + fiveDigitWidth : left;
  return columns;
}

int PrintTabStop(int tabSize, int defaultTabWidth) {
  if (tabSize <= 0) tabSize = 8;
  // The multiplication comes before the integer division: 3 * 20 / 8 is 7, and 1 * 3 / 8 is 0,
  // which is raised to 1.
  const int stop = tabSize * defaultTabWidth / 8;
  return stop < 1 ? 1 : stop;
}

size_t FitCharacters(std::string_view rest, int width, int tabStop, const TextMeasurer& measure) {
  if (rest.empty()) return 0;
  // A stop of at least 1 keeps x / tabStop from dividing by zero.
  if (tabStop < 1) tabStop = 1;
  // Estimate by adding up the widths.
  size_t n = 0;
  int x = 0;
  for (; n < rest.size(); ++n) {
    const unsigned char c = static_cast<unsigned char>(rest[n]);
    // A tab moves x to the next multiple of tabStop (from 10 to 40 with a stop of 40), and the
    // walk stops before the first character that would pass the width.
    const int next = c == '\t' ? (x / tabStop + 1) * tabStop : x + measure.CharWidth(c);
    if (next > width) break;
    x = next;
  }
  // Correct with the measured extent: shrink while too wide, grow while the
  // next character still fits.
  while (n > 0 && measure.TabbedExtent(rest.substr(0, n), tabStop) > width) --n;
  while (n < rest.size() && measure.TabbedExtent(rest.substr(0, n + 1), tabStop) <= width) ++n;
  return n == 0 ? 1 : n;
}

ScriptPaginator::ScriptPaginator(LineSource& source, const TextMeasurer& measure,
                                 uint32_t firstLine, uint32_t endLine)
    : source_(source), measure_(measure), line_(firstLine), end_(endLine) {}

bool ScriptPaginator::Done() const {
  // page_ is the number of pages already laid out, so the limit stops the loop after page
  // kMaxPrintPages.
  return line_ >= end_ || page_ >= kMaxPrintPages;
}

bool ScriptPaginator::NextPage(const BodyGeometry& body, std::vector<PrintedLine>* lines) {
  lines->clear();
  // The check comes before page_ is incremented, so a refused page is never counted.
  if (Done() || body.lineHeight <= 0 || body.top + body.lineHeight > body.bottom) return false;
  ++page_;
  // A row goes at y only if its bottom, y + lineHeight, stays within body.bottom.
  for (int y = body.top; line_ < end_ && y + body.lineHeight <= body.bottom; y += body.lineHeight) {
    // fetched_ keeps the current line's text across rows and pages, so each source line is fetched
    // once.
    if (!fetched_) {
      text_ = source_.LineText(line_);
      offset_ = 0;
      fetched_ = true;
    }
    const std::string_view rest = std::string_view(text_).substr(offset_);
    const size_t n = FitCharacters(rest, body.textWidth, body.tabStop, measure_);
    PrintedLine out;
    out.top = y;
    out.sourceLine = line_;
    // Only the first piece of a source line carries its number; continuation pieces get 0. number_
    // starts at 1 whatever firstLine is.
    out.number = offset_ == 0 ? number_ : 0;
    out.offset = offset_;
    out.text.assign(rest.substr(0, n));
    lines->push_back(std::move(out));
    offset_ += n;
    // An empty line fits 0 characters, and 0 >= 0 holds, so it prints as one empty row and the
    // loop moves on.
    if (offset_ >= text_.size()) {
      ++line_;
      ++number_;
      fetched_ = false;
    }
  }
  return true;
}

}  // namespace qx
