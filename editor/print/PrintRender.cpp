// The pages of a printed script, drawn through a PageOutput with the printer
// font, laid out by core/print.
#include <vector>

#include "core/print/PrintLayout.h"
#include "editor/ledit/Ledit.h"
#include "editor/print/ScriptPrinting.h"

namespace qx {

// ---- DcPageOutput ----

bool DcPageOutput::StartDocument(const std::string& name) {
  // Without spooling the document call only succeeds, so a memory DC can be drawn on; StartDocA
  // returns a positive job identifier on success, so zero or below counts as failure.
  if (!m_spool) return true;
  DOCINFOA info{};
  info.cbSize = sizeof info;
  info.lpszDocName = name.c_str();
  return StartDocA(m_dc, &info) > 0;
}

bool DcPageOutput::StartPage() {
  return !m_spool || ::StartPage(m_dc) > 0;
}

void DcPageOutput::Text(int x, int y, const std::string& text) {
  TextOutA(m_dc, x, y, text.data(), static_cast<int>(text.size()));
}

// With a single tab position, TabbedTextOutA puts tabs at multiples of tabStop counted from x, the
// last argument, so body tabs line up from the text column rather than from the page edge.
void DcPageOutput::TabbedText(int x, int y, const std::string& text, int tabStop) {
  TabbedTextOutA(m_dc, x, y, text.data(), static_cast<int>(text.size()), 1, &tabStop, x);
}

void DcPageOutput::Rule(int left, int right, int y) {
  MoveToEx(m_dc, left, y, nullptr);
  LineTo(m_dc, right, y);
}

bool DcPageOutput::EndPage() {
  return !m_spool || ::EndPage(m_dc) > 0;
}

// Only a spooled document is ended: a finished job is closed with EndDoc, and a job given up is
// dropped with AbortDoc.
void DcPageOutput::EndDocument(bool completed) {
  if (!m_spool) return;
  if (completed)
    EndDoc(m_dc);
  else
    AbortDoc(m_dc);
}

namespace {

// The view's screen font scaled to the printer's resolution.
HFONT MakePrinterFont(HDC printer, HFONT screenFont) {
  LOGFONTA font{};
  HGDIOBJ source =
      screenFont ? static_cast<HGDIOBJ>(screenFont) : GetStockObject(SYSTEM_FIXED_FONT);
  // A failure here yields null, which RenderScript reports as PrintFailure::StartDocument.
  if (!GetObjectA(source, sizeof font, &font)) return nullptr;
  HDC screen = GetDC(nullptr);
  const int screenX = GetDeviceCaps(screen, LOGPIXELSX);
  const int screenY = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // Each dimension scales by printer dpi over screen dpi; for example an lfHeight of -16 at 96 dpi
  // on a 600 dpi printer becomes MulDiv(-16, 600, 96) = -100, and a zero lfWidth stays zero.
  font.lfHeight = MulDiv(font.lfHeight, GetDeviceCaps(printer, LOGPIXELSY), screenY);
  font.lfWidth = MulDiv(font.lfWidth, GetDeviceCaps(printer, LOGPIXELSX), screenX);
  return CreateFontIndirectA(&font);
}

class DcMeasurer : public TextMeasurer {
 public:
  explicit DcMeasurer(HDC dc) : m_dc(dc) {
    // When the per-character widths cannot be read, every byte gets the average character width,
    // so CharWidth still answers for all 256 values.
    if (!GetCharWidthA(dc, 0, 255, m_widths)) {
      TEXTMETRICA tm{};
      GetTextMetricsA(dc, &tm);
      for (int& w : m_widths) w = tm.tmAveCharWidth;
    }
  }
  int CharWidth(unsigned char c) const override { return m_widths[c]; }
  int TabbedExtent(std::string_view text, int tabStop) const override {
    if (text.empty()) return 0;
    DWORD size =
        GetTabbedTextExtentA(m_dc, text.data(), static_cast<int>(text.size()), 1, &tabStop);
    // GetTabbedTextExtentA packs the height in the high word and the width in the low word.
    return LOWORD(size);
  }
  int Width(const std::string& text) const {
    SIZE size{};
    GetTextExtentPoint32A(m_dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
  }

 private:
  HDC m_dc;
  int m_widths[256] = {};
};

// The control's lines, whole (the control's limit on a line's length is the
// only limit).
class LeditLines : public LineSource {
 public:
  explicit LeditLines(HWND ledit) : m_ledit(ledit) {}
  std::string LineText(uint32_t line) override {
    LRESULT length = SendMessageA(m_ledit, LEM_GETLINELENGTH, line, 0);
    if (length <= 0) return std::string();
    // Two bytes beyond the line length are allocated; the first WORD of the buffer tells the
    // control its size and is capped at 0xFFFF because it cannot hold more.
    std::vector<char> buffer(static_cast<size_t>(length) + 2);
    WORD size = static_cast<WORD>(buffer.size() > 0xFFFF ? 0xFFFF : buffer.size());
    memcpy(buffer.data(), &size, sizeof size);
    LRESULT got = SendMessageA(m_ledit, LEM_GETLINE, line, reinterpret_cast<LPARAM>(buffer.data()));
    if (got <= 0) return std::string();
    // The copy never exceeds the length first reported, even if the control returns more; an empty
    // or failed read gives an empty line.
    return std::string(buffer.data(), static_cast<size_t>(got < length ? got : length));
  }

 private:
  HWND m_ledit;
};

}  // namespace

int RenderScript(HDC dc, const RECT& area, PageOutput& out, const PrintJob& job,
                 PrintFailure* failure, const std::function<bool()>& keepGoing) {
  PrintFailure why = PrintFailure::None;
  if (failure) *failure = why;
  HFONT font = MakePrinterFont(dc, job.options.font);
  if (!font) {
    if (failure) *failure = PrintFailure::StartDocument;
    return -1;
  }
  HGDIOBJ oldFont = SelectObject(dc, font);
  const int oldMode = SetBkMode(dc, TRANSPARENT);

  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  DcMeasurer measure(dc);
  const int h = tm.tmHeight;
  // The width of a lone tab with no stops given is the DC's default tab spacing, handed to
  // PrintTabStop along with the options' tab size.
  const int defaultTab = LOWORD(GetTabbedTextExtentA(dc, "\t", 1, 0, nullptr));
  const int tabStop = PrintTabStop(job.options.tabSize, defaultTab);
  // The line-number column is sized from the measured width of "99999".
  const BodyColumns columns = ComputeBodyColumns(area.left, job.options.lineNumbering,
                                                 tm.tmAveCharWidth, measure.Width("99999"));

  LeditLines lines(job.ledit);
  ScriptPaginator paginator(lines, measure, job.firstLine, job.endLine);
  std::vector<PrintedLine> printed;
  int pages = 0;
  // EndDocument is called only when StartDocument succeeded, and a page is counted only after
  // EndPage succeeds.
  const bool started = out.StartDocument(job.fileName);
  bool ok = started;
  if (!started) why = PrintFailure::StartDocument;
  while (ok && !paginator.Done()) {
    // keepGoing is asked before every page, the first included; a stop marks the job Cancelled and
    // the document is then ended as not completed.
    if (keepGoing && !keepGoing()) {
      why = PrintFailure::Cancelled;
      ok = false;
      break;
    }
    // Header and footer are expanded again for each page because "&p" changes; an empty expansion
    // leaves that band out of ComputePageLayout.
    const unsigned number = paginator.PageNumber() + 1;
    const std::string header =
        ExpandPageFormat(job.options.headerFormat, job.fileName, number, job.dateTime);
    const std::string footer =
        ExpandPageFormat(job.options.footerFormat, job.fileName, number, job.dateTime);
    const PageLayout layout =
        ComputePageLayout(area.top, area.bottom, h, !header.empty(), !footer.empty());
    BodyGeometry body;
    body.top = layout.bodyTop;
    body.bottom = layout.bodyBottom;
    body.lineHeight = h;
    body.textWidth = area.right - columns.textLeft;
    body.tabStop = tabStop;
    // A page that cannot hold one line would never end the job.
    if (!paginator.NextPage(body, &printed)) {
      why = PrintFailure::PageTooSmall;
      ok = false;
      break;
    }
    if (!out.StartPage()) {
      why = PrintFailure::Page;
      ok = false;
      break;
    }
    if (layout.header) {
      out.Text(area.left, layout.headerTop, header);
      out.Rule(area.left, area.right, layout.headerRule);
    }
    for (const PrintedLine& line : printed) {
      // Only lines with a nonzero number get one, right-aligned so that its right edge sits at
      // numberRight.
      if (job.options.lineNumbering && line.number) {
        const std::string digits = std::to_string(line.number);
        out.Text(columns.numberRight - measure.Width(digits), line.top, digits);
      }
      out.TabbedText(columns.textLeft, line.top, line.text, tabStop);
    }
    if (layout.footer) {
      out.Rule(area.left, area.right, layout.footerRule);
      out.Text(area.left, layout.footerTop, footer);
    }
    if (!out.EndPage()) {
      why = PrintFailure::Page;
      ok = false;
      break;
    }
    ++pages;
  }
  if (started) out.EndDocument(ok);

  // The old mode and font are restored before the printer font is deleted, so the font is no
  // longer selected into the DC when it is freed.
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  // On success the failure is None and the page count is returned; otherwise -1 with the recorded
  // reason.
  if (failure) *failure = ok ? PrintFailure::None : why;
  return ok ? pages : -1;
}

std::string PrintDateTimeNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // The local time's fields go to FormatPrintDateTime in year, month, day, hour, minute, second
  // order.
  return FormatPrintDateTime(
      {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond});
}

}  // namespace qx
