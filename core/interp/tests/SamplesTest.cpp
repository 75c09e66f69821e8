// The sample scripts compile and do what their comments say.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "core/interp/tests/TestSupport.h"

namespace qx::interp::test {
namespace {

// Reads in binary mode so that CR LF line ends survive for the check in RunSample. A file that
// cannot be opened yields empty text.
std::string ReadSample(const std::string& name) {
  std::ifstream in(std::string(QX_SAMPLES_DIR) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class SampleLoader : public IncludeLoader {
 public:
  // Resolves include names against the samples directory. The second argument is ignored, and
  // empty or missing text counts as not found.
  bool Load(const std::string& name, const std::string&, std::string* text,
            std::string* resolved) override {
    *text = ReadSample(name);
    *resolved = name;
    return !text->empty();
  }
};

// The compile options a user of the editor starts with: RequireDim and
// RequireSubDecl on.
const CompileOptions kEditorDefaults{true, true};

// Keeps the host next to the result so a test can check both output and status after RunSample
// returns.
struct SampleRun {
  RunResult result;
  RecordingHost host;
};

// An ASSERT failure here returns only from RunSample and leaves out->result untouched. The
// caller's own status checks then report the failure as well.
void RunSample(const std::string& name, SampleRun* out) {
  std::string text = ReadSample(name);
  ASSERT_FALSE(text.empty()) << name;
  // Samples are expected to keep CR LF line ends, the way the editor hands scripts over.
  EXPECT_NE(std::string::npos, text.find("\r\n")) << name << " has CR LF line ends";
  SampleLoader loader;
  CompileResult c = Compile(text, name, kEditorDefaults, &loader);
  ASSERT_TRUE(c.ok()) << name << ": " << c.error.description << " at " << c.error.line << " in "
                      << c.error.moduleName;
  Interpreter in(c.program, &out->host);
  out->result = in.Run({});
}

TEST(Samples, HelloPrintsAndShowsAMessage) {
  SampleRun r;
  RunSample("hello.qxs", &r);
  EXPECT_EQ(RunResult::Completed, r.result.status);
  EXPECT_EQ("Hello, World!\nDone.", r.host.Output());
  ASSERT_EQ(1u, r.host.boxes.size());
  EXPECT_EQ("Hello from the script engine.|64|Hello", r.host.boxes[0]);
}

TEST(Samples, LoopsArraysAndRecords) {
  SampleRun r;
  RunSample("loops.qxs", &r);
  EXPECT_EQ(RunResult::Completed, r.result.status) << r.result.error.description;
  EXPECT_EQ(
      "Ada (28, junior)\nGrace (45, senior)\nLinus (61, veteran)\nTotal salary:  6500.5 \n"
      "grid(2, 3) =  23 \n 10  8  6 \nfirst power of 3 above 100:  243 \n"
      "halved below 10:  7 \nwhile ended at  3 ",
      r.host.Output());
}

TEST(Samples, TwoModules) {
  SampleRun r;
  RunSample("twomodules.qxs", &r);
  EXPECT_EQ(RunResult::Completed, r.result.status) << r.result.error.description;
  EXPECT_EQ(
      "2 ^  0  =  1 \n2 ^  1  =  2 \n2 ^  2  =  4 \n2 ^  3  =  8 \n2 ^  4  =  16 \nPower was "
      "called  5  times",
      r.host.Output());
}

TEST(Samples, StringsCommandAndEnd) {
  SampleRun r;
  RunSample("strings.qxs", &r);
  // strings.qxs finishes by running End, which gives Ended rather than Completed.
  EXPECT_EQ(RunResult::Ended, r.result.status) << r.result.error.description;
  EXPECT_EQ(
      "[Sample Basic] has  12  characters\nSAMPLE / basic\nReversed: cisaB elpmaS\n"
      "Basic starts at  10 \nAsc(\"A\") = 65, Chr$(66) = B\nVal(\"12.5 kg\") + 1 =  13.5 \n"
      "Null & \"text\" = text\nNo script arguments.",
      r.host.Output());
}

TEST(Samples, VariablesAndErrors) {
  SampleRun v;
  RunSample("variables.qxs", &v);
  EXPECT_EQ(RunResult::Completed, v.result.status) << v.result.error.description;
  EXPECT_EQ("first inspected\nsecond inspected", v.host.Output());
  SampleRun e;
  RunSample("errors.qxs", &e);
  ASSERT_EQ(RunResult::Failed, e.result.status);
  EXPECT_EQ(kErrDivByZero, e.result.error.number);
  EXPECT_EQ(3, e.result.error.line);
  EXPECT_EQ(" 0.25 ", e.host.Output());
}

// Tells the test thread when the script first sleeps, so that the stop comes mid-loop.
class SignallingHost : public RecordingHost {
 public:
  // Records the sleep first, then fulfils the promise only on the first call, since a second
  // set_value on the same promise throws.
  void Sleep(int ms) override {
    RecordingHost::Sleep(ms);
    if (!signalled_) {
      signalled_ = true;
      firstSleep.set_value();
    }
  }
  std::promise<void> firstSleep;

 private:
  bool signalled_ = false;
};

TEST(Samples, EndlessRunsUntilStopped) {
  CompileResult c = Compile(ReadSample("endless.qxs"), "endless.qxs", kEditorDefaults, nullptr);
  ASSERT_TRUE(c.ok()) << c.error.description;
  SignallingHost host;
  std::future<void> slept = host.firstSleep.get_future();
  Interpreter in(c.program, &host);
  RunResult result;
  // The script runs on a worker thread so this thread can stop it. Waiting for the first sleep
  // ensures the loop has started before RequestStop, and the join comes before result is read.
  std::thread worker([&] { result = in.Run({}); });
  slept.wait();
  in.RequestStop();
  worker.join();
  EXPECT_EQ(RunResult::Stopped, result.status);
  EXPECT_EQ("Running until stopped...", host.Output());
}

}  // namespace
}  // namespace qx::interp::test
