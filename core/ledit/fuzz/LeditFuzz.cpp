// Feeds arbitrary bytes to the editing model as a program of operations:
// typed characters, keys with shift/control, pastes of raw bytes, selections,
// undo, bulk insertion and clearing. After every operation the invariants must
// hold: at least one line, no line longer than the maximum or holding CR/LF,
// caret and anchor inside the text, a consistent line store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ledit/LeditModel.h"
#include "core/ledit/tests/NullHost.h"

namespace {

// Reading past the end yields 0 bytes and short strings instead of failing, so every input decodes
// to a complete program.
struct Reader {
  const uint8_t* p;
  size_t n;
  bool Empty() const { return n == 0; }
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  std::string Bytes(size_t count) {
    if (count > n) count = n;
    std::string s(reinterpret_cast<const char*>(p), count);
    p += count;
    n -= count;
    return s;
  }
};

// Any broken rule aborts, so the fuzzer keeps the input as a crash.
void Check(qx::LeditModel& m) {
  if (!m.CheckInvariants()) std::abort();
  if (m.LineCount() < 1) std::abort();
  for (uint32_t l = 0; l < m.Store().Count(); ++l) {
    if (m.LineView(l).size() > m.MaxLine()) std::abort();
  }
}

// Twelve entries, indexed by k % 12 below.
const int kKeys[] = {qx::kKeyBack,  qx::kKeyTab,  qx::kKeyPageUp, qx::kKeyPageDown,
                     qx::kKeyEnd,   qx::kKeyHome, qx::kKeyLeft,   qx::kKeyUp,
                     qx::kKeyRight, qx::kKeyDown, qx::kKeyInsert, qx::kKeyDelete};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Shared state is reset so that one input cannot affect the next.
  qx::Shared() = qx::LeditShared();
  qx::test::NullHost host;
  qx::LeditModel model(host, host);
  model.SetMetrics(16, 8, 2);
  model.SetClientSize(200, 100);
  model.UpdateScrollRanges(false);
  Reader in{data, size};
  int steps = 0;
  // A cap of 2000 operations per input bounds the run time.
  while (!in.Empty() && steps++ < 2000) {
    uint8_t op = in.Byte();
    // Ops 0 to 2 all type a character, which gives typing three times the weight of each other
    // operation.
    switch (op % 12) {
      case 0:
      case 1:
      case 2:
        model.OnChar(in.Byte());
        break;
      case 3: {
        uint8_t k = in.Byte();
        // Bits 6 and 7 of the same byte set the two flags.
        model.OnKeyDown(kKeys[k % 12], (k & 0x40) != 0, (k & 0x80) != 0);
        break;
      }
      case 4: {
        // Up to 255 * 4 = 1020 clipboard bytes, or fewer if the input runs out.
        size_t len = in.Byte() * 4u;
        host.clipboard = in.Bytes(len);
        host.hasClipboard = true;
        model.Paste();
        break;
      }
      case 5: {
        qx::LeditPos a{in.Byte() % 8u, in.Byte()}, b{in.Byte() % 8u, in.Byte()};
        if (a.line == 7) a.line = qx::LeditModel::kLastLine;
        if (b.column == 255) b.column = qx::LeditModel::kLineEnd;
        model.SetSelection(&a, &b);
        break;
      }
      case 6:
        model.Undo();
        break;
      case 7: {
        // Up to 255 * 8 = 2040 bytes.
        size_t len = in.Byte() * 8u;
        model.ReplaceSelection(in.Bytes(len));
        break;
      }
      case 8:
        model.Copy();
        break;
      case 9:
        model.Cut();
        break;
      case 10: {
        uint8_t k = in.Byte();
        if (k < 8) {
          // Chunk sizes run from 1 to 50 in steps of 7.
          model.LoadText(in.Bytes(in.Byte() * 16u), 1 + k * 7);
        } else if (k < 16) {
          model.OnDoubleClick(k & 1);
        } else if (k < 24) {
          model.MoveCaretToPoint(int(in.Byte()) - 40, int(in.Byte()) - 40, k & 1);
        } else if (k < 32) {
          model.VScroll(k % 9, in.Byte());
        } else if (k < 40) {
          model.HScroll(k % 9, in.Byte());
        } else if (k < 44) {
          model.SetTabSize(in.Byte());
        } else {
          model.ShowLine(k & 1, in.Byte());
        }
        break;
      }
      case 11:
        model.Clear();
        break;
    }
    Check(model);
  }
  return 0;
}
