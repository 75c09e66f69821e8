// qxrun in-process: options, output, error lines, exit codes, tests and timeouts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/qxrun/QxRun.h"

namespace {

struct Outcome {
  // Starts at -1, so a Main that never returned would show up.
  int code = -1;
  std::string out, err;
};

std::string Fixture(const std::string& name) {
  // QXRUN_FIXTURES is the fixture folder, defined at build time.
  return std::string(QXRUN_FIXTURES) + "/" + name;
}

// Runs the command in-process with string streams in place of standard output and standard error.
Outcome Qxrun(std::vector<std::string> args) {
  std::ostringstream out, err;
  Outcome o;
  o.code = qxrun::Main(args, out, err);
  o.out = out.str();
  o.err = err.str();
  return o;
}

TEST(Qxrun, RunsMainWithPrintMessagesAndArguments) {
  Outcome o = Qxrun({Fixture("hello.bas"), "one", "two words"});
  // The arguments are joined as Command$ sees them, with "two words" quoted because it holds a
  // blank.
  EXPECT_EQ(0, o.code) << o.err;
  // A Yes/No box gets its default button, Yes (6).
  EXPECT_EQ("Hello 1 -2 \nMsgBox: Proceed?\nanswer 6 \nargs=[one \"two words\"]\n", o.out);
  EXPECT_EQ("", o.err);
}

TEST(Qxrun, RunTimeErrorNamesFileLineAndNumber) {
  std::string script = Fixture("runerror.bas");
  Outcome o = Qxrun({script});
  EXPECT_EQ(1, o.code);
  // Print output written before the error is still flushed to `out`.
  EXPECT_EQ("before\n", o.out);
  // The error line follows ErrorLine: script path, line, the number 11 and its description.
  EXPECT_EQ(script + ":4: error 11: Division by zero\n", o.err);
}

TEST(Qxrun, CompileErrorStopsBeforeTheRun) {
  std::string script = Fixture("compileerrors.bas");
  Outcome o = Qxrun({script});
  EXPECT_EQ(1, o.code);
  EXPECT_EQ("", o.out);
  // Without --check, compiling stops at the first error: exactly one line, and nothing runs.
  EXPECT_EQ(0u, o.err.find(script + ":2: error 1001: ")) << o.err;
  EXPECT_EQ(1, std::count(o.err.begin(), o.err.end(), '\n')) << o.err;
}

TEST(Qxrun, CheckReportsEveryErrorAndRunsNothing) {
  std::string script = Fixture("compileerrors.bas");
  Outcome o = Qxrun({"--check", script});
  EXPECT_EQ(1, o.code);
  EXPECT_EQ("", o.out);
  std::istringstream lines(o.err);
  std::vector<std::string> got;
  for (std::string l; std::getline(lines, l);) got.push_back(l);
  ASSERT_EQ(3u, got.size()) << o.err;
  EXPECT_EQ(0u, got[0].find(script + ":2: error 1001: ")) << got[0];
  EXPECT_EQ(0u, got[1].find(script + ":4: error 1001: ")) << got[1];
  EXPECT_EQ(script + ":5: error 1003: Sub or Function not defined: Frobnicate", got[2]);

  // A script that compiles cleanly gives exit 0 and no output at all under --check.
  Outcome clean = Qxrun({"--check", Fixture("hello.bas")});
  EXPECT_EQ(0, clean.code);
  EXPECT_EQ("", clean.out);
  EXPECT_EQ("", clean.err);
}

TEST(Qxrun, RequireDimAndRequireDecl) {
  std::string script = Fixture("undeclared.bas");
  Outcome plain = Qxrun({script});
  // The same script runs cleanly when neither requirement is set.
  EXPECT_EQ(0, plain.code) << plain.err;  // End ends the run without an error
  EXPECT_EQ(" 3 \nlater\n", plain.out);

  Outcome dim = Qxrun({"--require-dim", script});
  EXPECT_EQ(1, dim.code);
  EXPECT_EQ(0u, dim.err.find(script + ":2: error 1002: ")) << dim.err;

  Outcome decl = Qxrun({"--require-decl", script});
  EXPECT_EQ(1, decl.code);
  EXPECT_EQ(0u, decl.err.find(script + ":4: error 1016: ")) << decl.err;
}

TEST(Qxrun, IncludesBesideTheScriptOrOnTheIncludePath) {
  std::string script = Fixture("useslib.bas");
  Outcome missing = Qxrun({script});
  EXPECT_EQ(1, missing.code);
  EXPECT_EQ(0u, missing.err.find(script + ":1: error 1009: ")) << missing.err;

  Outcome found = Qxrun({"--include-path", Fixture("inc"), script});
  EXPECT_EQ(0, found.code) << found.err;
  EXPECT_EQ(" 42 \n", found.out);
}

TEST(Qxrun, TestModeRunsEachTestInAFreshProgram) {
  std::string script = Fixture("tests.bas");
  Outcome o = Qxrun({"--test", script});
  EXPECT_EQ(1, o.code);
  // The tests run in module order. A failure is reported on `out` with its error line, and the run
  // goes on to the next test.
  EXPECT_EQ(
      "counting\nok TestCounts\n"
      "FAIL TestFails: " +
          script +
          ":12: error 1020: Assertion failed: arithmetic\n"
          "FAIL TestDivides: " +
          script +
          ":16: error 11: Division by zero\n"
          "1 passed, 2 failed\n",
      o.out);
}

TEST(Qxrun, TestModeWithoutTestsIsAnError) {
  Outcome o = Qxrun({"--test", Fixture("hello.bas")});
  EXPECT_EQ(1, o.code);
  // With no Test procedures, nothing runs and the complaint goes to `err` with exit 1.
  EXPECT_EQ("", o.out);
  EXPECT_NE(std::string::npos, o.err.find("no Sub Test")) << o.err;
}

TEST(Qxrun, TimeoutStopsARunawayScript) {
  std::string script = Fixture("endless.bas");
  Outcome o = Qxrun({"--timeout", "0.3", script});
  EXPECT_EQ(1, o.code);
  // Seconds(0.3) prints "0.3", and the location starts with the script path.
  EXPECT_NE(std::string::npos, o.err.find(": error: stopped after 0.3 seconds (--timeout)"))
      << o.err;
  EXPECT_EQ(0u, o.err.find(script + ":")) << o.err;
}

TEST(Qxrun, BadUsageExitsWithTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each case fails before anything runs. A bare "--timeout" reports its missing value rather than
  // the missing script, and a missing file fails in ReadScript.
  const Case cases[] = {
      {{}, "no script named"},
      {{"--frob", "x.bas"}, "unknown option --frob"},
      {{"--timeout"}, "--timeout needs a value"},
      {{"--timeout", "soon", "x.bas"}, "--timeout needs a number"},
      {{"--timeout", "-1", "x.bas"}, "--timeout needs a number"},
      {{"--check", "--test", "x.bas"}, "exclude each other"},
      {{Fixture("no-such-file.bas")}, "cannot open the file"},
  };
  for (const Case& c : cases) {
    Outcome o = Qxrun(c.args);
    EXPECT_EQ(2, o.code) << c.message;
    EXPECT_NE(std::string::npos, o.err.find(c.message)) << o.err;
    EXPECT_EQ("", o.out);
  }
}

}  // namespace
