/*
 * One FakeHost object is passed as both the host and the measurer when a LeditModel is built. Each
 * callback appends to a public vector or counter, and TextWidth charges a fixed charWidth per
 * byte. Its clipboard holds one string and can be told to refuse writes or to report a chosen
 * block size. ModelFixture resets the shared state, sets fixed metrics and a client size, then
 * clears the host, so tests see only what their own steps cause.
 */
#pragma once
// A host and a fixed-pitch measurer that record what the model asks of the window.
#include <string>
#include <vector>

#include "core/ledit/LeditModel.h"

namespace qx::test {

struct Event {
  uint16_t code;
  Delivery how;
};

class FakeHost : public LeditHost, public LeditMeasurer {
 public:
  std::vector<Event> events;
  int beeps = 0;
  std::vector<std::pair<int, int>> messages;  // string id, number
  std::string clipboard;
  bool clipboardHasText = false;
  size_t clipboardBlock = 0;  // 0: text size + 1
  bool clipboardRefuses = false;
  int queryRefuse = 0;  // answer to LEN_QUERYEDIT
  // Counts every query, refused or not; Clear leaves it, so it totals all queries since
  // construction.
  int queries = 0;
  std::vector<PixelRect> invalidated;
  std::vector<PixelRect> scrolled;
  int caretX = -1, caretY = -1;
  int charWidth = 8;

  void Notify(uint16_t code, Delivery how) override { events.push_back({code, how}); }
  bool QueryEditRefused() override {
    ++queries;
    events.push_back({kLenQueryEdit, Delivery::kSent});
    return queryRefuse != 0;
  }
  void Beep() override { ++beeps; }
  void ShowMessage(int id, int number) override { messages.push_back({id, number}); }
  void Invalidate(const PixelRect& r) override { invalidated.push_back(r); }
  void ScrollClient(int, int, const PixelRect& r) override { scrolled.push_back(r); }
  void SetScrollBar(bool, uint32_t, uint32_t, bool) override {}
  void SetScrollPosition(bool, uint32_t) override {}
  void PlaceCaret(int x, int y) override {
    caretX = x;
    caretY = y;
  }
  void CaretShapeChanged() override {}
  void BusyCursor(bool) override {}
  bool SetClipboardText(const std::string& text) override {
    if (clipboardRefuses) return false;
    clipboard = text;
    clipboardHasText = true;
    // A new copy drops any block size a test set, so a later paste reports this text's size + 1.
    clipboardBlock = 0;
    return true;
  }
  bool GetClipboardText(std::string* text, size_t* block) override {
    if (!clipboardHasText) return false;
    *text = clipboard.substr(0, clipboard.find('\0'));
    *block = clipboardBlock ? clipboardBlock : clipboard.size() + 1;
    return true;
  }
  int TextWidth(const char*, size_t n) override { return int(n) * charWidth; }

  int Count(uint16_t code) const {
    int n = 0;
    for (const Event& e : events) n += e.code == code;
    return n;
  }
  // Clears notifications, beeps, messages and rectangles, but not queries, the clipboard or the
  // caret position.
  void Clear() {
    events.clear();
    beeps = 0;
    messages.clear();
    invalidated.clear();
    scrolled.clear();
  }
};

// A model with a 640 x 480 client, 16-pixel lines and 8-pixel characters.
struct ModelFixture {
  FakeHost host;
  LeditModel model{host, host};
  ModelFixture() {
    // Shared() gets a fresh LeditShared before setup, so state left by an earlier test does not
    // carry over.
    Shared() = LeditShared();
    model.SetMetrics(16, 8, 0);
    model.SetClientSize(640, 480);
    model.UpdateScrollRanges(false);
    host.Clear();
  }
  void Type(const std::string& s) {
    // The cast keeps bytes of 0x80 and above from passing as negative values.
    for (char c : s) model.OnChar(static_cast<unsigned char>(c));
  }
  void Key(int key, bool shift = false, bool ctrl = false) { model.OnKeyDown(key, shift, ctrl); }
  void Load(const std::string& text) {
    model.LoadText(text);
    host.Clear();
  }
  void Caret(uint32_t line, uint32_t col) {
    LeditPos a{line, col}, b{line, col};
    // Anchor and caret at the same place make an empty selection; SetSelection can write resolved
    // positions back through the pointers.
    model.SetSelection(&a, &b);
  }
  void Select(uint32_t l1, uint32_t c1, uint32_t l2, uint32_t c2) {
    LeditPos a{l1, c1}, b{l2, c2};
    model.SetSelection(&a, &b);
  }
  std::string Line(uint32_t l) { return std::string(model.LineView(l)); }
};

}  // namespace qx::test
