#pragma once
// The editing model of the "ledit" source editor control: the caret line's
// edit buffer, caret and selection, typing groups, keys, bulk insertion,
// clipboard text, undo, file actions and the scroll/caret geometry. It knows no
// window: everything it has to tell or ask goes through LeditHost, and pixel
// widths of text come from LeditMeasurer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ledit/LineStore.h"

namespace qx {

// Notification codes (high word of the WM_COMMAND wParam sent to the parent).
enum LeditNotify : uint16_t {
  kEnSetFocus = 0x0100,
  kEnKillFocus = 0x0200,
  kEnChange = 0x0300,
  kEnErrSpace = 0x0500,
  kEnHScroll = 0x0601,
  kEnVScroll = 0x0602,
  kLenCaretLine = 0x0701,
  kLenLineCommit = 0x0702,
  kLenLineCount = 0x0704,
  kLenQueryEdit = 0x0705,
};

enum class Delivery { kSent, kPosted };

// String-table ids of the control's message boxes.
enum LeditString : int {
  kStrCopyTooLarge = 1018,   // "Selection too large to copy to clipboard"
  kStrPasteTooLarge = 1019,  // "Clipboard contents too large to paste"
  kStrTruncated = 1020,      // "Line(s) longer than %d characters truncated"
};

// Key codes handled by OnKeyDown (the values of the platform's virtual keys).
enum LeditKey : int {
  kKeyBack = 0x08,
  kKeyTab = 0x09,
  kKeyPageUp = 0x21,
  kKeyPageDown = 0x22,
  kKeyEnd = 0x23,
  kKeyHome = 0x24,
  kKeyLeft = 0x25,
  kKeyUp = 0x26,
  kKeyRight = 0x27,
  kKeyDown = 0x28,
  kKeyInsert = 0x2D,
  kKeyDelete = 0x2E,
};

// Scroll request codes (the platform's SB_* values).
enum LeditScroll : int {
  kSbLineUp = 0,
  kSbLineDown = 1,
  kSbPageUp = 2,
  kSbPageDown = 3,
  kSbThumbPosition = 4,
  kSbThumbTrack = 5,
  kSbTop = 6,
  kSbBottom = 7,
  kSbEndScroll = 8,
};

// One piece of a painted line, in unscrolled pixels (column 0 starts at
// LeditModel::kTextOrigin): a run of characters drawn with TextOut, or the span
// of a tab filled with the background.
struct PaintSpan {
  int x0, x1;
  bool selected;
  bool tab;
  uint32_t from, count;  // the run's characters
};

struct PixelRect {
  int left, top, right, bottom;
};

class LeditHost {
 public:
  virtual ~LeditHost() = default;
  virtual void Notify(uint16_t code, Delivery how) = 0;
  // Asks the parent (LEN_QUERYEDIT); true when it refuses the edit.
  virtual bool QueryEditRefused() = 0;
  virtual void Beep() = 0;
  // A message box with the text of `stringId`, "%d" filled with `number`.
  virtual void ShowMessage(int stringId, int number) = 0;
  virtual void Invalidate(const PixelRect& r) = 0;
  // Moves the pixels inside `area` by (dx, dy); the uncovered part is repainted.
  virtual void ScrollClient(int dx, int dy, const PixelRect& area) = 0;
  virtual void SetScrollBar(bool vertical, uint32_t range, uint32_t pos, bool redraw) = 0;
  virtual void SetScrollPosition(bool vertical, uint32_t pos) = 0;
  // Called only while the control has the focus.
  virtual void PlaceCaret(int x, int y) = 0;
  virtual void CaretShapeChanged() = 0;
  virtual void BusyCursor(bool on) = 0;
  virtual bool SetClipboardText(const std::string& text) = 0;
  // False when the clipboard holds no text; `blockSize` is the size of the
  // clipboard's data block, `text` its bytes up to the first zero.
  virtual bool GetClipboardText(std::string* text, size_t* blockSize) = 0;
};

class LeditMeasurer {
 public:
  virtual ~LeditMeasurer() = default;
  // Pixel width of a run of characters that holds no tab.
  virtual int TextWidth(const char* text, size_t length) = 0;
};

struct LeditPos {
  uint32_t line = 0;
  uint32_t column = 0;
  bool operator==(const LeditPos& o) const { return line == o.line && column == o.column; }
  bool operator!=(const LeditPos& o) const { return !(*this == o); }
  bool operator<(const LeditPos& o) const {
    return line < o.line || (line == o.line && column < o.column);
  }
};

// State shared by every control of the process (the control runs on one thread).
struct LeditShared {
  int outOfMemoryLatch = 0;  // failures in the current operation
  bool inEdit = false;       // a typing operation is moving the caret
  int goalX = -1;            // pixel column kept by Up/Down, -1 when unset
  bool truncation = false;   // a bulk insertion dropped characters
  bool splitTail = false;    // a bulk insertion split the caret line
  uint32_t firstAffected = 0;
};
LeditShared& Shared();

class LeditModel : private LineStoreOwner {
 public:
  static constexpr int kTextOrigin = 4;  // pixels between the left edge and column 0
  static constexpr size_t kCopyLimit = 65535;
  static constexpr size_t kPasteLimit = 65536;

  LeditModel(LeditHost& host, LeditMeasurer& measurer);
  ~LeditModel() override;
  // False when the first line could not be allocated.
  bool Valid() const { return store_->Count() > 0; }

  // ---- geometry supplied by the window
  void SetMetrics(int lineHeight, int charWidth, int externalLeading);
  void SetClientSize(int width, int height);
  void SetFocus(bool focused) { focused_ = focused; }

  // ---- lifecycle
  // Empties the text to one line and resets caret, scroll and flags.
  void Reset();
  // LEM_FILE 2: a new store with the same data size, then Reset.
  void ClearAll();

  // ---- input
  void OnChar(unsigned char c);
  void OnKeyDown(int key, bool shift, bool ctrl);
  void OnDoubleClick(bool shift);
  void OnKillFocus();
  // Maps a client point to a position and moves the caret there.
  void MoveCaretToPoint(int x, int y, bool extend);
  // Extends the selection by whole lines / columns (mouse auto-scroll).
  void ExtendBy(int lines, int columns);

  // ---- standard edit operations; each returns the message result
  int Copy();
  int Cut();
  int Paste();
  int Clear();
  int ReplaceSelection(std::string_view text);
  int Undo();
  bool CanUndo() const { return store_->CanUndo() || dirty_; }

  // ---- private messages
  void SetAutoIndent(bool on) { autoIndent_ = on; }
  void SetTabSize(uint32_t size);
  void SetReserved(int which, uint16_t value);
  bool SetMaxLine(uint32_t maximum);
  uint32_t LineLengthOf(uint32_t line);
  // Copies at most size - 1 characters and a zero; returns the number copied.
  uint32_t GetLine(uint32_t line, char* buffer, uint32_t size);
  bool GetLineData(uint32_t line, uint8_t* bytes);
  bool SetLineData(uint32_t line, const uint8_t* bytes);
  // line == kCaretLine means the caret line; a missing line reads as 0.
  static constexpr uint32_t kCaretLine = 0xFFFFFFFFu;
  uint8_t GetLineMark(uint32_t line);
  bool SetLineMark(uint32_t line, uint8_t mark);
  void GetSelection(LeditPos* start, LeditPos* end) const;
  // A line of kLastLine is the last line, a column of kLineEnd the end of the line;
  // the resolved positions are written back.
  static constexpr uint32_t kLastLine = 0xFFFFFFFFu;
  static constexpr uint32_t kLineEnd = 0xFFFF;
  void SetSelection(LeditPos* start, LeditPos* end);
  void ShowLine(bool centre, uint32_t line);
  int FileAction(int action, const char* fileName);
  void EnableEdit(bool on) { editEnabled_ = on; }

  // ---- direct operations (the view's loading and saving)
  // Bulk insertion at the caret, no selection handling; false on a store failure.
  bool InsertText(std::string_view text);
  void FlushEditBuffer();
  void UpdateScrollRanges(bool notify);
  void SetRecording(bool on) { store_->SetRecording(on); }
  static void ClearTruncation() { Shared().truncation = false; }
  void ReportTruncation();
  // The end of a text load: scroll ranges with notifications, caret and anchor
  // at (0, 0) with the buffer reloaded, not modified, nothing to undo,
  // recording on, everything repainted. The truncation report is separate.
  void FinishLoad();
  // Loading a whole text as the view does: clear, recording off, chunks,
  // FinishLoad, truncation report.
  void LoadText(std::string_view text, size_t chunk = 1024);

  // ---- find and replace: the edit check, closing the typing group, and
  // caret and anchor put at a position (buffer reloaded) after a line changed
  bool CheckEdit() { return EditCheck(); }
  void EndTypingGroup() { CloseTypingGroup(); }
  void PlaceAfterChange(uint32_t line, uint32_t column) { Relocate(line, column); }

  // ---- scrolling
  void VScroll(int code, uint32_t thumb = 0);
  void HScroll(int code, uint32_t thumb = 0);

  // ---- geometry queries
  int CaretX(uint32_t line, uint32_t column);  // client pixels
  int LineY(uint32_t line) const;
  LeditPos PointToPosition(int x, int y);
  int TabWidthPixels() const;
  // Splits a line (empty past the last line) into runs and tab spans with their
  // selection state; returns the x just after the text.
  int LayoutLine(uint32_t line, std::vector<PaintSpan>* spans);
  // Advance from a pixel offset (relative to the text origin) past one tab.
  int NextTabStop(int offset) const;

  // ---- accessors
  LineStore& Store() { return *store_; }
  // Text of a line as displayed: the edit buffer for the caret line.
  std::string_view LineView(uint32_t line);
  uint32_t LineCount() const { return lineCount_; }
  LeditPos Caret() const { return {caretLine_, caretColumn_}; }
  LeditPos Anchor() const { return {anchorLine_, anchorColumn_}; }
  bool HasSelection() const { return Caret() != Anchor(); }
  bool Modified() const { return modified_; }
  void SetModified(bool on) { modified_ = on; }
  bool InsertMode() const { return insertMode_; }
  bool Dirty() const { return dirty_; }
  bool TypingGroupOpen() const { return typingGroupOpen_; }
  uint32_t MaxLine() const { return maxLineLength_; }
  bool AutoIndent() const { return autoIndent_; }
  uint32_t TabSize() const { return tabSize_; }
  bool EditEnabled() const { return editEnabled_; }
  uint32_t TopLine() const { return topLine_; }
  uint32_t BottomLine() const { return bottomLine_; }
  uint32_t LeftColumn() const { return leftColumn_; }
  uint32_t PageLines() const { return pageLines_; }
  uint32_t PageColumns() const { return pageColumns_; }
  uint32_t HScrollMax() const { return hScrollMax_; }
  uint32_t VScrollRange() const { return vScrollRange_; }
  int LineHeight() const { return lineHeight_; }
  int CharWidth() const { return charWidth_; }
  int ExternalLeading() const { return externalLeading_; }
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  uint16_t Reserved(int which) const { return reserved_[which & 1]; }
  // The text as saved: lines joined by CR LF, none after the last.
  std::string Text();
  // Invariants for tests and the fuzzer.
  bool CheckInvariants();

 private:
  void OnOutOfMemory() override;
  bool EditCheck();
  void OpenTypingGroup();
  void CloseTypingGroup();
  bool WriteBack();  // the dirty buffer to the store; LEN_LINECOMMIT
  void LoadBuffer();
  void Changed(Delivery how);
  // Moves the caret (and the anchor unless extending), scrolling it into view.
  void SetCaret(uint32_t line, uint32_t column, bool extend);
  // Puts caret and anchor at a position after the store changed under them.
  void Relocate(uint32_t line, uint32_t column);
  void ScrollCaretIntoView();
  void PlaceCaretIfFocused();
  void ScrollVTo(int64_t top);
  void ScrollHTo(int64_t left);

  void InsertChar(unsigned char c);
  void Enter();
  void DeleteChar(bool posted);
  void DeleteToEnd();
  void DeleteWordBefore();
  void BackspaceKey(bool ctrl);
  void DeleteKey(bool shift, bool ctrl);
  void BlockIndent(bool outdent);
  void MoveLeft(bool extend);
  void MoveRight(bool extend);
  void MoveVertical(bool down, bool ctrl, bool extend);
  void Page(bool down, bool extend);
  void WordLeft(bool extend);
  void WordRight(bool extend);
  uint32_t WordStartBefore(std::string_view text, uint32_t col) const;

  // Deletes the selection from the store; returns true when lines were removed.
  bool DeleteSelection();
  void BeginBulk();
  void EndBulk();
  bool BuildCopyText(std::string* out);

  void InvalidateLinePart(uint32_t line, uint32_t column);
  void InvalidateLines(uint32_t first, uint32_t last);
  void InvalidateFrom(uint32_t line);
  void InvalidateAll();
  void ScrollBelow(uint32_t line, int rows);
  int TextPixelWidth(std::string_view text, uint32_t columns);
  uint32_t ColumnAtPixel(std::string_view text, int offset);

  LeditHost& host_;
  LeditMeasurer& measurer_;
  std::unique_ptr<LineStore> store_;
  std::string buffer_;                          // text of the caret line while it is edited
  bool dirty_ = false;                          // buffer_ differs from the caret line in the store
  uint32_t caretLine_ = 0, caretColumn_ = 0;    // caretColumn_ <= buffer_.size()
  uint32_t anchorLine_ = 0, anchorColumn_ = 0;  // always a valid position
  bool modified_ = false;
  bool insertMode_ = true;
  bool typingGroupOpen_ = false;
  uint32_t maxLineLength_ = 511;
  bool autoIndent_ = true;
  uint32_t tabSize_ = 8;  // 1..32
  bool editEnabled_ = true;
  uint16_t reserved_[2] = {0, 0};
  uint32_t lineCount_ = 1;   // never less than 1
  uint32_t topLine_ = 0;     // <= lineCount_ - 1
  uint32_t bottomLine_ = 0;  // topLine_ <= bottomLine_ <= lineCount_ - 1
  uint32_t leftColumn_ = 0;  // <= hScrollMax_
  uint32_t hScrollMax_ = 766;
  uint32_t vScrollRange_ = 1;
  uint32_t hScrollRange_ = 766;
  uint32_t pageLines_ = 0, pageColumns_ = 0;
  int lineHeight_ = 16, charWidth_ = 8, externalLeading_ = 0;
  int clientWidth_ = 0, clientHeight_ = 0;
  bool focused_ = false;
};

// Character classes of word movement, double-click and Ctrl+Backspace.
enum class CharClass { kWord, kBlank, kPunct };
CharClass ClassOf(unsigned char c);

// The 256-byte case-folding table of the search: identity, except that the
// letters a to z map to A to Z.
const uint8_t* CaseFoldTable();

}  // namespace qx
