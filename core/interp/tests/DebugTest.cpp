// Debugging a run on a worker thread, the way the engine drives it: breakpoints, steps,
// pause and stop requests, the paused position and the variables.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "core/interp/tests/TestSupport.h"

namespace qx::interp::test {
namespace {

// Blocks the running thread at each pause until the test thread says how to go on.
class Controller : public DebugHook {
 public:
  // Runs on the interpreter's thread: stores the position, wakes the test thread in WaitPause,
  // then blocks until Resume supplies an action. The action is consumed and reset so the next
  // pause blocks again, while pending_ is left for Resume to clear.
  ResumeAction OnPause(const Position& where) override {
    std::unique_lock<std::mutex> lock(mu_);
    pending_ = where;
    cv_.notify_all();
    cv_.wait(lock, [&] { return action_.has_value(); });
    ResumeAction a = *action_;
    action_.reset();
    return a;
  }
  // Called on the running thread without the mutex, hence the atomic counter that the stop tests
  // poll.
  void OnLine(int, int) override { lines_.fetch_add(1); }

  // The next pause; nullopt when the run ended (or after a generous safety limit).
  std::optional<Position> WaitPause(const std::atomic<bool>& finished) {
    // Waits in 10 ms slices, at most 3000 of them (about 30 seconds), because a run that ends
    // without pausing never notifies; finished is checked each round so the end is seen within one
    // slice. A pending pause is returned even if the run has also finished.
    std::unique_lock<std::mutex> lock(mu_);
    for (int rounds = 0; rounds < 3000 && !pending_; ++rounds) {
      if (finished.load()) return std::nullopt;
      cv_.wait_for(lock, std::chrono::milliseconds(10));
    }
    return pending_;
  }
  // pending_ is cleared before the action is set, so the next WaitPause waits for a new pause
  // instead of returning the position just left.
  void Resume(ResumeAction a) {
    std::lock_guard<std::mutex> lock(mu_);
    pending_.reset();
    action_ = a;
    cv_.notify_all();
  }
  int lines() const { return lines_.load(); }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<Position> pending_;
  std::optional<ResumeAction> action_;
  std::atomic<int> lines_{0};
};

// A compiled script running on its own thread under a Controller.
class Session {
 public:
  // A compile error leaves interp null and fills error with the description and line, so tests
  // check error before Start. Without a host argument the session prints into its own
  // RecordingHost, and control is handed to the Interpreter as its debug hook.
  Session(const std::string& text, IncludeLoader* loader = nullptr, RecordingHost* host = nullptr)
      : host_(host ? host : &ownHost_) {
    CompileResult c = Compile(text, "C:\\s\\main.qxs", {}, loader);
    if (!c.ok()) {
      error = c.error.description + " at " + std::to_string(c.error.line);
      return;
    }
    interp = std::make_unique<Interpreter>(c.program, host_, &control);
  }
  // Joining here keeps the worker from outliving the Interpreter and Controller it uses, and
  // avoids destroying a joinable std::thread, which terminates the program.
  ~Session() { Join(); }

  // options must be set before the thread starts. result is written before finished is stored, so
  // once finished reads true, or after Join, result holds the run's outcome.
  void Start(bool startPaused = false) {
    options.startPaused = startPaused;
    worker_ = std::thread([this] {
      result = interp->Run(options);
      finished.store(true);
    });
  }
  std::optional<Position> Pause() { return control.WaitPause(finished); }
  // Resumes and returns where the run stops next (nullopt when it ends).
  std::optional<Position> Then(ResumeAction a) {
    control.Resume(a);
    return Pause();
  }
  void Join() {
    if (worker_.joinable()) worker_.join();
  }
  std::string Output() const { return host_->Output(); }

  std::string error;
  Controller control;
  std::unique_ptr<Interpreter> interp;
  RunOptions options;
  RunResult result;
  std::atomic<bool> finished{false};

 private:
  RecordingHost ownHost_;
  RecordingHost* host_;
  std::thread worker_;
};

const char* const kProgram =
    "Sub Inner(n As Integer)\n"  // 1
    "  Dim t As Integer\n"       // 2
    "  t = n * 2\n"              // 3
    "  Print t\n"                // 4
    "End Sub\n"                  // 5
    "Sub Main\n"                 // 6
    "  Dim k As Integer\n"       // 7
    "  k = 1\n"                  // 8
    "  Inner k\n"                // 9
    "  Inner k + 1\n"            // 10
    "  k = 3: Print \"end\"\n"   // 11
    "End Sub\n";                 // 12

TEST(DebugSteps, BreakpointThenStepIntoOverOut) {
  Session s(kProgram);
  ASSERT_TRUE(s.error.empty()) << s.error;
  EXPECT_FALSE(s.interp->SetBreakpoint(1, 7));  // a declaration: not executable
  EXPECT_FALSE(s.interp->SetBreakpoint(2, 8));  // no such module
  ASSERT_TRUE(s.interp->SetBreakpoint(1, 9));
  s.Start();
  auto p = s.Pause();
  ASSERT_TRUE(p);
  EXPECT_EQ(1, p->moduleId);
  EXPECT_EQ(9, p->line);
  EXPECT_EQ(PauseReason::Breakpoint, p->reason);
  EXPECT_EQ("Main", p->procedureName);
  EXPECT_EQ(1, p->depth);
  EXPECT_TRUE(p->procedureChanged);

  p = s.Then(ResumeAction::StepInto);
  ASSERT_TRUE(p);
  EXPECT_EQ(3, p->line);
  EXPECT_EQ(2, p->depth);
  EXPECT_EQ("Inner", p->procedureName);
  EXPECT_EQ(PauseReason::Step, p->reason);
  EXPECT_TRUE(p->procedureChanged);
  EXPECT_FALSE(p->moduleChanged);

  p = s.Then(ResumeAction::StepOver);
  ASSERT_TRUE(p);
  EXPECT_EQ(4, p->line);
  EXPECT_FALSE(p->procedureChanged);

  p = s.Then(ResumeAction::StepOut);  // back in Main at the next line
  ASSERT_TRUE(p);
  EXPECT_EQ(10, p->line);
  EXPECT_EQ(1, p->depth);
  EXPECT_TRUE(p->procedureChanged);

  p = s.Then(ResumeAction::StepOver);  // over the whole call
  ASSERT_TRUE(p);
  EXPECT_EQ(11, p->line);

  p = s.Then(ResumeAction::StepOver);  // the second statement of line 11 is no stop
  ASSERT_TRUE(p);
  EXPECT_EQ(12, p->line);

  EXPECT_FALSE(s.Then(ResumeAction::Continue));
  s.Join();
  EXPECT_EQ(RunResult::Completed, s.result.status);
  EXPECT_EQ(" 2 \n 4 \nend", s.Output());
}

TEST(DebugSteps, StartPausedStopsAtTheFirstLineOfMain) {
  Session s(kProgram);
  s.Start(true);
  auto p = s.Pause();
  ASSERT_TRUE(p);
  EXPECT_EQ(8, p->line);
  EXPECT_EQ(PauseReason::Step, p->reason);
  // Step Into goes line by line into every call.
  std::vector<int> lines;
  for (int k = 0; k < 7 && p; ++k) {
    p = s.Then(ResumeAction::StepInto);
    if (p) lines.push_back(p->line);
  }
  EXPECT_EQ((std::vector<int>{9, 3, 4, 5, 10, 3, 4}), lines);
  s.control.Resume(ResumeAction::Stop);
  s.Join();
  EXPECT_EQ(RunResult::Stopped, s.result.status);
  EXPECT_EQ(" 2 ", s.Output());  // stopped before the second Print
}

TEST(DebugSteps, StepOverARecursiveCallStaysInThisCall) {
  Session s(
      "Function F(n As Integer) As Integer\n"  // 1
      "  If n = 0 Then\n"                      // 2
      "    F = 0\n"                            // 3
      "  Else\n"                               // 4
      "    F = n + F(n - 1)\n"                 // 5
      "  End If\n"                             // 6
      "End Function\n"                         // 7
      "Sub Main\n"                             // 8
      "  Print F(3)\n"                         // 9
      "End Sub\n");                            // 10
  ASSERT_TRUE(s.interp->SetBreakpoint(1, 5));
  s.Start();
  auto p = s.Pause();
  ASSERT_TRUE(p);
  EXPECT_EQ(5, p->line);
  EXPECT_EQ(2, p->depth);
  s.interp->ClearBreakpoint(1, 5);
  p = s.Then(ResumeAction::StepOver);
  ASSERT_TRUE(p);
  EXPECT_EQ(7, p->line);  // End Function of the same call, the inner calls ran through
  EXPECT_EQ(2, p->depth);
  EXPECT_FALSE(s.Then(ResumeAction::Continue));
  s.Join();
  EXPECT_EQ(" 6 ", s.Output());
}

TEST(DebugSteps, BreakpointAddedWhilePausedIsHitInALoop) {
  Session s(
      "Sub Main\n"          // 1
      "  For i = 1 To 3\n"  // 2
      "    x = x + i\n"     // 3
      "  Next\n"            // 4
      "  Print x\n"         // 5
      "End Sub\n");         // 6
  s.Start(true);
  auto p = s.Pause();
  ASSERT_TRUE(p);
  EXPECT_EQ(2, p->line);
  ASSERT_TRUE(s.interp->SetBreakpoint(1, 3));
  std::vector<int> hits;
  while ((p = s.Then(ResumeAction::Continue))) hits.push_back(p->line);
  s.Join();
  EXPECT_EQ((std::vector<int>{3, 3, 3}), hits);
  EXPECT_EQ(" 6 ", s.Output());
}

TEST(DebugSteps, PausingInAnIncludedModule) {
  MapLoader loader;
  loader.files["lib.qxs"] =
      "Dim calls As Integer\r\n"  // 1
      "Sub Work(v)\r\n"           // 2
      "  calls = calls + 1\r\n"   // 3
      "End Sub\r\n";              // 4
  Session s("'$Include \"lib.qxs\"\nSub Main\n  Work 5\n  Print \"done\"\nEnd Sub\n", &loader);
  ASSERT_TRUE(s.error.empty()) << s.error;
  ASSERT_TRUE(s.interp->SetBreakpoint(2, 3));
  s.Start();
  auto p = s.Pause();
  ASSERT_TRUE(p);
  EXPECT_EQ(2, p->moduleId);
  EXPECT_EQ(3, p->line);
  EXPECT_EQ("lib", s.interp->program().moduleById(p->moduleId)->name);
  std::vector<VariableInfo> mod = s.interp->Variables(kScopeModule);
  ASSERT_EQ(1u, mod.size());
  EXPECT_EQ("calls", mod[0].name);
  p = s.Then(ResumeAction::StepOver);
  ASSERT_TRUE(p);
  EXPECT_EQ(4, p->line);
  // The variable is read from the live Value, so the increment done by the step already shows as
  // 1.
  EXPECT_EQ(1, s.interp->Variables(kScopeModule)[0].value->i);
  p = s.Then(ResumeAction::StepOver);
  ASSERT_TRUE(p);
  EXPECT_EQ(1, p->moduleId);
  EXPECT_EQ(4, p->line);
  EXPECT_TRUE(p->moduleChanged);
  EXPECT_FALSE(s.Then(ResumeAction::Continue));
}

// Records every line the run passes and never pauses.
class LineRecorder : public DebugHook {
 public:
  void OnLine(int moduleId, int line) override {
    lines.push_back(std::to_string(moduleId) + ":" + std::to_string(line));
  }
  // Returns Continue at once, so a run with this hook never blocks; pauses counts any pause that
  // still happened.
  ResumeAction OnPause(const Position&) override {
    ++pauses;
    return ResumeAction::Continue;
  }
  std::vector<std::string> lines;
  int pauses = 0;
};

TEST(DebugLines, OnLineSeesEachLineStartOnce) {
  CompileResult c = Compile(
      "Sub Main\n"                            // 1
      "  x = 1: y = 2\n"                      // 2
      "  For i = 1 To 2\n"                    // 3
      "    If i = 2 Then x = 0 Else y = 0\n"  // 4
      "  Next\n"                              // 5
      "End Sub\n",                            // 6
      "t", {}, nullptr);
  ASSERT_TRUE(c.ok());
  RecordingHost host;
  LineRecorder rec;
  Interpreter in(c.program, &host, &rec);
  EXPECT_EQ(RunResult::Completed, in.Run({}).status);
  EXPECT_EQ((std::vector<std::string>{"1:2", "1:3", "1:4", "1:5", "1:4", "1:5", "1:6"}), rec.lines);
  EXPECT_EQ(0, rec.pauses);
}

// None of these loops ends by itself. The test waits up to 500 × 2 ms for 1000 lines or the end of
// the run, then RequestStop from the test thread must end the run as Stopped, including the loop
// that sleeps on each pass.
TEST(DebugStop, StopEndsAnEndlessLoopFromAnotherThread) {
  for (const char* loop : {"Do\n  n = n + 1\nLoop", "While 1: Wend", "Do: Loop",
                           "For i = 1 To 2\n  i = 1\nNext", "Do\n  Sleep 1000\nLoop"}) {
    Session s(std::string("Sub Main\n") + loop + "\nEnd Sub\n");
    ASSERT_TRUE(s.error.empty()) << s.error;
    s.Start();
    // Let it run a while (it passes many statements), then stop it.
    for (int k = 0; k < 500 && s.control.lines() < 1000 && !s.finished.load(); ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    s.interp->RequestStop();
    s.Join();
    EXPECT_EQ(RunResult::Stopped, s.result.status) << loop;
  }
}

// The first half shows RequestStop needs no debug hook: a second thread stops the plain
// Interpreter after 20 ms. The second half pauses by request, and because the line depends on
// timing any line from Do to Loop is accepted.
TEST(DebugStop, StopWithoutADebuggerAndPauseRequestWithOne) {
  CompileResult c = Compile("Sub Main\nDo\nx = x + 1\nLoop\nEnd Sub\n", "t", {}, nullptr);
  ASSERT_TRUE(c.ok());
  RecordingHost host;
  Interpreter plain(c.program, &host);
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    plain.RequestStop();
  });
  EXPECT_EQ(RunResult::Stopped, plain.Run({}).status);
  stopper.join();

  Session s("Sub Main\nDo\nx = x + 1\nLoop\nEnd Sub\n");
  s.Start();
  s.interp->RequestPause();
  auto p = s.Pause();
  ASSERT_TRUE(p);
  EXPECT_EQ(PauseReason::Request, p->reason);
  EXPECT_TRUE(p->line >= 2 && p->line <= 4) << p->line;
  EXPECT_TRUE(s.interp->paused());
  EXPECT_FALSE(s.Then(ResumeAction::Stop));
  s.Join();
  EXPECT_EQ(RunResult::Stopped, s.result.status);
}

TEST(DebugStop, EndlessRecursionOnAWorkerThreadIsAnError) {
  // The worker thread's stack holds the deepest allowed recursion, with nested blocks and
  // calls inside expressions at every level.
  Session s(
      "Function Deep(n As Long) As Long\n"
      "  For i = 1 To 1\n    Do\n      If n > 0 Then\n"
      "        Deep = Len(Str$(Deep((n + 1) * 1 + 0))) + 1\n"
      "      End If\n      Exit Do\n    Loop\n  Next\n"
      "End Function\n"
      "Sub Main\n  Print Deep(1)\nEnd Sub\n");
  ASSERT_TRUE(s.error.empty()) << s.error;
  s.Start();
  s.Join();
  ASSERT_EQ(RunResult::Failed, s.result.status);
  EXPECT_EQ(kErrStackSpace, s.result.error.number);
  EXPECT_EQ(5, s.result.error.line);
}

const char* const kVariables =
    "Type Pt\n"                                                       // 1
    "  x As Integer\n"                                                // 2
    "  name As String * 4\n"                                          // 3
    "End Type\n"                                                      // 4
    "Global g As Long\n"                                              // 5
    "Dim modText As String\n"                                         // 6
    "Function Probe(a As Integer, ByVal b$, Optional c) As Double\n"  // 7
    "  Dim grid(1 To 2, 1 To 3) As Integer\n"                         // 8
    "  Dim p As Pt\n"                                                 // 9
    "  Dim v, nothingHere As Object, cur As Currency\n"               // 10
    "  grid(2, 3) = 23: p.x = 7: p.name = \"ab\"\n"                   // 11
    "  v = Null: cur = 1.5\n"                                         // 12
    "  Probe = 0.25\n"                                                // 13
    "End Function\n"                                                  // 14
    "Sub Main\n"                                                      // 15
    "  g = 70000: modText = \"module\"\n"                             // 16
    "  Print Probe(3, \"bee\")\n"                                     // 17
    "End Sub\n";                                                      // 18

// Each row is scope, name, hex type code and display text. Arguments (scope 16) come in parameter
// order, then locals (1) in declaration order with the function result Probe last, then module (4)
// and global (8) variables; the array and record display as empty text and the omitted c as
// Missing.
TEST(DebugVariables, EveryScopeWithTypesAndValues) {
  Session s(kVariables);
  ASSERT_TRUE(s.error.empty()) << s.error;
  ASSERT_TRUE(s.interp->SetBreakpoint(1, 14));
  s.Start();
  auto p = s.Pause();
  ASSERT_TRUE(p);
  ASSERT_EQ(14, p->line);

  std::vector<VariableInfo> all = s.interp->Variables(kScopeAll);
  std::vector<std::string> rows;
  for (const VariableInfo& v : all) {
    char code[16];
    snprintf(code, sizeof code, "%X", v.typeCode());
    rows.push_back(std::to_string(v.scope) + " " + v.name + " " + code + " " +
                   DisplayText(*v.value));
  }
  EXPECT_EQ((std::vector<std::string>{"16 a 80 3", "16 b 4 bee", "16 c 8007 Missing",
                                      "1 grid 4080 ", "1 p 2000 ", "1 v 7 Null",
                                      "1 nothingHere 2008 Nothing", "1 cur 84 1.5",
                                      "1 Probe 83 0.25", "4 modText 4 module", "8 g 81 70000"}),
            rows);

  // Scope mask picks groups.
  EXPECT_EQ(3u, s.interp->Variables(kScopeArgument).size());
  EXPECT_EQ(1u, s.interp->Variables(kScopeGlobal).size());
  // Scope masks combine by bitwise OR: module plus global gives modText and g.
  EXPECT_EQ(2u, s.interp->Variables(kScopeModule | kScopeGlobal).size());

  // The array: dimensions, bounds, elements with the first index varying fastest.
  const Value& grid = *all[3].value;
  // Bounds are lower and upper per dimension, 2 × 3 = 6 elements. With the first index fastest,
  // (2, 3) is at (2 - 1) + (3 - 1) × 2 = 5, and an index outside the bounds gives nullptr.
  ASSERT_EQ(Kind::Array, grid.kind);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 2}, {1, 3}}), grid.array->bounds);
  EXPECT_EQ(6u, grid.array->elements.size());
  EXPECT_EQ(23, grid.array->at({2, 3})->i);
  EXPECT_EQ(&grid.array->elements[5], grid.array->at({2, 3}));
  EXPECT_EQ(nullptr, grid.array->at({3, 1}));
  EXPECT_EQ(BaseType::Integer, grid.array->element.base);

  // The record: members by the record type.
  const Value& pt = *all[4].value;
  ASSERT_EQ(Kind::Record, pt.kind);
  // The record value holds its type's index into program().records; name follows the 2-byte
  // Integer x at offset 2, and the fixed string of length 4 holds "ab" padded with spaces.
  const RecordType& rt = s.interp->program().records[static_cast<size_t>(pt.record->recordId)];
  ASSERT_EQ(2u, rt.members.size());
  EXPECT_EQ("name", rt.members[1].name);
  EXPECT_EQ(2u, rt.members[1].offset);
  EXPECT_EQ(0x40006u, TypeCode(rt.members[1].shape));
  EXPECT_EQ(7, pt.record->fields[0].i);
  EXPECT_EQ("ab  ", pt.record->fields[1].s);

  // Variant subtypes as the debugger reports them.
  EXPECT_EQ(kVtNull, VariantSubtypeOf(*all[5].value));
  EXPECT_EQ(kVtMissing, VariantSubtypeOf(*all[2].value));
  EXPECT_EQ(kVtCurrency, VariantSubtypeOf(*all[7].value));

  EXPECT_FALSE(s.Then(ResumeAction::Continue));
  s.Join();
  EXPECT_EQ(" 0.25 ", s.Output());
}

// n has no ByVal, so at the breakpoint on End Sub the argument already shows 42, the caller's k
// after the increment, and Main prints the same value.
TEST(DebugVariables, ByRefArgumentShowsTheCallersStorage) {
  Session s(
      "Sub Bump(n As Integer)\n"  // 1
      "  n = n + 1\n"             // 2
      "End Sub\n"                 // 3
      "Sub Main\n"                // 4
      "  Dim k As Integer\n"      // 5
      "  k = 41\n"                // 6
      "  Bump k\n"                // 7
      "  Print k\n"               // 8
      "End Sub\n");               // 9
  ASSERT_TRUE(s.interp->SetBreakpoint(1, 3));
  s.Start();
  auto p = s.Pause();
  ASSERT_TRUE(p);
  std::vector<VariableInfo> args = s.interp->Variables(kScopeArgument);
  ASSERT_EQ(1u, args.size());
  EXPECT_EQ(42, args[0].value->i);
  EXPECT_FALSE(s.Then(ResumeAction::Continue));
  s.Join();
  EXPECT_EQ(" 42 ", s.Output());
}

}  // namespace
}  // namespace qx::interp::test
