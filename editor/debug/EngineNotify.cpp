/*
 * Turns one registered-message notification from the engine into a call on an
 * EngineNotificationHandler and writes the handler's answer back into the engine's EngNotifyBlock.
 * DispatchEngineNotification filters the code and catches handler exceptions, Dispatch presets
 * each code's default answer and calls the handler, and EngineNotification writes the answer once,
 * at the end of Dispatch or earlier through ReleaseEngine.
 */
#include "editor/debug/EngineNotify.h"

#include <cstring>

namespace qx {

UINT QxEditMessage() {
  // Registered on the first call; the same name yields the same message number in every process,
  // which is how the engine and the frame agree on it.
  static const UINT message = RegisterWindowMessageA(kQxEditMessageName);
  return message;
}

void EngineNotification::ReleaseEngine(LRESULT result) {
  if (released_) return;
  // The answer is written before ReplyMessage lets the engine go on; afterwards block_ is null, so
  // the final Complete in Dispatch writes nothing.
  Complete();
  released_ = true;
  block_ = nullptr;
  ReplyMessage(result);
}

void EngineNotification::Complete() {
  if (released_ || block_ == nullptr) return;
  // Code 5 puts its answer in the first field and leaves the answer field alone; the other codes
  // mark the block handled and store the answer cut to 16 bits.
  if (code_ == kNotifyMayClose) {
    block_->handled = answer_;
  } else {
    block_->handled = 1;
    block_->answer = static_cast<int16_t>(answer_);
  }
}

namespace {

const char* StringArgument(int32_t value) {
  // Arguments are 32-bit integers holding the engine's pointers; zero becomes an empty string.
  const char* text = reinterpret_cast<const char*>(static_cast<intptr_t>(value));
  return text != nullptr ? text : "";
}

void Dispatch(EngineNotificationHandler& handler, int32_t code, EngNotifyBlock* block) {
  // Code 9 is posted by the frame itself and carries no block; code 6 needs none.
  if (code == kNotifyFileChanged) {
    handler.OnFileChangedOutside();
    return;
  }
  EngineNotification n(code, block);
  // Code 6 still reaches its handler with a null block, and Complete then finds no block and
  // writes nothing.
  if (block == nullptr && code != kNotifyCloseWithoutSaving) return;
  switch (code) {
    case kNotifyRunStarting:
      n.SetAnswer(0);
      handler.OnRunStarting(n, StringArgument(block->arg1));
      break;
    case kNotifyRunEnded:
      n.SetAnswer(0);
      handler.OnRunEnded(n, block->arg1 != 0);
      break;
    case kNotifyStateChanged: {
      // An arg1 of -1100 keeps -1100 after the int16 cast.
      const int16_t reason = static_cast<int16_t>(block->arg1 & 0xFFFF);
      n.SetAnswer(reason);
      handler.OnStateChanged(n, reason, block->arg2,
                             reinterpret_cast<EngContext>(static_cast<intptr_t>(block->arg3)));
      break;
    }
    case kNotifyMayClose:
      n.SetAnswer(1);
      handler.OnMayClose(n);
      break;
    case kNotifyCloseWithoutSaving:
      handler.OnCloseWithoutSaving(n);
      break;
    case kNotifyOpenScript:
      n.SetAnswer(0);
      handler.OnOpenScript(n, StringArgument(block->arg1));
      break;
    case kNotifyDescribeScript: {
      char* buffer = reinterpret_cast<char*>(static_cast<intptr_t>(block->arg3));
      const int32_t size = block->arg1;
      if (buffer == nullptr || size <= 0) {
        n.SetAnswer(-1);
        break;
      }
      std::string path;
      bool modified = false;
      handler.OnDescribeScript(&path, &modified);
      // At most size-1 bytes are copied, so the zero fits: size 10 and a 19-character path give 9
      // characters and the terminator.
      const size_t length =
          path.size() < static_cast<size_t>(size - 1) ? path.size() : static_cast<size_t>(size - 1);
      memcpy(buffer, path.data(), length);
      buffer[length] = '\0';
      // The modified flag is the byte at +16 of the block.
      reinterpret_cast<uint8_t*>(block)[16] = modified ? 1 : 0;
      n.SetAnswer(0);
      break;
    }
    default:
      return;  // 4 and anything unknown: ignored, block untouched
  }
  n.Complete();
}

}  // namespace

LRESULT DispatchEngineNotification(EngineNotificationHandler& handler, WPARAM wParam,
                                   LPARAM lParam) {
  const int32_t code = static_cast<int32_t>(wParam);
  if (code < kNotifyRunStarting || code > kNotifyFileChanged || code == 4) return 0;
  EngNotifyBlock* block = reinterpret_cast<EngNotifyBlock*>(lParam);
  try {
    Dispatch(handler, code, block);
  } catch (...) {
    // A handler's failure must not unwind into the engine's SendMessage.
  }
  return 0;
}

}  // namespace qx
