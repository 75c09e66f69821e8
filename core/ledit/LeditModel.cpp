/*
 * Implements a line editor whose text lives in a LineStore, except for the caret line. The caret
 * line is edited in buffer_ and copied back by WriteBack when the caret leaves the line or an
 * operation needs the store to be current. Key, character, mouse and scroll handlers move the
 * caret through SetCaret, which writes back, reloads the buffer, closes an open typing group,
 * scrolls the caret into view and tells the host. Multi-line edits (cut, paste, clear, file
 * insertion) run as BeginBulk, InsertText and EndBulk inside one store undo group. Painting,
 * scrolling, caret, clipboard, beeps and notifications all go through LeditHost, and text widths
 * come from LeditMeasurer. The goal column and the truncation and out-of-memory flags live in
 * Shared(), one static object used by every model.
 */
#include "core/ledit/LeditModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qx {

// A function-local static: one LeditShared for the whole process, created on the first call and
// shared by every model.
LeditShared& Shared() {
  static LeditShared shared;
  return shared;
}

// Word characters are digits, ASCII letters, bytes 192 and above, and % & ! # @ $ _; blanks are
// space and tab; everything else is punctuation. Word movement, Ctrl+Backspace and double-click
// stop where the class changes.
CharClass ClassOf(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 192 ||
      c == '%' || c == '&' || c == '!' || c == '#' || c == '@' || c == '$' || c == '_') {
    return CharClass::kWord;
  }
  if (c == ' ' || c == '\t') return CharClass::kBlank;
  return CharClass::kPunct;
}

// Built once on first use: a..z map to A..Z and every other byte, including those of 192 and
// above, maps to itself.
const uint8_t* CaseFoldTable() {
  static const struct Table {
    uint8_t map[256];
    Table() {
      for (int i = 0; i < 256; ++i) map[i] = uint8_t(i >= 'a' && i <= 'z' ? i - 'a' + 'A' : i);
    }
  } table;
  return table.map;
}

namespace {
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Floor division for pixel rows above the window.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  // C++ division truncates toward zero, so the quotient is lowered when there is a remainder and
  // the signs differ: FloorDiv(-1, 16) is -1, not 0.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Marks a typing operation's caret moves so they do not close the typing group.
struct InEdit {
  bool saved;
  // The previous flag is saved and restored, so nested edits such as Backspace calling DeleteChar
  // leave it as they found it.
  InEdit() : saved(Shared().inEdit) { Shared().inEdit = true; }
  ~InEdit() { Shared().inEdit = saved; }
};

struct Busy {
  LeditHost& host;
  // Shows the busy cursor for the scope; the destructor restores it on every return path.
  explicit Busy(LeditHost& h) : host(h) { host.BusyCursor(true); }
  ~Busy() { host.BusyCursor(false); }
};
}  // namespace

LeditModel::LeditModel(LeditHost& host, LeditMeasurer& measurer)
    : host_(host), measurer_(measurer), store_(new LineStore(1, this)) {
  buffer_.reserve(maxLineLength_ + 1);
  // Reset also gives the new, empty store its single empty line.
  Reset();
}

LeditModel::~LeditModel() = default;

void LeditModel::OnOutOfMemory() {
  // Only the first out-of-memory report after the latch was cleared reaches the host. User actions
  // such as typing, keys, Paste and Undo set the latch back to 0.
  if (Shared().outOfMemoryLatch++ == 0) host_.Notify(kEnErrSpace, Delivery::kPosted);
}

// ---------------------------------------------------------------- geometry

void LeditModel::SetMetrics(int lineHeight, int charWidth, int externalLeading) {
  // A broken font must not give a zero divisor anywhere.
  lineHeight_ = std::max(lineHeight, 1);
  charWidth_ = std::max(charWidth, 1);
  externalLeading_ = std::max(externalLeading, 0);
}

void LeditModel::SetClientSize(int width, int height) {
  clientWidth_ = std::max(width, 0);
  clientHeight_ = std::max(height, 0);
}

int LeditModel::TabWidthPixels() const {
  // Kept at least 1 so that NextTabStop never divides by zero.
  return std::max(int(tabSize_) * charWidth_, 1);
}

int LeditModel::NextTabStop(int offset) const {
  const int stop = TabWidthPixels();
  // A point exactly on a stop goes on to the following one: with a tab size of 8 and a width of 7
  // the stop is 56, offset 55 gives 56 and offset 56 gives 112.
  return int((FloorDiv(offset, stop) + 1) * stop);
}

int LeditModel::TextPixelWidth(std::string_view text, uint32_t columns) {
  // Each tab-free run is measured with one measurer call; a tab jumps to the next stop measured
  // from the start of the text.
  if (columns > text.size()) columns = uint32_t(text.size());
  int x = 0;
  uint32_t i = 0;
  while (i < columns) {
    if (text[i] == '\t') {
      x = NextTabStop(x);
      ++i;
      continue;
    }
    uint32_t j = i;
    while (j < columns && text[j] != '\t') ++j;
    x += measurer_.TextWidth(text.data() + i, j - i);
    i = j;
  }
  return x;
}

// Offsets are relative to the text origin and unscrolled. The result is the column whose boundary
// lies nearest the point; a point past the end gives the line length.
uint32_t LeditModel::ColumnAtPixel(std::string_view text, int offset) {
  int x = 0;
  uint32_t i = 0;
  const uint32_t n = uint32_t(text.size());
  while (i < n) {
    if (text[i] == '\t') {
      int next = NextTabStop(x);
      // The left half of a tab gives the column before it and the right half the column after it:
      // from x 0 to a stop at 56, offset 27 gives i and offset 28 gives i + 1.
      if (offset < next) return (offset - x) < (next - x) / 2 ? i : i + 1;
      x = next;
      ++i;
      continue;
    }
    uint32_t j = i;
    while (j < n && text[j] != '\t') ++j;
    int runWidth = measurer_.TextWidth(text.data() + i, j - i);
    if (offset < x + runWidth) {
      // The character k holding the point: the last boundary at or left of it.
      uint32_t lo = 0, hi = j - i;  // boundary lo is <= offset, boundary hi is > offset
      // The search relies on prefix widths growing with length. x is at or left of the offset here
      // because earlier runs ended before it.
      while (hi - lo > 1) {
        uint32_t mid = (lo + hi) / 2;
        if (x + measurer_.TextWidth(text.data() + i, mid) <= offset) {
          lo = mid;
        } else {
          hi = mid;
        }
      }
      int left = x + measurer_.TextWidth(text.data() + i, lo);
      int right = x + measurer_.TextWidth(text.data() + i, lo + 1);
      // More than half a character left of the boundary after it: the one before.
      return (right - offset) > (right - left) / 2 ? i + lo : i + lo + 1;
    }
    x += runWidth;
    i = j;
  }
  return n;
}

// Splits the line into spans of text runs and single tabs, breaking where the selection starts or
// ends, and returns the x after the last span. Positions start at kTextOrigin and are not shifted
// by leftColumn_, and lines at or past the end lay out as empty.
int LeditModel::LayoutLine(uint32_t line, std::vector<PaintSpan>* spans) {
  spans->clear();
  std::string_view text = line < store_->Count() ? LineView(line) : std::string_view();
  LeditPos s, e;
  GetSelection(&s, &e);
  const bool hasSel = s != e;
  // A line after the start line and not after the end line begins selected.
  bool inSel = hasSel && line > s.line && line <= e.line;
  const uint32_t n = uint32_t(text.size());
  int x = kTextOrigin;
  uint32_t runStart = 0;
  auto flush = [&](uint32_t i) {
    if (i > runStart) {
      int w = measurer_.TextWidth(text.data() + runStart, i - runStart);
      spans->push_back({x, x + w, inSel, false, runStart, i - runStart});
      x += w;
    }
    runStart = i;
  };
  // The loop also visits i == n, so a selection boundary at the very end of the line is still
  // seen.
  for (uint32_t i = 0;; ++i) {
    if (hasSel && line == s.line && i == s.column) {
      flush(i);
      inSel = true;
    }
    if (hasSel && line == e.line && i == e.column) {
      flush(i);
      inSel = false;
    }
    if (i >= n) {
      flush(n);
      break;
    }
    if (text[i] == '\t') {
      flush(i);
      // Tab stops are measured from the text origin, so x is converted before rounding and back
      // again after.
      int next = kTextOrigin + NextTabStop(x - kTextOrigin);
      spans->push_back({x, next, inSel, true, i, 1});
      x = next;
      runStart = i + 1;
    }
  }
  return x;
}

int LeditModel::CaretX(uint32_t line, uint32_t column) {
  // The result is negative when the caret column is scrolled off to the left.
  return kTextOrigin + TextPixelWidth(LineView(line), column) - int(leftColumn_) * charWidth_;
}

int LeditModel::LineY(uint32_t line) const {
  // Signed arithmetic, so lines above topLine_ get negative y values instead of wrapping.
  return int((int64_t(line) - int64_t(topLine_)) * lineHeight_);
}

LeditPos LeditModel::PointToPosition(int x, int y) {
  // Floor division, so a y above the window maps to a line above topLine_ rather than to topLine_:
  // y = -1 with rows of 16 gives one line up. The result is then clamped to an existing line.
  int64_t line = int64_t(topLine_) + FloorDiv(y, lineHeight_);
  const int64_t last = int64_t(store_->Count()) - 1;
  line = std::clamp<int64_t>(line, 0, std::max<int64_t>(last, 0));
  // A point in the left margin counts as the start of the text.
  int px = std::max(x + int(leftColumn_) * charWidth_, kTextOrigin);
  std::string_view text = LineView(uint32_t(line));
  return {uint32_t(line), ColumnAtPixel(text, px - kTextOrigin)};
}

// ---------------------------------------------------------------- repaint

void LeditModel::InvalidateLinePart(uint32_t line, uint32_t column) {
  // Only lines in the window are repainted, including the partly visible line just below
  // bottomLine_.
  if (line < topLine_ || line > bottomLine_ + 1) return;
  int y = LineY(line);
  // Column 0 repaints from the window's left edge, margin included; otherwise from the caret x of
  // that column, not less than 0.
  int x = column == 0 ? 0 : std::max(CaretX(line, column), 0);
  host_.Invalidate({x, y, clientWidth_, y + lineHeight_});
}

void LeditModel::InvalidateLines(uint32_t first, uint32_t last) {
  if (first > last) std::swap(first, last);
  if (last < topLine_) return;
  // The band is clipped to the client area, and nothing is painted if it lies wholly above or
  // below it.
  int top = std::max(LineY(first), 0);
  int64_t bottom = std::min<int64_t>(int64_t(LineY(last)) + lineHeight_, clientHeight_);
  if (top >= bottom) return;
  host_.Invalidate({0, top, clientWidth_, int(bottom)});
}

void LeditModel::InvalidateFrom(uint32_t line) {
  // A line at or above the top repaints the whole window.
  int top = line <= topLine_ ? 0 : LineY(line);
  if (top >= clientHeight_) return;
  host_.Invalidate({0, top, clientWidth_, clientHeight_});
}

void LeditModel::InvalidateAll() {
  host_.Invalidate({0, 0, clientWidth_, clientHeight_});
}

// Lines after `line` move by `rows` (+1 a line was inserted after it, -1 one removed).
void LeditModel::ScrollBelow(uint32_t line, int rows) {
  // When the changed line is above the window, every visible row moves, so everything is
  // repainted.
  if (line < topLine_) {
    InvalidateAll();
    return;
  }
  int top = LineY(line + 1);
  // The rows below the line are moved by the host, and the line itself is repainted because its
  // own text changed.
  if (top < clientHeight_) {
    host_.ScrollClient(0, rows * lineHeight_, {0, top, clientWidth_, clientHeight_});
  }
  InvalidateLines(line, line);
}

// ---------------------------------------------------------------- lifecycle

void LeditModel::Reset() {
  // Resets the view and caret state but keeps the store's lines; only an empty store gets an empty
  // line, added with recording off so it cannot be undone.
  lineCount_ = 1;
  buffer_.clear();
  dirty_ = false;
  modified_ = false;
  // The horizontal scroll limit is one and a half times the maximum line length, for example 382
  // for 255.
  hScrollMax_ = maxLineLength_ * 3 / 2;
  anchorLine_ = anchorColumn_ = caretLine_ = caretColumn_ = 0;
  topLine_ = bottomLine_ = 0;
  leftColumn_ = 0;
  typingGroupOpen_ = false;
  if (store_->Count() == 0) {
    store_->SetRecording(false);
    store_->Insert("", 0, 0);
    store_->SetRecording(true);
  }
  UpdateScrollRanges(false);
  host_.SetScrollPosition(true, 0);
  host_.SetScrollPosition(false, 0);
  host_.Notify(kEnHScroll, Delivery::kPosted);
  host_.Notify(kEnVScroll, Delivery::kPosted);
  host_.Notify(kLenCaretLine, Delivery::kPosted);
}

void LeditModel::ClearAll() {
  // A new store drops every line and the undo log while keeping the per-line data size; the latch
  // and goal column start over with it.
  Shared().outOfMemoryLatch = 0;
  Shared().goalX = -1;
  store_.reset(new LineStore(store_->DataSize(), this));
  Reset();
  PlaceCaretIfFocused();
  InvalidateAll();
}

// ---------------------------------------------------------------- buffer

std::string_view LeditModel::LineView(uint32_t line) {
  // The caret line is always read from buffer_, which may be ahead of the store. A line the store
  // cannot give reads as empty.
  if (line == caretLine_) return buffer_;
  uint32_t length = 0;
  const char* text = store_->LineText(line, &length);
  return text ? std::string_view(text, length) : std::string_view();
}

void LeditModel::LoadBuffer() {
  uint32_t length = 0;
  const char* text = store_->LineText(caretLine_, &length);
  buffer_.assign(text ? text : "", text ? length : 0);
  dirty_ = false;
  // The caret column is clamped to the loaded line, so callers may pass any column.
  if (caretColumn_ > buffer_.size()) caretColumn_ = uint32_t(buffer_.size());
}

bool LeditModel::WriteBack() {
  // Returns false and leaves dirty_ set when the store refuses the text; SetCaret then keeps the
  // caret on its line.
  if (!dirty_) return true;
  if (!store_->ReplaceText(caretLine_, buffer_.data(), uint32_t(buffer_.size()))) return false;
  dirty_ = false;
  host_.Notify(kLenLineCommit, Delivery::kSent);
  return true;
}

void LeditModel::FlushEditBuffer() {
  WriteBack();
}

void LeditModel::Changed(Delivery how) {
  modified_ = true;
  host_.Notify(kEnChange, how);
}

bool LeditModel::EditCheck() {
  // A read-only control beeps; otherwise the host may refuse the edit, and that refusal is silent.
  if (!editEnabled_) {
    host_.Beep();
    return false;
  }
  return !host_.QueryEditRefused();
}

void LeditModel::OpenTypingGroup() {
  // A typing group opens on the first keystroke and stays open over later keystrokes, so undo
  // takes the whole run as one step. Typed text replaces any selection inside that group.
  if (!typingGroupOpen_) {
    store_->BeginGroup();
    typingGroupOpen_ = true;
  }
  if (HasSelection()) {
    bool lines = DeleteSelection();
    // Removed lines change the scroll range and shift every line below the caret.
    if (lines) {
      UpdateScrollRanges(true);
      InvalidateFrom(caretLine_);
    }
  }
}

void LeditModel::CloseTypingGroup() {
  if (!typingGroupOpen_) return;
  // The buffer is written back before the group ends, so the last typed text belongs to it.
  WriteBack();
  store_->EndGroup();
  typingGroupOpen_ = false;
}

// ---------------------------------------------------------------- caret

void LeditModel::PlaceCaretIfFocused() {
  if (focused_) host_.PlaceCaret(CaretX(caretLine_, caretColumn_), LineY(caretLine_));
}

void LeditModel::ScrollCaretIntoView() {
  // Vertical: the fully visible lines are topLine .. topLine + v.
  int64_t v = std::max<int64_t>(clientHeight_ / lineHeight_ - 1, 0);
  if (caretLine_ < topLine_) {
    ScrollVTo(caretLine_);
  } else if (int64_t(caretLine_) > int64_t(topLine_) + v) {
    ScrollVTo(int64_t(caretLine_) - v);
  }
  // Horizontal, with a margin of a quarter of the visible columns.
  int w = clientWidth_ - charWidth_;
  int margin = std::max((w / charWidth_) / 4, 1);
  int x = CaretX(caretLine_, caretColumn_);
  if (x < 0) {
    ScrollHTo(int64_t(leftColumn_) + x / charWidth_ - margin);
  } else if (x > w) {
    ScrollHTo(int64_t(leftColumn_) + (x - w) / charWidth_ + margin);
  }
}

// Every keyboard and mouse caret move passes through here. The line is clamped to the store, and
// the column to the line after it is loaded. extend keeps the anchor and so grows the selection;
// otherwise the anchor follows the caret and the selection is cleared.
void LeditModel::SetCaret(uint32_t line, uint32_t column, bool extend) {
  uint32_t count = std::max<uint32_t>(store_->Count(), 1);
  if (line >= count) line = count - 1;
  const uint32_t oldLine = caretLine_;
  const bool hadSelection = HasSelection();
  const bool lineChanged = line != caretLine_;
  if (lineChanged) {
    // A buffer that cannot be written back keeps the caret on its line.
    if (!WriteBack()) return;
    caretLine_ = line;
    caretColumn_ = 0;
    LoadBuffer();
  }
  if (column > buffer_.size()) column = uint32_t(buffer_.size());
  const bool moved = lineChanged || column != caretColumn_;
  // Moves made inside an edit (InEdit) keep the typing group open; any other move closes it, so a
  // later keystroke starts a new undo step.
  if (moved && !Shared().inEdit) CloseTypingGroup();
  if (extend) {
    // An extend that does not move changes nothing, not even the scroll position.
    if (!moved) return;
    caretColumn_ = column;
    // Repainting from the old caret line to the new one covers every row whose selection state
    // changed.
    InvalidateLines(oldLine, line);
  } else {
    if (hadSelection) InvalidateLines(anchorLine_, oldLine);  // the old selection goes
    caretColumn_ = column;
    anchorLine_ = line;
    anchorColumn_ = column;
  }
  ScrollCaretIntoView();
  PlaceCaretIfFocused();
  // The caret-line notification is sent only when the line really changed.
  if (lineChanged) host_.Notify(kLenCaretLine, Delivery::kSent);
}

// Unlike SetCaret, Relocate does not write back the buffer: buffer_ is discarded and reloaded from
// the store. It is used after the store was changed directly; it also closes no typing group,
// repaints nothing and always clears the selection.
void LeditModel::Relocate(uint32_t line, uint32_t column) {
  uint32_t count = std::max<uint32_t>(store_->Count(), 1);
  if (line >= count) line = count - 1;
  const bool lineChanged = line != caretLine_;
  caretLine_ = line;
  caretColumn_ = column;
  LoadBuffer();
  anchorLine_ = caretLine_;
  anchorColumn_ = caretColumn_;
  ScrollCaretIntoView();
  PlaceCaretIfFocused();
  if (lineChanged) host_.Notify(kLenCaretLine, Delivery::kSent);
}

void LeditModel::MoveCaretToPoint(int x, int y, bool extend) {
  // Up and Down go on from where the pointer put the caret.
  Shared().goalX = -1;
  LeditPos p = PointToPosition(x, y);
  SetCaret(p.line, p.column, extend);
}

// Relative moves are clamped at 0 and capped before SetCaret clamps them to the text.
void LeditModel::ExtendBy(int lines, int columns) {
  int64_t line = int64_t(caretLine_) + lines;
  int64_t col = int64_t(caretColumn_) + columns;
  line = std::max<int64_t>(line, 0);
  col = std::max<int64_t>(col, 0);
  SetCaret(uint32_t(std::min<int64_t>(line, 0xFFFFFFF)), uint32_t(std::min<int64_t>(col, 0xFFFF)),
           true);
}

// ---------------------------------------------------------------- scrolling

void LeditModel::ScrollVTo(int64_t top) {
  // The top line stays a line of the text, so the window never scrolls to empty space.
  int64_t last = std::max<int64_t>(int64_t(store_->Count()) - 1, 0);
  // The top is kept within both the scroll range and the last line.
  top = std::clamp<int64_t>(top, 0, std::min<int64_t>(vScrollRange_, last));
  if (uint32_t(top) == topLine_) return;
  int64_t delta = top - int64_t(topLine_);
  topLine_ = uint32_t(top);
  // bottomLine_ is top plus the number of full rows, capped at the last line, so it can be a
  // partly visible row.
  bottomLine_ = uint32_t(std::min<int64_t>(top + clientHeight_ / lineHeight_, last));
  host_.SetScrollPosition(true, topLine_);
  int64_t dy = -delta * lineHeight_;
  // A jump of more than a window's height has nothing to keep, so everything is repainted instead
  // of scrolled.
  if (dy > clientHeight_ || -dy > clientHeight_) {
    InvalidateAll();
  } else {
    host_.ScrollClient(0, int(dy), {0, 0, clientWidth_, clientHeight_});
  }
  host_.Notify(kEnVScroll, Delivery::kSent);
}

void LeditModel::ScrollHTo(int64_t left) {
  left = std::clamp<int64_t>(left, 0, hScrollMax_);
  if (uint32_t(left) == leftColumn_) return;
  int64_t delta = left - int64_t(leftColumn_);
  leftColumn_ = uint32_t(left);
  host_.SetScrollPosition(false, leftColumn_);
  int64_t dx = -delta * charWidth_;
  if (dx > clientWidth_ || -dx > clientWidth_) {
    InvalidateAll();
  } else {
    // The left margin stays out of the scrolled area and is repainted.
    host_.ScrollClient(int(dx), 0, {kTextOrigin, 0, clientWidth_, clientHeight_});
    host_.Invalidate({0, 0, kTextOrigin, clientHeight_});
  }
  PlaceCaretIfFocused();
  host_.Notify(kEnHScroll, Delivery::kSent);
}

void LeditModel::VScroll(int code, uint32_t thumb) {
  int64_t top = topLine_;
  // The page is at least one line, and thumb is read only for the two thumb codes; unknown codes
  // do nothing.
  const int64_t page = std::max<uint32_t>(pageLines_, 1);
  switch (code) {
    case kSbLineUp:
      top -= 1;
      break;
    case kSbLineDown:
      top += 1;
      break;
    case kSbPageUp:
      top -= page;
      break;
    case kSbPageDown:
      top += page;
      break;
    case kSbThumbPosition:
    case kSbThumbTrack:
      top = thumb;
      break;
    case kSbTop:
      top = 0;
      break;
    case kSbBottom:
      // This asks for the range, which is the line count; ScrollVTo then clamps it to the last
      // line.
      top = vScrollRange_;
      break;
    default:
      return;
  }
  ScrollVTo(top);
  PlaceCaretIfFocused();
}

// Needs no caret placement of its own, because ScrollHTo already places the caret.
void LeditModel::HScroll(int code, uint32_t thumb) {
  int64_t left = leftColumn_;
  const int64_t page = std::max<uint32_t>(pageColumns_, 1);
  switch (code) {
    case kSbLineUp:
      left -= 1;
      break;
    case kSbLineDown:
      left += 1;
      break;
    case kSbPageUp:
      left -= page;
      break;
    case kSbPageDown:
      left += page;
      break;
    case kSbThumbPosition:
    case kSbThumbTrack:
      left = thumb;
      break;
    case kSbTop:
      left = 0;
      break;
    case kSbBottom:
      left = hScrollMax_;
      break;
    default:
      return;
  }
  ScrollHTo(left);
}

void LeditModel::UpdateScrollRanges(bool notify) {
  // Keeps topLine_ on an existing line. The vertical range is the line count and the horizontal
  // range is hScrollMax_.
  uint32_t count = std::max<uint32_t>(store_->Count(), 1);
  if (topLine_ > count - 1) topLine_ = count - 1;
  bottomLine_ = uint32_t(
      std::min<int64_t>(int64_t(topLine_) + clientHeight_ / lineHeight_, int64_t(count) - 1));
  vScrollRange_ = count;
  hScrollRange_ = hScrollMax_;
  if (leftColumn_ > hScrollMax_) leftColumn_ = hScrollMax_;
  host_.SetScrollBar(true, vScrollRange_, topLine_, notify);
  host_.SetScrollBar(false, hScrollRange_, leftColumn_, notify);
  // A page is one row fewer than the full rows: 100 pixels of 16-pixel lines give 6 rows and a
  // page of 5.
  pageLines_ = uint32_t(std::max(clientHeight_ / lineHeight_ - 1, 0));
  pageColumns_ = uint32_t(std::max(clientWidth_ / charWidth_ - 1, 0));
  if (notify) {
    host_.Notify(kEnHScroll, Delivery::kPosted);
    host_.Notify(kEnVScroll, Delivery::kPosted);
    host_.Notify(kLenCaretLine, Delivery::kPosted);
    // The line-count notification is posted only if the count differs from the one recorded at the
    // previous call.
    if (count != lineCount_) host_.Notify(kLenLineCount, Delivery::kPosted);
  }
  lineCount_ = count;
}

void LeditModel::ShowLine(bool centre, uint32_t line) {
  uint32_t count = std::max<uint32_t>(store_->Count(), 1);
  if (line > count - 1) line = count - 1;
  if (centre) {
    int64_t rows = clientHeight_ / lineHeight_;
    ScrollVTo(std::max<int64_t>(int64_t(line) - rows / 2, 0));
  } else if (line < topLine_) {
    ScrollVTo(line);
  } else if (line >= bottomLine_) {
    // A line that is already fully visible (the text ends inside the window) stays put.
    const int64_t fullRows = clientHeight_ / lineHeight_;
    if (int64_t(line) - int64_t(topLine_) >= fullRows) {
      ScrollVTo(int64_t(topLine_) + line - bottomLine_ + 1);
    }
  }
  PlaceCaretIfFocused();
}

// ---------------------------------------------------------------- typing

void LeditModel::OnChar(unsigned char c) {
  // Control characters other than tab and Enter do nothing, so they neither
  // beep on a read-only control nor ask the parent.
  if ((c < 32 && c != '\t' && c != '\r') || c == 127) return;
  if (c == '\t' && anchorLine_ != caretLine_) return;  // the key handler indents the block
  // Each typed key clears the latch, so a later out-of-memory is reported again.
  Shared().outOfMemoryLatch = 0;
  if (!EditCheck()) return;
  OpenTypingGroup();
  // The guard spans the whole edit, including the SetCaret inside InsertChar or Enter, so those
  // moves keep the typing group open.
  InEdit inEdit;
  if (c == '\r') {
    Enter();
  } else {
    InsertChar(c);
  }
}

void LeditModel::InsertChar(unsigned char c) {
  // A full line takes no more characters, even in overtype mode.
  if (buffer_.size() >= maxLineLength_) {
    host_.Beep();
    return;
  }
  // Insert mode, or a caret at the line end, inserts; otherwise the character under the caret is
  // replaced.
  if (insertMode_ || caretColumn_ >= buffer_.size()) {
    buffer_.insert(buffer_.begin() + caretColumn_, char(c));
  } else {
    buffer_[caretColumn_] = char(c);
  }
  dirty_ = true;
  // The repaint starts at the old column, before the caret moves past the new character.
  InvalidateLinePart(caretLine_, caretColumn_);
  SetCaret(caretLine_, caretColumn_ + 1, false);
  Changed(Delivery::kSent);
}

// Splits the caret line at the caret: the head stays and the rest becomes the next line. With
// auto-indent, blanks at the start of the rest are dropped and the head's leading blanks are
// copied in: head "\tif x" and rest "  y" give "\ty" with the caret at column 1.
void LeditModel::Enter() {
  Shared().outOfMemoryLatch = 0;
  const uint32_t line = caretLine_;
  const uint32_t col = std::min<uint32_t>(caretColumn_, uint32_t(buffer_.size()));
  std::string head = buffer_.substr(0, col);
  std::string rest = buffer_.substr(col);
  uint32_t newColumn = 0;
  if (autoIndent_) {
    size_t skip = 0;
    while (skip < rest.size() && IsBlank(rest[skip])) ++skip;
    rest.erase(0, skip);
    size_t lead = 0;
    while (lead < head.size() && IsBlank(head[lead])) ++lead;
    rest.insert(0, head, 0, lead);
    newColumn = uint32_t(lead);
  }
  // The new line goes in first: if the store is full the caret line keeps its text.
  if (store_->Insert(rest.data(), uint32_t(rest.size()), line + 1) == LineStore::kNone) return;
  // If the head cannot be stored, the inserted line is removed again with recording off, and the
  // text stays as it was.
  if (!store_->ReplaceText(line, head.data(), uint32_t(head.size()))) {
    bool rec = store_->Recording();
    store_->SetRecording(false);
    store_->Delete(line + 1);
    store_->SetRecording(rec);
    return;
  }
  // The buffer now matches the stored head, so it is not dirty.
  buffer_ = head;
  dirty_ = false;
  UpdateScrollRanges(true);
  ScrollBelow(line, 1);
  host_.Notify(kLenLineCommit, Delivery::kSent);
  SetCaret(line + 1, newColumn, false);
  Changed(Delivery::kSent);
}

// Delete at the caret; at the end of the line, the join with the next line.
void LeditModel::DeleteChar(bool posted) {
  // posted selects how the change notification is delivered.
  const Delivery how = posted ? Delivery::kPosted : Delivery::kSent;
  if (caretColumn_ < buffer_.size()) {
    buffer_.erase(caretColumn_, 1);
    dirty_ = true;
    InvalidateLinePart(caretLine_, caretColumn_);
    PlaceCaretIfFocused();
    Changed(how);
    return;
  }
  const uint32_t line = caretLine_;
  // There is no line to join at the end of the last line.
  if (line + 1 >= store_->Count()) {
    host_.Beep();
    return;
  }
  uint32_t nextLength = 0;
  const char* nextText = store_->LineText(line + 1, &nextLength);
  // An empty caret line can always go; only a real join is limited.
  if (!buffer_.empty() && buffer_.size() + nextLength >= maxLineLength_) {
    host_.Beep();
    return;
  }
  if (buffer_.empty()) {
    // An empty caret line is itself removed and the next line moves up.
    if (!WriteBack() || !store_->Delete(line)) return;
    caretColumn_ = 0;
    LoadBuffer();
  } else {
    std::string appended(nextText, nextLength);
    // With auto-indent, the blanks at the start of the joined line are dropped and one space is
    // kept between the texts: "foo" joined with "   bar" gives "foo bar".
    if (autoIndent_ && !appended.empty() && IsBlank(appended[0])) {
      size_t skip = 0;
      while (skip < appended.size() && IsBlank(appended[skip])) ++skip;
      appended.erase(0, skip);
      if (!appended.empty() && !IsBlank(buffer_.back())) appended.insert(0, 1, ' ');
    }
    // The next line is removed before the buffer takes its text, so a failed delete leaves both
    // lines unchanged.
    if (!store_->Delete(line + 1)) return;
    buffer_ += appended;
    dirty_ = true;
  }
  UpdateScrollRanges(true);
  ScrollBelow(line, -1);
  PlaceCaretIfFocused();
  Changed(how);
}

// Ctrl+Delete: truncates the line at the caret without moving it, and beeps when nothing lies
// after the caret.
void LeditModel::DeleteToEnd() {
  if (caretColumn_ >= buffer_.size()) {
    host_.Beep();
    return;
  }
  buffer_.resize(caretColumn_);
  dirty_ = true;
  InvalidateLinePart(caretLine_, caretColumn_);
  Changed(Delivery::kPosted);
}

// Skips blanks leftward, then the run of the class found there: in "ab  cd", column 6 gives 4 and
// column 4 gives 0.
uint32_t LeditModel::WordStartBefore(std::string_view text, uint32_t col) const {
  if (col > text.size()) col = uint32_t(text.size());
  while (col > 0 && IsBlank(text[col - 1])) --col;
  if (col == 0) return 0;
  CharClass cls = ClassOf(static_cast<unsigned char>(text[col - 1]));
  while (col > 0 && ClassOf(static_cast<unsigned char>(text[col - 1])) == cls) --col;
  return col;
}

void LeditModel::DeleteWordBefore() {
  // At column 0 the caret goes to the end of the previous line, and deleting there joins the two
  // lines.
  if (caretColumn_ == 0) {
    if (caretLine_ == 0) {
      host_.Beep();
      return;
    }
    OpenTypingGroup();
    InEdit inEdit;
    uint32_t prev = caretLine_ - 1;
    SetCaret(prev, store_->LineLength(prev), false);
    DeleteChar(true);
    return;
  }
  OpenTypingGroup();
  InEdit inEdit;
  uint32_t start = WordStartBefore(buffer_, caretColumn_);
  buffer_.erase(start, caretColumn_ - start);
  dirty_ = true;
  InvalidateLinePart(caretLine_, start);
  SetCaret(caretLine_, start, false);
  Changed(Delivery::kPosted);
}

void LeditModel::BackspaceKey(bool ctrl) {
  // A plain Backspace with a selection just clears it; Ctrl+Backspace goes on to delete a word.
  if (!ctrl && HasSelection()) {
    Clear();  // makes its own edit check
    return;
  }
  if (!EditCheck()) return;
  if (ctrl) {
    DeleteWordBefore();
    return;
  }
  if (caretLine_ == 0 && caretColumn_ == 0) {
    host_.Beep();
    return;
  }
  OpenTypingGroup();
  InEdit inEdit;
  // Backspace is a move left followed by Delete, so at column 0 it joins the line to the one
  // above.
  MoveLeft(false);
  DeleteChar(true);
}

void LeditModel::DeleteKey(bool shift, bool ctrl) {
  // Cut and Clear make their own edit check.
  if (shift) {
    // Shift+Delete cuts, and Ctrl+Delete deletes to the end of the line.
    Cut();
    return;
  }
  if (HasSelection()) {
    Clear();
    return;
  }
  if (!EditCheck()) return;
  if (ctrl) {
    DeleteToEnd();
    return;
  }
  OpenTypingGroup();
  InEdit inEdit;
  DeleteChar(true);
}

// Adds or removes one leading tab on each line from the anchor line to the caret line, all in one
// undo group. Indenting skips lines that are already at the length limit, and outdenting skips
// lines without a leading tab.
void LeditModel::BlockIndent(bool outdent) {
  if (!EditCheck()) return;
  CloseTypingGroup();
  WriteBack();
  store_->BeginGroup();
  const uint32_t first = std::min(anchorLine_, caretLine_);
  const uint32_t last = std::min(std::max(anchorLine_, caretLine_), store_->Count() - 1);
  for (uint32_t line = first; line <= last; ++line) {
    uint32_t length = 0;
    const char* text = store_->LineText(line, &length);
    std::string s(text ? text : "", length);
    bool changed = false;
    if (!outdent) {
      if (s.size() < maxLineLength_) {
        s.insert(0, 1, '\t');
        changed = store_->ReplaceText(line, s.data(), uint32_t(s.size()));
      }
    } else if (!s.empty() && s[0] == '\t') {
      s.erase(0, 1);
      changed = store_->ReplaceText(line, s.data(), uint32_t(s.size()));
    }
    // Only the lines holding a selection end need their columns moved; lines between them hold no
    // caret or anchor.
    if (!changed || (line != first && line != last)) continue;
    // The selection end lying on the first or last line follows its tab.
    auto follow = [&](uint32_t endLine, uint32_t& endColumn) {
      if (endLine != line) return;
      if (!outdent) {
        ++endColumn;
      } else if (endColumn > 0) {
        --endColumn;
      }
    };
    follow(anchorLine_, anchorColumn_);
    follow(caretLine_, caretColumn_);
  }
  // The caret line was changed in the store, so the buffer is reloaded; the anchor column is
  // clamped separately because LoadBuffer clamps only the caret column.
  LoadBuffer();
  if (anchorColumn_ > store_->LineLength(anchorLine_)) {
    anchorColumn_ = store_->LineLength(anchorLine_);
  }
  store_->EndGroup();
  modified_ = true;
  host_.Notify(kEnChange, Delivery::kPosted);
  InvalidateLines(first, last);
  PlaceCaretIfFocused();
}

// ---------------------------------------------------------------- movement

void LeditModel::MoveLeft(bool extend) {
  // At column 0 the caret wraps to the end of the previous line.
  if (caretColumn_ > 0) {
    SetCaret(caretLine_, caretColumn_ - 1, extend);
  } else if (caretLine_ > 0) {
    SetCaret(caretLine_ - 1, store_->LineLength(caretLine_ - 1), extend);
  } else {
    host_.Beep();
  }
}

void LeditModel::MoveRight(bool extend) {
  if (caretColumn_ < buffer_.size()) {
    SetCaret(caretLine_, caretColumn_ + 1, extend);
  } else if (caretLine_ + 1 < store_->Count()) {
    SetCaret(caretLine_ + 1, 0, extend);
  } else {
    host_.Beep();
  }
}

void LeditModel::WordRight(bool extend) {
  if (caretColumn_ >= buffer_.size()) {
    if (caretLine_ + 1 < store_->Count()) {
      SetCaret(caretLine_ + 1, 0, extend);
    } else {
      host_.Beep();
    }
    return;
  }
  uint32_t col = caretColumn_;
  const uint32_t n = uint32_t(buffer_.size());
  // Skips the run of the caret character's class, then any blanks: in "ab, cd" from column 0 the
  // caret stops at 2, before the comma.
  CharClass cls = ClassOf(static_cast<unsigned char>(buffer_[col]));
  if (cls != CharClass::kBlank) {
    while (col < n && ClassOf(static_cast<unsigned char>(buffer_[col])) == cls) ++col;
  }
  while (col < n && IsBlank(buffer_[col])) ++col;
  SetCaret(caretLine_, col, extend);
}

void LeditModel::WordLeft(bool extend) {
  if (caretColumn_ == 0) {
    if (caretLine_ > 0) {
      SetCaret(caretLine_ - 1, store_->LineLength(caretLine_ - 1), extend);
    } else {
      host_.Beep();
    }
    return;
  }
  SetCaret(caretLine_, WordStartBefore(buffer_, caretColumn_), extend);
}

void LeditModel::MoveVertical(bool down, bool ctrl, bool extend) {
  if ((!down && caretLine_ == 0) || (down && caretLine_ + 1 >= store_->Count())) {
    host_.Beep();
    return;
  }
  int x = CaretX(caretLine_, caretColumn_);
  int y = LineY(caretLine_);
  // The goal x is fixed in unscrolled pixels at the first Up or Down, so a run of vertical moves
  // keeps its column across short lines; OnKeyDown resets it for every other key.
  if (Shared().goalX == -1) Shared().goalX = x + int(leftColumn_) * charWidth_;
  int targetY;
  if (ctrl) {
    // Ctrl moves to the top row of the window, or to the middle of its bottom row.
    targetY = down ? clientHeight_ - lineHeight_ / 2 : 0;
  } else {
    targetY = down ? y + lineHeight_ : y - lineHeight_;
  }
  LeditPos p = PointToPosition(Shared().goalX - int(leftColumn_) * charWidth_, targetY);
  SetCaret(p.line, p.column, extend);
}

// Keeps the caret on the same window row across a page: with top 10 and caret 13 the row is 3, so
// after scrolling the caret goes to the new top plus 3. A caret outside the window is first
// brought to the top or bottom row.
void LeditModel::Page(bool down, bool extend) {
  uint32_t row;
  if (caretLine_ < topLine_) {
    row = 0;
  } else if (caretLine_ - topLine_ > pageLines_) {
    row = pageLines_;
  } else {
    row = caretLine_ - topLine_;
  }
  VScroll(down ? kSbPageDown : kSbPageUp);
  SetCaret(topLine_ + row, caretColumn_, extend);
}

void LeditModel::OnKeyDown(int key, bool shift, bool ctrl) {
  Shared().outOfMemoryLatch = 0;
  // Up and Down keep the goal column; every other key clears it.
  if (key != kKeyUp && key != kKeyDown) Shared().goalX = -1;
  switch (key) {
    case kKeyBack:
      BackspaceKey(ctrl);
      break;
    case kKeyDelete:
      DeleteKey(shift, ctrl);
      break;
    case kKeyTab:
      // A Tab with a multi-line selection indents or outdents the block; otherwise the tab arrives
      // through OnChar.
      if (anchorLine_ != caretLine_) BlockIndent(shift);
      break;
    case kKeyInsert:
      if (shift) {
        Paste();
      } else if (ctrl) {
        Copy();
      } else {
        // The caret shape shows the mode, so it is redrawn after the toggle.
        insertMode_ = !insertMode_;
        if (focused_) {
          host_.CaretShapeChanged();
          PlaceCaretIfFocused();
        }
      }
      break;
    case kKeyHome:
      if (ctrl) {
        SetCaret(0, 0, shift);
      } else {
        SetCaret(caretLine_, 0, shift);
      }
      break;
    case kKeyEnd:
      if (ctrl) {
        SetCaret(store_->Count() - 1, 0, shift);
      } else {
        SetCaret(caretLine_, uint32_t(buffer_.size()), shift);
      }
      break;
    case kKeyLeft:
      if (ctrl) {
        WordLeft(shift);
      } else {
        MoveLeft(shift);
      }
      break;
    case kKeyRight:
      if (ctrl) {
        WordRight(shift);
      } else {
        MoveRight(shift);
      }
      break;
    case kKeyUp:
      MoveVertical(false, ctrl, shift);
      break;
    case kKeyDown:
      MoveVertical(true, ctrl, shift);
      break;
    case kKeyPageUp:
    case kKeyPageDown:
      if (ctrl) {
        HScroll(key == kKeyPageUp ? kSbPageUp : kSbPageDown);
      } else {
        Page(key == kKeyPageDown, shift);
      }
      break;
    default:
      break;
  }
}

// Selects the word under the caret, starting from the caret's own character: in "foo bar" with the
// caret at 5, the selection is columns 4 to 7. With Shift the existing selection grows to the
// word's end or start, depending on which side the anchor lies.
void LeditModel::OnDoubleClick(bool shift) {
  Shared().goalX = -1;
  const std::string_view text = buffer_;
  const uint32_t n = uint32_t(text.size());
  // The word under the caret: start from the caret's own character.
  uint32_t start = WordStartBefore(text, std::min(caretColumn_ + 1, n));
  if (start > caretColumn_) start = caretColumn_;
  uint32_t end = start;
  if (end < n) {
    CharClass cls = ClassOf(static_cast<unsigned char>(text[end]));
    if (cls != CharClass::kBlank) {
      while (end < n && ClassOf(static_cast<unsigned char>(text[end])) == cls) ++end;
    }
  }
  if (!shift) {
    SetCaret(caretLine_, start, false);
    SetCaret(caretLine_, end, true);
  } else if (Anchor() < Caret()) {
    SetCaret(caretLine_, std::max(end, caretColumn_), true);
  } else {
    SetCaret(caretLine_, start, true);
  }
}

void LeditModel::OnKillFocus() {
  // The typing group is closed and the buffer written back, so no pending text remains while the
  // control lacks focus.
  CloseTypingGroup();
  WriteBack();
  focused_ = false;
}

// ---------------------------------------------------------------- selection and bulk edits

void LeditModel::GetSelection(LeditPos* start, LeditPos* end) const {
  // Returns the anchor and caret in text order, whichever one comes first.
  LeditPos a = Anchor(), c = Caret();
  if (c < a) std::swap(a, c);
  *start = a;
  *end = c;
}

bool LeditModel::DeleteSelection() {
  if (!HasSelection()) return false;
  WriteBack();
  LeditPos s, e;
  GetSelection(&s, &e);
  bool linesRemoved = false;
  if (s.line == e.line) {
    std::string text(LineView(s.line));
    uint32_t to = std::min<uint32_t>(e.column, uint32_t(text.size()));
    uint32_t from = std::min(s.column, to);
    text.erase(from, to - from);
    store_->ReplaceText(s.line, text.data(), uint32_t(text.size()));
  } else if (s.column != 0 || e.column != 0) {
    std::string first(LineView(s.line));
    std::string last(LineView(e.line));
    first.resize(std::min<size_t>(s.column, first.size()));
    if (e.column < last.size()) first.append(last, e.column, std::string::npos);
    if (first.size() > maxLineLength_) {
      // What does not fit is dropped and reported like a bulk insertion's excess.
      first.resize(maxLineLength_);
      Shared().truncation = true;
    }
    // Lines go first, so a failure cannot leave the joined text twice.
    bool ok = true;
    // Each deletion moves the next line up, so s.line + 1 is deleted e.line - s.line times.
    for (uint32_t i = s.line; i < e.line && ok; ++i) ok = store_->Delete(s.line + 1);
    if (ok) store_->ReplaceText(s.line, first.data(), uint32_t(first.size()));
    linesRemoved = true;
  } else {
    for (uint32_t i = s.line; i < e.line; ++i) {
      if (!store_->Delete(s.line)) break;
    }
    linesRemoved = true;
  }
  // The store changed directly, so the buffer is reloaded rather than written back.
  Relocate(s.line, s.column);
  Changed(Delivery::kSent);
  return linesRemoved;
}

// Opens the bulk undo group, clears the split and truncation flags, and removes the selection; the
// caret's line is recorded for EndBulk's repaint.
void LeditModel::BeginBulk() {
  WriteBack();
  store_->BeginGroup();
  Shared().splitTail = false;
  Shared().truncation = false;
  DeleteSelection();
  Shared().firstAffected = anchorLine_;
}

// Inserts at the caret and may be called repeatedly (file chunks), each call going on from where
// the last one left the caret. LF ends a line and CR is dropped, so "a\r\nb" in an empty line
// gives "a", then "b" with the caret at its end. Text past the length limit is dropped and
// flagged.
bool LeditModel::InsertText(std::string_view text) {
  WriteBack();
  uint32_t line = caretLine_;
  uint32_t col = std::min<uint32_t>(caretColumn_, uint32_t(buffer_.size()));
  std::string cur = buffer_.substr(0, col);
  if (col < buffer_.size()) {
    // The caret is inside the line: its tail becomes a line of its own.
    std::string tail = buffer_.substr(col);
    if (store_->Insert(tail.data(), uint32_t(tail.size()), line + 1) == LineStore::kNone) {
      return false;
    }
    if (!store_->ReplaceText(line, cur.data(), uint32_t(cur.size()))) return false;
    Shared().splitTail = true;
  }
  bool added = false;
  bool first = true;
  bool ok = true;
  cur.reserve(maxLineLength_);
  // Lines after the first are inserted once complete; the first replaces the caret line.
  auto storeLine = [&]() -> bool {
    if (first) {
      first = false;
      return store_->ReplaceText(line, cur.data(), uint32_t(cur.size()));
    }
    return store_->Insert(cur.data(), uint32_t(cur.size()), line) != LineStore::kNone;
  };
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // A run of ordinary bytes is appended at once, up to the line's room.
    size_t j = i;
    while (j < n && text[j] != '\n' && text[j] != '\r') ++j;
    if (j > i) {
      size_t room = maxLineLength_ > cur.size() ? maxLineLength_ - cur.size() : 0;
      size_t take = std::min(room, j - i);
      if (take) {
        cur.append(text.data() + i, take);
        added = true;
      }
      if (take < j - i) Shared().truncation = true;
    }
    if (j >= n) break;
    if (text[j] == '\n') {
      if (!storeLine()) {
        ok = false;
        break;
      }
      ++line;
      cur.clear();
      added = true;
    }
    // A CR is only skipped, so a CRLF split across two chunks still gives a single line break.
    i = j + 1;  // past the LF, or past a CR, which is skipped
  }
  // The line still being built is stored even when empty.
  if (ok && !storeLine()) ok = false;
  if (!ok) {
    // The line being built is not in the store; the caret goes to the last stored line.
    line = first ? line : line - 1;
    if (line >= store_->Count()) line = store_->Count() - 1;
    caretLine_ = line;
    LoadBuffer();
    caretColumn_ = uint32_t(buffer_.size());
  } else {
    caretLine_ = line;
    // The buffer equals the stored last line, so it is not dirty, and the caret sits at its end.
    buffer_ = cur;
    dirty_ = false;
    caretColumn_ = uint32_t(cur.size());
  }
  anchorLine_ = caretLine_;
  anchorColumn_ = caretColumn_;
  if (added) Changed(Delivery::kSent);
  return ok;
}

// Rejoins the split-off tail: with a limit of 10, "abcdefgh" plus "xyz" becomes "abcdefghxy" and
// the truncation is reported.
void LeditModel::EndBulk() {
  if (Shared().splitTail) {
    Shared().splitTail = false;
    uint32_t tailLength = 0;
    const char* tail = store_->LineText(caretLine_ + 1, &tailLength);
    if (tail) {
      std::string joined = buffer_;
      joined.append(tail, tailLength);
      // Only characters that really do not fit are dropped and reported.
      if (joined.size() > maxLineLength_) {
        joined.resize(maxLineLength_);
        Shared().truncation = true;
      }
      // The buffer takes the joined text only if the tail line was removed, so a failure keeps
      // both lines.
      if (store_->Delete(caretLine_ + 1)) {
        buffer_ = joined;
        dirty_ = true;
      }
    }
  }
  // The join is written back before the group ends, so undo takes the whole bulk edit as one step.
  WriteBack();
  store_->EndGroup();
  UpdateScrollRanges(true);
  InvalidateFrom(Shared().firstAffected);
  if (caretColumn_ > buffer_.size()) caretColumn_ = uint32_t(buffer_.size());
  anchorLine_ = caretLine_;
  anchorColumn_ = caretColumn_;
  ScrollCaretIntoView();
  PlaceCaretIfFocused();
  ReportTruncation();
}

void LeditModel::ReportTruncation() {
  if (!Shared().truncation) return;
  host_.Beep();
  host_.ShowMessage(kStrTruncated, int(maxLineLength_));
}

bool LeditModel::BuildCopyText(std::string* out) {
  LeditPos s, e;
  GetSelection(&s, &e);
  size_t need;
  if (s.line == e.line) {
    // The size is estimated as 3 bytes per line on top of the text, CRLF included, and checked
    // against kCopyLimit before any text is built.
    need = size_t(e.column) - s.column + 3;
  } else {
    need = LineView(s.line).size() - std::min<size_t>(s.column, LineView(s.line).size()) + 3;
    for (uint32_t l = s.line + 1; l < e.line; ++l) need += LineView(l).size() + 3;
    need += size_t(e.column) + 3;
  }
  if (need > kCopyLimit) {
    host_.ShowMessage(kStrCopyTooLarge, 0);
    return false;
  }
  out->clear();
  out->reserve(need);
  for (uint32_t l = s.line; l <= e.line; ++l) {
    std::string_view text = LineView(l);
    size_t from = l == s.line ? std::min<size_t>(s.column, text.size()) : 0;
    size_t to = l == e.line ? std::min<size_t>(e.column, text.size()) : text.size();
    // Lines are joined with CRLF, with none after the last one.
    if (l != s.line) out->append("\r\n");
    if (to > from) out->append(text.substr(from, to - from));
  }
  return true;
}

int LeditModel::Copy() {
  CloseTypingGroup();
  std::string text;
  Busy busy(host_);
  if (BuildCopyText(&text)) host_.SetClipboardText(text);
  return 1;
}

int LeditModel::Cut() {
  Shared().outOfMemoryLatch = 0;
  if (!EditCheck()) return 1;
  CloseTypingGroup();
  std::string text;
  {
    Busy busy(host_);
    // The clipboard is filled before anything is deleted; if it cannot take the text, the
    // selection stays in place.
    if (!BuildCopyText(&text)) return 1;
    // A clipboard that cannot take the text keeps the selection in place.
    if (!host_.SetClipboardText(text)) return 1;
  }
  // A bulk edit with nothing inserted simply deletes the selection.
  BeginBulk();
  EndBulk();
  return 1;
}

int LeditModel::Paste() {
  Shared().outOfMemoryLatch = 0;
  if (!EditCheck()) return 1;
  CloseTypingGroup();
  std::string text;
  size_t blockSize = 0;
  if (!host_.GetClipboardText(&text, &blockSize)) return 1;
  // Both the clipboard's block size and the text's length must stay below kPasteLimit.
  if (blockSize >= kPasteLimit || text.size() >= kPasteLimit) {
    host_.ShowMessage(kStrPasteTooLarge, 0);
    return 1;
  }
  Busy busy(host_);
  BeginBulk();
  InsertText(text);
  EndBulk();
  return 1;
}

int LeditModel::Clear() {
  Shared().outOfMemoryLatch = 0;
  if (!EditCheck()) return 1;
  CloseTypingGroup();
  BeginBulk();
  EndBulk();
  return 1;
}

int LeditModel::ReplaceSelection(std::string_view text) {
  Shared().outOfMemoryLatch = 0;
  if (!EditCheck()) return 1;
  CloseTypingGroup();
  BeginBulk();
  InsertText(text);
  EndBulk();
  return 1;
}

int LeditModel::Undo() {
  Shared().outOfMemoryLatch = 0;
  CloseTypingGroup();
  WriteBack();
  // With nothing to undo it beeps, even on a read-only control, before the edit check.
  if (!store_->CanUndo()) {
    host_.Beep();
    return 0;
  }
  if (!EditCheck()) return 0;
  Busy busy(host_);
  // The callback moves the caret to the line the store hands it, reloading the buffer and sending
  // a commit notification.
  LineStore::UndoResult r = store_->Undo([this](uint32_t line) {
    if (line != caretLine_) {
      caretLine_ = line;
    }
    caretColumn_ = 0;
    LoadBuffer();
    anchorLine_ = caretLine_;
    anchorColumn_ = 0;
    host_.Notify(kLenLineCommit, Delivery::kSent);
  });
  UpdateScrollRanges(true);
  uint32_t line = caretLine_, column = caretColumn_;
  // A caret inside the undone range stays where it is; otherwise it goes to the start of the
  // range's lowest line.
  if (caretLine_ < r.lowest || caretLine_ > r.highest) {
    line = r.lowest;
    column = 0;
  }
  const uint32_t count = store_->Count();
  if (line >= count) line = count - 1;
  const bool lineChanged = line != caretLine_;
  caretLine_ = line;
  caretColumn_ = column;
  LoadBuffer();
  anchorLine_ = caretLine_;
  anchorColumn_ = caretColumn_;
  ScrollCaretIntoView();
  PlaceCaretIfFocused();
  if (lineChanged) host_.Notify(kLenCaretLine, Delivery::kSent);
  InvalidateFrom(std::min(r.lowest, count - 1));
  Changed(Delivery::kSent);
  return 1;
}

// ---------------------------------------------------------------- messages

void LeditModel::SetTabSize(uint32_t size) {
  // 0 means the default of 8, and sizes above 32 are capped at 32.
  if (size == 0) size = 8;
  if (size > 32) size = 32;
  tabSize_ = size;
  InvalidateAll();
  PlaceCaretIfFocused();
}

void LeditModel::SetReserved(int which, uint16_t value) {
  // which & 1 maps any value to one of the two slots.
  reserved_[which & 1] = value;
  InvalidateAll();
}

bool LeditModel::SetMaxLine(uint32_t maximum) {
  // Only limits from 1 to 65535 are taken. Pending text is written back first, existing lines are
  // not shortened, and the scroll limit is set to one and a half times the new limit.
  if (maximum == 0 || maximum > 0xFFFF) return false;
  WriteBack();
  maxLineLength_ = maximum;
  hScrollMax_ = maximum + maximum / 2;
  if (leftColumn_ > hScrollMax_) ScrollHTo(hScrollMax_);
  LoadBuffer();
  UpdateScrollRanges(false);
  return true;
}

uint32_t LeditModel::LineLengthOf(uint32_t line) {
  // An unsaved caret line is measured from the buffer.
  if (line == caretLine_ && dirty_) return uint32_t(buffer_.size());
  return store_->LineLength(line);
}

uint32_t LeditModel::GetLine(uint32_t line, char* buffer, uint32_t size) {
  if (!buffer || size == 0) return 0;
  if (line == caretLine_ && dirty_) {
    // Copies at most size - 1 bytes plus a terminator and returns the count: with size 4, "hello"
    // gives "hel" and 3.
    uint32_t n = std::min<uint32_t>(uint32_t(buffer_.size()), size - 1);
    std::memcpy(buffer, buffer_.data(), n);
    buffer[n] = 0;
    return n;
  }
  return store_->GetLineText(line, buffer, size);
}

bool LeditModel::GetLineData(uint32_t line, uint8_t* bytes) {
  // Moves exactly the store's per-line data size; the caller's buffer must hold that many bytes.
  return store_->GetData(line, bytes, store_->DataSize());
}

bool LeditModel::SetLineData(uint32_t line, const uint8_t* bytes) {
  return store_->SetData(line, bytes, store_->DataSize());
}

uint8_t LeditModel::GetLineMark(uint32_t line) {
  // kCaretLine stands for the caret's current line.
  if (line == kCaretLine) line = caretLine_;
  uint8_t mark = 0;
  store_->GetMark(line, &mark);
  return mark;
}

bool LeditModel::SetLineMark(uint32_t line, uint8_t mark) {
  if (line == kCaretLine) line = caretLine_;
  if (!store_->SetMark(line, mark)) return false;
  InvalidateLines(line, line);
  return true;
}

// kLastLine and kLineEnd, and any position past the text, are resolved to the last line or the
// line end, and the resolved values are written back through the pointers. start becomes the
// anchor and end the caret.
void LeditModel::SetSelection(LeditPos* start, LeditPos* end) {
  const uint32_t last = store_->Count() - 1;
  auto resolve = [&](LeditPos* p) {
    if (p->line == kLastLine || p->line > last) p->line = last;
    uint32_t length = uint32_t(LineView(p->line).size());
    if (p->column == kLineEnd || p->column > length) p->column = length;
  };
  resolve(start);
  resolve(end);
  // A selection set from outside (a found match, a caller's range) is where
  // Up and Down go on from.
  Shared().goalX = -1;
  SetCaret(start->line, start->column, false);
  SetCaret(end->line, end->column, true);
}

// Action 1 inserts a file at the caret as one undo step, 2 clears everything, 3 replaces the text
// with a file without undo, and 4 saves with CRLF line breaks. Returns 1 on success and 0 on
// failure or an unknown action.
int LeditModel::FileAction(int action, const char* fileName) {
  Shared().outOfMemoryLatch = 0;
  switch (action) {
    case 1: {
      if (!EditCheck()) return 0;
      std::FILE* f = fileName ? std::fopen(fileName, "rb") : nullptr;
      if (!f) return 0;
      Busy busy(host_);
      CloseTypingGroup();
      BeginBulk();
      char chunk[1024];
      bool ok = true;
      size_t n;
      // Reading stops at the first chunk that cannot be stored; a read error also counts as a
      // failure.
      while (ok && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        ok = InsertText(std::string_view(chunk, n));
      }
      if (std::ferror(f)) ok = false;
      std::fclose(f);
      EndBulk();
      return ok ? 1 : 0;
    }
    case 2: {
      Busy busy(host_);
      ClearAll();
      return 1;
    }
    case 3: {
      // The file is opened before the text is cleared, so a missing file loses nothing.
      std::FILE* f = fileName ? std::fopen(fileName, "rb") : nullptr;
      if (!f) return 0;
      Busy busy(host_);
      ClearAll();
      // The load is not recorded, and FinishLoad drops the log, so the load cannot be undone.
      store_->SetRecording(false);
      ClearTruncation();
      char chunk[1024];
      bool ok = true;
      size_t n;
      while (ok && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        ok = InsertText(std::string_view(chunk, n));
      }
      if (std::ferror(f)) ok = false;
      std::fclose(f);
      FinishLoad();
      ReportTruncation();
      return ok ? 1 : 0;
    }
    case 4: {
      WriteBack();
      std::FILE* f = fileName ? std::fopen(fileName, "wb") : nullptr;
      if (!f) return 0;
      Busy busy(host_);
      bool ok = true;
      const uint32_t count = store_->Count();
      for (uint32_t l = 0; l < count && ok; ++l) {
        std::string_view text = LineView(l);
        // CRLF goes between lines and never after the last one.
        if (l > 0 && std::fwrite("\r\n", 1, 2, f) != 2) ok = false;
        if (ok && !text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
          ok = false;
        }
      }
      if (std::fclose(f) != 0) ok = false;
      return ok ? 1 : 0;
    }
    default:
      return 0;
  }
}

// Ends the unrecorded load: closes the group, puts the caret and both scroll positions at the
// start, marks the text unmodified, drops the undo log and turns recording back on.
void LeditModel::FinishLoad() {
  typingGroupOpen_ = false;
  store_->EndGroup();
  UpdateScrollRanges(true);
  const bool lineChanged = caretLine_ != 0;
  caretLine_ = caretColumn_ = anchorLine_ = anchorColumn_ = 0;
  LoadBuffer();
  ScrollVTo(0);
  ScrollHTo(0);
  modified_ = false;
  store_->ReleaseLog();
  store_->SetRecording(true);
  InvalidateAll();
  PlaceCaretIfFocused();
  if (lineChanged) host_.Notify(kLenCaretLine, Delivery::kSent);
}

void LeditModel::LoadText(std::string_view text, size_t chunk) {
  ClearAll();
  store_->SetRecording(false);
  ClearTruncation();
  // A chunk size of 0 means the whole text at once; otherwise the text is fed to InsertText in
  // pieces of that many bytes, each piece continuing at the caret.
  if (chunk == 0) chunk = text.size() ? text.size() : 1;
  for (size_t at = 0; at < text.size(); at += chunk) {
    if (!InsertText(text.substr(at, chunk))) break;
  }
  FinishLoad();
  ReportTruncation();
}

// Joins every line with CRLF; the caret line comes from the buffer, so unsaved typing is included.
std::string LeditModel::Text() {
  std::string out;
  const uint32_t count = store_->Count();
  for (uint32_t l = 0; l < count; ++l) {
    if (l) out.append("\r\n");
    out.append(LineView(l));
  }
  return out;
}

// Checks that the store holds at least one line, that the caret, anchor and view lines exist, that
// the caret column fits the buffer, that a clean buffer equals its stored line, and that no line
// contains CR or LF.
bool LeditModel::CheckInvariants() {
  if (!store_->CheckInvariants()) return false;
  const uint32_t count = store_->Count();
  if (count < 1 || caretLine_ >= count || anchorLine_ >= count) return false;
  if (caretColumn_ > buffer_.size()) return false;
  if (anchorColumn_ > LineView(anchorLine_).size()) return false;
  if (topLine_ >= count || bottomLine_ < topLine_ || bottomLine_ >= count) return false;
  if (!dirty_) {
    uint32_t length = 0;
    const char* t = store_->LineText(caretLine_, &length);
    if (!t || std::string_view(t, length) != buffer_) return false;
  }
  for (uint32_t l = 0; l < count; ++l) {
    std::string_view text = LineView(l);
    if (text.find_first_of("\r\n") != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace qx
