// Any byte string: reading terminates without fault, respects the limits, and what
// was read writes back to a text that reads back to the same text (unless the
// written text holds a "_" that would continue a line, see HasContinuation).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/dialog/Reader.h"
#include "core/dialog/Writer.h"

namespace {

using namespace qx::dlg;

class YesHost : public DialogReadHost {
 public:
  bool AskContinue(const ReaderMessage&) override { return true; }
};

std::string ReadWrite(const std::string& text, const DialogUnits& u) {
  DlgModel m;
  YesHost host;
  ReadResult r = ReadDialogText(text, m, u, host);
  for (size_t i = 0; i < m.controls.size(); ++i) {
    const DlgControlData& c = *m.controls[i];
    if (c.comment.size() > kMaxComment) abort();
    if (c.caption.size() > kMaxItem || c.name.size() > kMaxItem) abort();
    if (i > 0 && (c.kind < kPushButton || c.kind > kPicture)) abort();
  }
  if (const DlgBoxData* box = m.dialogBox()) {
    if (box->name.size() > kMaxDialogName || box->buttonGroup.size() > kMaxStatementWord) abort();
  }
  if (m.currentOptionGroup.size() > kMaxStatementWord) abort();
  std::optional<std::string> out;
  if (r.dialogBoxRead) {
    m.SelectDialogBox();
    out = WriteWholeDialog(m, u);
  } else {
    out = WriteSelectedControls(m, u);
  }
  return out ? *out : std::string();
}

// True when the written text would be cut into other lines than its CR LF lines:
// a "_" outside quotes continues a line. The format cannot carry such a "_" outside
// quotes at all; it reaches the model only when quotes earlier in a hostile line
// protected it, and then no written form can read back the same.
bool HasContinuation(const std::string& text) {
  LineCutter cutter(text);
  std::string line;
  int no = 0;
  size_t pos = 0;
  while (cutter.Next(line, no)) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos || text.compare(pos, end - pos, line) != 0) return true;
    pos = end + 2;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  // Bases as a surface may measure them (at least 4 and 8 pixels, so that every
  // dialog unit has its own pixel), varied with the input.
  DialogUnits u;
  u.baseX = 4 + static_cast<int>(size % 9);
  u.baseY = 8 + static_cast<int>(size % 17);
  std::string once = ReadWrite(text, u);
  // Two pastes onto one surface: the selection only ever points into the list, and
  // Copy of whatever is selected works.
  {
    DlgModel m;
    YesHost host;
    ReadDialogText(text, m, u, host);
    ReadDialogText(text, m, u, host);
    for (DlgControlData* sel : m.selection) {
      bool found = false;
      for (const auto& c : m.controls) found = found || c.get() == sel;
      if (!found) abort();
    }
    std::optional<std::string> copy = WriteDialogText(m, u);
    if (copy && copy->empty()) abort();
  }
  if (HasContinuation(once)) return 0;
  std::string twice = ReadWrite(once, u);
  if (once != twice) abort();
  return 0;
}
