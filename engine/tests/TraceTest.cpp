// The call trace named by QXENGINE_TRACE: one line per entry call.
#include <string>
#include <vector>

#include "engine/tests/EngineTestSupport.h"

namespace {

using qxtest::EngineTest;
using qxtest::TempDir;

class TraceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    trace_ = dir_.File("trace.txt");
    // The trace path is set after the instance is created and points into this fixture's own dir_,
    // so each test starts with no trace file.
    SetEnvironmentVariableA("QXENGINE_TRACE", trace_.c_str());
  }
  void TearDown() override {
    // The variable is cleared before the base TearDown, so the destroy call runs with no trace
    // path set.
    SetEnvironmentVariableA("QXENGINE_TRACE", nullptr);
    EngineTest::TearDown();
  }
  // Splits the file on CR LF, and a last piece with no CR LF gets "<no CR LF>" appended. For
  // example, "A\r\nB" gives {"A", "B<no CR LF>"}, so an unterminated line fails the comparison. A
  // missing file gives no lines.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    const std::string text = qxtest::ReadFileBytes(trace_);
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = text.find("\r\n", start);
      if (end == std::string::npos) {
        lines.push_back(text.substr(start) + "<no CR LF>");
        break;
      }
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }
  TempDir dir_;
  std::string trace_;
};

TEST_F(TraceTest, EachCallIsOneLineWithNameAndArguments) {
  const std::string h = std::to_string(h_);
  char buffer[261];
  int32_t code = 0;
  api().EngSetNotifyWindow(h_, nullptr);
  api().EngGetHelpPath(h_, buffer, 260);
  api().EngGetScriptInfo(h_, "C:\\my scripts\\a.qxs", &code);
  api().EngControl(h_, qx::kControlQueryState);
  api().EngCheckSyntax(h_, "A\r\n\"q\"\r\n", 8, 0x2003);
  api().EngCompileFile(h_, nullptr, 0x8000);
  api().EngRunScript(h_, "C:\\none.qxs", "one two", 1);
  api().EngWaitStopped(h_);
  qx::EngBreakpointSlot slot{1, 3};
  api().EngDebugCommand(h_, qx::kDebugWriteBreakpointSlot, 0, nullptr, 2, &slot, 6, 1);
  api().EngDbgGetBreakpoint(nullptr, 5, &slot, 6);

  // Each line holds the call name and then its arguments in decimal, so 0x2003 shows as 8195. A
  // null string shows as null, and quoted text has CR and LF written as \x0D and \x0A. The buffer
  // and slot pointers do not appear.
  const std::vector<std::string> expected = {
      "EngSetNotifyWindow " + h + " 0",
      "EngGetHelpPath " + h + " 260",
      "EngGetScriptInfo " + h + " \"C:\\my scripts\\a.qxs\"",
      "EngControl " + h + " 4096",
      "EngCheckSyntax " + h + " \"A\\x0D\\x0A\"q\"\\x0D\\x0A\" 8 8195",
      "EngCompileFile " + h + " null 32768",
      "EngRunScript " + h + " \"C:\\none.qxs\" \"one two\" 1",
      "EngWaitStopped " + h,
      "EngDebugCommand " + h + " 4098 0 0 2 6 1",
      "EngDbgGetBreakpoint 0 5 6",
  };
  EXPECT_EQ(Lines(), expected);
}

TEST_F(TraceTest, NothingIsWrittenWithoutTheVariable) {
  SetEnvironmentVariableA("QXENGINE_TRACE", nullptr);
  api().EngControl(h_, qx::kControlQueryState);
  // Lines() is empty only if no trace file exists or the file has no bytes.
  EXPECT_TRUE(Lines().empty());
  SetEnvironmentVariableA("QXENGINE_TRACE", trace_.c_str());
  api().EngClearError(h_);
  EXPECT_EQ(Lines(), std::vector<std::string>{"EngClearError " + std::to_string(h_)});
}

}  // namespace
