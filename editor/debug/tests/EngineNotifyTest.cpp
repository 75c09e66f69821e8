// The "WM_QXEDIT" dispatcher: codes reach their handlers through a real
// window, arguments are read from the block and answers written back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/debug/EngineNotify.h"

namespace {

// One recorded handler call: what names the handler, text its string argument, a and b its numeric
// arguments; equality lets tests compare whole calls.
struct Call {
  Call(std::string w, std::string t = "", int32_t x = 0, int32_t y = 0)
      : what(std::move(w)), text(std::move(t)), a(x), b(y) {}
  std::string what;
  std::string text;
  int32_t a;
  int32_t b;
  bool operator==(const Call& o) const {
    return what == o.what && text == o.text && a == o.a && b == o.b;
  }
};

std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << "{" << c.what << ", \"" << c.text << "\", " << c.a << ", " << c.b << "}";
}

// Records every call and answers from its fields, so a test sets runAnswer, closeAnswer, path or
// modified before sending.
struct Handler : qx::EngineNotificationHandler {
  std::vector<Call> calls;
  int32_t runAnswer = 0;
  int32_t closeAnswer = 1;
  std::string path = "C:\\scripts\\demo.qxs";
  bool modified = true;
  bool throwOnRunEnded = false;
  void OnRunStarting(qx::EngineNotification& n, const char* fileName) override {
    calls.push_back({"run", fileName});
    n.SetAnswer(runAnswer);
  }
  void OnRunEnded(qx::EngineNotification&, bool withError) override {
    calls.push_back({"ended", "", withError ? 1 : 0});
    if (throwOnRunEnded) throw std::runtime_error("handler failed");
  }
  void OnStateChanged(qx::EngineNotification&, int16_t reason, int32_t state,
                      qx::EngContext ctx) override {
    // The context is folded into b: a non-null context adds 1000, so state 2 with a context
    // records 1002.
    calls.push_back({"state", "", reason, state + (ctx != nullptr ? 1000 : 0)});
  }
  void OnMayClose(qx::EngineNotification& n) override {
    calls.push_back({"mayclose"});
    n.SetAnswer(closeAnswer);
  }
  void OnCloseWithoutSaving(qx::EngineNotification&) override { calls.push_back({"close"}); }
  void OnOpenScript(qx::EngineNotification&, const char* fileName) override {
    calls.push_back({"open", fileName});
  }
  void OnDescribeScript(std::string* p, bool* m) override {
    calls.push_back({"describe"});
    *p = path;
    *m = modified;
  }
  void OnFileChangedOutside() override { calls.push_back({"changed"}); }
};

// The window procedure cannot reach the fixture, so the current handler is published here; it is
// null outside a test.
Handler* g_handler = nullptr;

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == qx::QxEditMessage() && g_handler != nullptr) {
    return qx::DispatchEngineNotification(*g_handler, wParam, lParam);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class NotifyTest : public ::testing::Test {
 protected:
  // A real window makes notifications travel through SendMessageA and the window procedure, as the
  // engine's do.
  void SetUp() override {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QxNotifyTestFrame";
    RegisterClassA(&wc);
    frame_ = CreateWindowA("QxNotifyTestFrame", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(frame_, nullptr);
    g_handler = &handler_;
  }
  void TearDown() override {
    // The handler is cleared before the window is destroyed, so no message during destruction is
    // dispatched to it.
    g_handler = nullptr;
    DestroyWindow(frame_);
  }
  // Sends a notification with a block pre-filled with a sentinel answer.
  qx::EngNotifyBlock Send(int32_t code, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0) {
    qx::EngNotifyBlock block;
    memset(&block, 0, sizeof block);
    // A field still holding 0x77 or 0x5A5A afterwards shows the dispatcher did not write it.
    block.handled = 0x77;
    block.answer = 0x5A5A;
    block.arg1 = a1;
    block.arg2 = a2;
    block.arg3 = a3;
    // SendMessageA to a window of the same thread calls the procedure directly and returns its
    // result.
    EXPECT_EQ(SendMessageA(frame_, qx::QxEditMessage(), code, reinterpret_cast<LPARAM>(&block)), 0);
    return block;
  }
  static int32_t Ptr(const void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

  HWND frame_ = nullptr;
  Handler handler_;
};

TEST_F(NotifyTest, MessageIsTheRegisteredOne) {
  EXPECT_EQ(qx::QxEditMessage(), RegisterWindowMessageA("WM_QXEDIT"));
}

TEST_F(NotifyTest, RunStartingPassesTheFileAndReturnsTheAnswer) {
  const char file[] = "C:\\scripts\\demo.qxs";
  qx::EngNotifyBlock block = Send(1, Ptr(file));
  EXPECT_EQ(block.handled, 1);
  EXPECT_EQ(block.answer, 0);
  handler_.runAnswer = -1;
  block = Send(1, Ptr(file));
  EXPECT_EQ(block.answer, -1);
  ASSERT_EQ(handler_.calls.size(), 2u);
  EXPECT_EQ(handler_.calls[0], (Call{"run", file}));
}

TEST_F(NotifyTest, EachCodeReachesItsHandlerWithItsArguments) {
  const char file[] = "other.qxs";
  int context = 0;
  struct Case {
    int32_t code, a1, a2, a3;
    Call expected;
    int32_t handled, answer;  // block fields afterwards
  } cases[] = {
      {2, 1, 0, 0, {"ended", "", 1}, 1, 0},
      {2, 0, 0, 0, {"ended", "", 0}, 1, 0},
      // Code 3: the reason is the low 16 bits of +12 and is the answer.
      {3, -1100, 2, Ptr(&context), {"state", "", -1100, 1002}, 1, -1100},
      {3, 0, 4, 0, {"state", "", 0, 4}, 1, 0},
      {5, 0, 0, 0, {"mayclose"}, 1, 0x5A5A},
      {6, 0, 0, 0, {"close"}, 1, 0},
      {7, Ptr(file), 0, 0, {"open", "other.qxs"}, 1, 0},
      {7, 0, 0, 0, {"open", ""}, 1, 0},  // no name: a new script
  };
  // Each case starts from an empty call list, so each send must record exactly one call.
  for (const Case& c : cases) {
    handler_.calls.clear();
    const qx::EngNotifyBlock block = Send(c.code, c.a1, c.a2, c.a3);
    ASSERT_EQ(handler_.calls.size(), 1u) << "code " << c.code;
    EXPECT_EQ(handler_.calls[0], c.expected) << "code " << c.code;
    EXPECT_EQ(block.handled, c.handled) << "code " << c.code;
    // For code 5 the expected answer is the untouched sentinel, because its answer goes to handled
    // instead.
    EXPECT_EQ(block.answer, static_cast<int16_t>(c.answer)) << "code " << c.code;
  }
}

TEST_F(NotifyTest, MayCloseAnswersInTheFirstField) {
  handler_.closeAnswer = 0;
  // closeAnswer goes straight into handled; 0 means the editor may not close.
  EXPECT_EQ(Send(5).handled, 0);
  handler_.closeAnswer = 1;
  EXPECT_EQ(Send(5).handled, 1);
}

TEST_F(NotifyTest, DescribeCopiesThePathCutToTheBufferAndTheModifiedFlag) {
  char buffer[32];
  memset(buffer, 'x', sizeof buffer);
  // arg1 is the buffer size 10 and arg3 the buffer, so only 9 of the path's 19 characters fit.
  qx::EngNotifyBlock block = Send(8, 10, 0, Ptr(buffer));
  EXPECT_EQ(block.answer, 0);
  EXPECT_STREQ(buffer, "C:\\script");  // 9 characters and the zero
  // buffer[10] still holding 'x' shows nothing beyond the zero byte was written.
  EXPECT_EQ(buffer[10], 'x');
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&block)[16], 1);

  handler_.modified = false;
  block = Send(8, sizeof buffer, 0, Ptr(buffer));
  EXPECT_STREQ(buffer, "C:\\scripts\\demo.qxs");
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&block)[16], 0);

  // No buffer, or no room: -1 and the handler is not asked.
  handler_.calls.clear();
  EXPECT_EQ(Send(8, 32, 0, 0).answer, -1);
  EXPECT_EQ(Send(8, 0, 0, Ptr(buffer)).answer, -1);
  EXPECT_TRUE(handler_.calls.empty());
}

TEST_F(NotifyTest, IgnoredCodesLeaveTheBlockAlone) {
  // 0 and -1 lie below the accepted range, 4 is excluded, and 10 and up lie above it.
  for (int32_t code : {0, 4, 10, 11, 1000, -1}) {
    const qx::EngNotifyBlock block = Send(code, 1, 2, 3);
    EXPECT_EQ(block.handled, 0x77) << code;
    EXPECT_EQ(block.answer, 0x5A5A) << code;
  }
  EXPECT_TRUE(handler_.calls.empty());
}

TEST_F(NotifyTest, PostedFileChangeAndMissingBlocks) {
  // Posted rather than sent, as the frame does for code 9; the Peek loop below delivers it with
  // lParam 0.
  ASSERT_TRUE(PostMessageA(frame_, qx::QxEditMessage(), 9, 0));
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  // Codes that need a block are ignored without one; 6 needs none.
  for (int32_t code : {1, 2, 3, 5, 7, 8}) {
    SendMessageA(frame_, qx::QxEditMessage(), code, 0);
  }
  SendMessageA(frame_, qx::QxEditMessage(), 6, 0);
  ASSERT_EQ(handler_.calls.size(), 2u);
  EXPECT_EQ(handler_.calls[0], Call{"changed"});
  EXPECT_EQ(handler_.calls[1], Call{"close"});
}

TEST_F(NotifyTest, HandlerFailureDoesNotReachTheEngine) {
  handler_.throwOnRunEnded = true;
  // The handler records its call and then throws, which skips Complete.
  const qx::EngNotifyBlock block = Send(2, 1);
  EXPECT_EQ(handler_.calls.size(), 1u);
  EXPECT_EQ(block.handled, 0x77);  // not answered, but the message returned
}

// A handler that releases the engine early: the answer reaches the block at
// that moment and is not written again afterwards.
struct EarlyReleaser : Handler {
  // Lets the handler inspect and overwrite the sent block in the middle of dispatch.
  qx::EngNotifyBlock* block = nullptr;
  void OnRunStarting(qx::EngineNotification& n, const char*) override {
    n.SetAnswer(-1);
    // Release writes -1 and handled 1 at once; the later SetAnswer(0) must not reach the block.
    n.ReleaseEngine(0);
    EXPECT_TRUE(n.released());
    EXPECT_EQ(block->answer, -1);
    EXPECT_EQ(block->handled, 1);
    block->answer = 42;  // stands for the engine reusing its block
    n.SetAnswer(0);
  }
};

TEST_F(NotifyTest, ReleasedEngineBlockIsNotWrittenAgain) {
  EarlyReleaser releaser;
  g_handler = &releaser;
  qx::EngNotifyBlock block;
  memset(&block, 0, sizeof block);
  releaser.block = &block;
  const char file[] = "a.qxs";
  block.arg1 = Ptr(file);
  SendMessageA(frame_, qx::QxEditMessage(), 1, reinterpret_cast<LPARAM>(&block));
  // The answer still being 42 shows that the dispatcher's final Complete skipped the released
  // block.
  EXPECT_EQ(block.answer, 42);
}

}  // namespace
