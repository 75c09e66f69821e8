#pragma once
// A host that ignores everything and measures with a fixed pitch; for the
// benchmark and the fuzzer, where only the model's own work counts.
#include <string>

#include "core/ledit/LeditModel.h"

namespace qx::test {

class NullHost : public LeditHost, public LeditMeasurer {
 public:
  std::string clipboard;
  bool hasClipboard = false;
  int errSpace = 0;

  void Notify(uint16_t code, Delivery) override { errSpace += code == kEnErrSpace; }
  bool QueryEditRefused() override { return false; }
  void Beep() override {}
  void ShowMessage(int, int) override {}
  void Invalidate(const PixelRect&) override {}
  void ScrollClient(int, int, const PixelRect&) override {}
  void SetScrollBar(bool, uint32_t, uint32_t, bool) override {}
  void SetScrollPosition(bool, uint32_t) override {}
  void PlaceCaret(int, int) override {}
  void CaretShapeChanged() override {}
  void BusyCursor(bool) override {}
  bool SetClipboardText(const std::string& text) override {
    clipboard = text;
    hasClipboard = true;
    return true;
  }
  bool GetClipboardText(std::string* text, size_t* block) override {
    if (!hasClipboard) return false;
    *text = clipboard.substr(0, clipboard.find('\0'));
    *block = clipboard.size() + 1;
    return true;
  }
  int TextWidth(const char*, size_t n) override { return int(n) * 8; }
};

}  // namespace qx::test
