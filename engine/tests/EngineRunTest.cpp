// Scripts checked, compiled and run through the engine's entries, with a
// window that records the "WM_QXEDIT" notifications the way the editor's
// main frame receives them, and the debugger entries on a paused run.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/debug/EngineNotify.h"
#include "engine/tests/EngineTestSupport.h"

namespace {

using qxtest::EngineTest;
using qxtest::TempDir;

// One entry per notification the recorder receives, in arrival order. The code says which handler
// made it: 1 run starting, 2 run ended, 3 state changed, 5 may close, 6 close without saving, 7
// open script.
struct Note {
  int32_t code;
  int32_t a;      // 1: 0; 2: error flag; 3: reason
  int32_t state;  // 3: the new state
  bool context;   // 3: a paused context came with it
  // Holds the file name for codes 1 and 7; every other handler stores an empty text.
  std::string text;
};

// The engine's notifications reach this handler through RecorderProc. A test sets the answers and
// hooks before it starts a run, then inspects `notes` afterwards.
struct Recorder : qx::EngineNotificationHandler {
  std::vector<Note> notes;
  // Handed back through SetAnswer when a run is announced. The refused-run test sets -1, and the
  // script then does not run and no end notification follows.
  int32_t runAnswer = 0;
  // Runs inside the run-starting notification, before the answer is set. The tests use it to write
  // breakpoints and to rewrite the script file while the engine waits for the answer.
  std::function<void(const char*)> onRunStarting;
  // Called after the state note is already recorded, so a hook that stops the run finds its own
  // pause in `notes`.
  std::function<void(int32_t state)> onStateChanged;
  int32_t closeAnswer = 1;
  void OnMayClose(qx::EngineNotification& n) override {
    notes.push_back({5, 0, 0, false, ""});
    // The answer is whatever `closeAnswer` holds at that moment, so a test can change it between
    // two notifications.
    n.SetAnswer(closeAnswer);
  }
  void OnCloseWithoutSaving(qx::EngineNotification&) override {
    notes.push_back({6, 0, 0, false, ""});
  }
  void OnOpenScript(qx::EngineNotification&, const char* fileName) override {
    notes.push_back({7, 0, 0, false, fileName});
  }
  void OnRunStarting(qx::EngineNotification& n, const char* fileName) override {
    notes.push_back({1, 0, 0, false, fileName});
    if (onRunStarting) onRunStarting(fileName);
    n.SetAnswer(runAnswer);
  }
  void OnRunEnded(qx::EngineNotification&, bool withError) override {
    notes.push_back({2, withError ? 1 : 0, 0, false, ""});
  }
  void OnStateChanged(qx::EngineNotification&, int16_t reason, int32_t state,
                      qx::EngContext ctx) override {
    // The reason is widened into `a`. For the context, only whether one came is kept, not the
    // context itself.
    notes.push_back({3, reason, state, ctx != nullptr, ""});
    if (onStateChanged) onStateChanged(state);
  }
  // A negative state matches any state. Only code 3 notes carry a real state (the others store 0),
  // so Has(3, kRunStatePaused) finds a pause and Has(2) finds a run end.
  bool Has(int32_t code, int32_t state = -1) const {
    for (const Note& n : notes) {
      if (n.code == code && (state < 0 || n.state == state)) return true;
    }
    return false;
  }
  // Unlike Has, the state is always compared, so callers pass a real state; counting pauses lets a
  // test wait for the n-th one.
  size_t Count(int32_t code, int32_t state) const {
    size_t count = 0;
    for (const Note& n : notes) count += (n.code == code && n.state == state) ? 1 : 0;
    return count;
  }
};

// Lets the plain window procedure reach the fixture's recorder. It is set in SetUp and cleared in
// TearDown; messages that arrive while it is null fall through to DefWindowProcA.
Recorder* g_recorder = nullptr;

LRESULT CALLBACK RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the registered QxEdit message is decoded; the handler's answer, as returned by the
  // dispatcher, becomes the message result.
  if (message == qx::QxEditMessage() && g_recorder != nullptr) {
    return qx::DispatchEngineNotification(*g_recorder, wParam, lParam);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Every line gets CRLF, the last one too: {"Sub Main", "End Sub"} gives "Sub Main\r\nEnd Sub\r\n".
std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

class EngineRunTest : public EngineTest {
 protected:
  void SetUp() override {
    // The window is created and `g_recorder` published before EngSetNotifyWindow, so the first
    // notification already finds both.
    EngineTest::SetUp();
    // Paired with CoUninitialize in TearDown.
    CoInitialize(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = RecorderProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QxEngineRunRecorder";
    // The result is not checked; only the window creation is asserted below.
    RegisterClassA(&wc);
    window_ = CreateWindowA("QxEngineRunRecorder", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    g_recorder = &recorder_;
    api().EngSetNotifyWindow(h_, window_);
    // The engine writes the script's Print output to the file named by QXENGINE_PRINT; Printed
    // reads it back. The file is never emptied between runs of one test.
    print_ = dir_.File("print.txt");
    SetEnvironmentVariableA("QXENGINE_PRINT", print_.c_str());
  }
  void TearDown() override {
    // A run still going on is stopped before the window goes.
    api().EngControl(h_, qx::kControlStop);
    // Stop and wait run even when nothing is running, so a test that fails midway still ends its
    // run before the recorder and window go.
    api().EngWaitStopped(h_);
    SetEnvironmentVariableA("QXENGINE_PRINT", nullptr);
    // The engine is detached before the recorder pointer is cleared and the window destroyed, so
    // no late notification targets a dead window.
    api().EngSetNotifyWindow(h_, nullptr);
    g_recorder = nullptr;
    DestroyWindow(window_);
    CoUninitialize();
    EngineTest::TearDown();
  }
  // Writes the text into the test's temporary directory and returns the full path, which is the
  // form the engine reports in run-starting notes.
  std::string Script(const char* name, const std::string& text) {
    const std::string path = dir_.File(name);
    qxtest::WriteFileBytes(path, text);
    return path;
  }
  // Handles messages until the condition holds (false after 20 s).
  bool PumpUntil(const std::function<bool()>& condition) {
    // Each round checks first, then waits up to 20 ms for input, then dispatches everything
    // queued. 1000 rounds bound the wait, and a last check follows the loop.
    for (int i = 0; i < 1000; ++i) {
      if (condition()) return true;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    return condition();
  }
  void RunToEnd(const std::string& path, const char* arguments = "") {
    // The last argument 0 starts a normal run; with 1 the run pauses before its first line, as the
    // step-start test shows.
    api().EngRunScript(h_, path.c_str(), arguments, 0);
    api().EngWaitStopped(h_);
  }
  // Reads the whole print file, so output of several runs in one test accumulates.
  std::string Printed() { return qxtest::ReadFileBytes(print_); }
  // Writes a breakpoint the way the editor does: module of the file, then a slot.
  int SetBreakpoint(const std::string& path, int32_t slot, uint16_t line) {
    // Called from onRunStarting, so the debug context is asked for before the script executes.
    // Returns -1 when no module is found for the path, otherwise the command's result: 0 accepted,
    // 1 refused as not a stop line.
    qx::EngContext ctx = api().EngGetDebugContext(h_);
    uint32_t module = 0;
    if (api().EngDebugCommand(h_, qx::kDebugFindSourceModule, 0, ctx, path.c_str(), &module) != 0) {
      return -1;
    }
    // With 0 as the last argument the command writes the slot. With 1 the inert-breakpoint test
    // clears it, after which reading that slot fails.
    qx::EngBreakpointSlot record{module, line};
    return api().EngDebugCommand(h_, qx::kDebugWriteBreakpointSlot, 0, ctx, slot, &record, 6, 0);
  }

  HWND window_ = nullptr;
  // Fresh per test, so `notes` starts empty and hooks from one test never reach another.
  Recorder recorder_;
  TempDir dir_;
  std::string print_;
};

// ---------------------------------------------------------------------------
// Check and compile
// ---------------------------------------------------------------------------

TEST_F(EngineRunTest, CheckSyntaxOfTextInMemory) {
  // Each case gives the text, the flags passed unchanged to EngCheckSyntax, and the expected error
  // number and line. An error of 0 means the text must pass.
  struct Case {
    std::string text;
    int32_t flags;
    int32_t error;  // 0 = no error
    uint16_t line;
  } cases[] = {
      {Lines({"Sub Main", "End Sub"}), 0x2000, 0, 0},
      {Lines({"Sub Main", "x = 1", "End Sub"}), 0x2000, 0, 0},
      {Lines({"Sub Main", "x = 1", "End Sub"}), 0x2002, 1002, 2},  // RequireDim
      {Lines({"Sub Main", "If", "End Sub"}), 0x2003, 1001, 2},
      {Lines({"Sub Main", "Hello", "End Sub", "Sub Hello", "End Sub"}), 0x2001, 1016, 2},
  };
  // Success and failure read opposite ways: EngCheckSyntax returns nonzero when the text passes,
  // while EngGetLastError returns 0 only when an error is recorded.
  for (const Case& c : cases) {
    const int result =
        api().EngCheckSyntax(h_, c.text.c_str(), static_cast<int32_t>(c.text.size()), c.flags);
    qx::EngErrorInfo info;
    if (c.error == 0) {
      EXPECT_NE(result, 0) << c.text;
      EXPECT_NE(api().EngGetLastError(h_, &info), 0) << c.text;
      continue;
    }
    EXPECT_EQ(result, 0) << c.text;
    ASSERT_EQ(api().EngGetLastError(h_, &info), 0) << c.text;
    EXPECT_EQ(info.errorNumber, c.error) << c.text;
    EXPECT_EQ(info.line, c.line) << c.text;
    // Checked text has no file, so the name field starts with the kErrorInCheckedText marker
    // instead.
    EXPECT_EQ(info.fileName[0], qx::kErrorInCheckedText) << c.text;
    EXPECT_NE(info.description[0], '\0') << c.text;
    // Cleared so the next case cannot see this case's error.
    api().EngClearError(h_);
  }
  // Only `length` bytes count: a valid text followed by garbage before the zero.
  const std::string text = Lines({"Sub Main", "End Sub"}) + "If If If";
  // Subtracting 8 drops exactly "If If If" (8 characters), leaving the valid two-line text, which
  // must pass.
  EXPECT_NE(api().EngCheckSyntax(h_, text.c_str(), static_cast<int32_t>(text.size() - 8), 0x2000),
            0);
  // A null text with length 0 is reported as a failure.
  EXPECT_EQ(api().EngCheckSyntax(h_, nullptr, 0, 0x2000), 0);
}

TEST_F(EngineRunTest, CompileReadsCompoundAndTextFilesAndNamesTheFileInError) {
  const std::string compound = dir_.File("Stored.qxs");
  qxtest::WriteCompoundFile(compound, qxtest::kScriptStorage,
                            Lines({"Sub Main", "Print \"stored\"", "End Sub"}));
  const std::string broken = dir_.File("Broken.qxs");
  qxtest::WriteCompoundFile(broken, qxtest::kScriptStorage,
                            Lines({"Sub Main", "", "For", "End Sub"}));
  const std::string text = Script("Plain.txt", Lines({"Sub Main", "End Sub"}));
  const std::string missing = dir_.File("Missing.qxs");

  // Both the compound file and the plain text file compile; the flags differ per call and are
  // passed through unchanged.
  EXPECT_NE(api().EngCompileFile(h_, compound.c_str(), 0x8000), 0);
  EXPECT_NE(api().EngCompileFile(h_, text.c_str(), 0x8003), 0);

  struct Case {
    std::string path;
    int32_t error;
    uint16_t line;
  } failures[] = {{broken, 1001, 3}, {missing, 53, 0}};
  for (const Case& c : failures) {
    EXPECT_EQ(api().EngCompileFile(h_, c.path.c_str(), 0x8000), 0) << c.path;
    qx::EngErrorInfo info;
    ASSERT_EQ(api().EngGetLastError(h_, &info), 0) << c.path;
    EXPECT_EQ(info.errorNumber, c.error) << c.path;
    EXPECT_EQ(info.line, c.line) << c.path;
    EXPECT_EQ(std::string(info.fileName), c.path);
    api().EngClearError(h_);
  }

  // The compound file runs from its complemented "Source" stream.
  RunToEnd(compound);
  // The text stored in the compound file is what runs, and its Print output matches it.
  EXPECT_EQ(Printed(), "stored\r\n");
}

TEST_F(EngineRunTest, ErrorRecordCutsALongFileNameWithinItsField) {
  // The path is 3 + 290 + 9 = 302 characters, beyond the 260 that the name field keeps.
  const std::string path = "C:\\" + std::string(290, 'p') + "\\long.qxs";
  EXPECT_EQ(api().EngCompileFile(h_, path.c_str(), 0x8000), 0);
  qx::EngErrorInfo info;
  // Filling the record with 'x' makes any unterminated field visible. strlen returning 260 proves
  // a zero right after the first 260 characters.
  memset(&info, 'x', sizeof info);
  ASSERT_EQ(api().EngGetLastError(h_, &info), 0);
  EXPECT_EQ(strlen(info.fileName), 260u);
  EXPECT_EQ(std::string(info.fileName), path.substr(0, 260));
  // The description field also ends in a zero byte, whatever its text.
  EXPECT_EQ(info.description[sizeof info.description - 1], '\0');
}

// ---------------------------------------------------------------------------
// Runs
// ---------------------------------------------------------------------------

TEST_F(EngineRunTest, RunAnnouncesTheFileAndEndsWithoutError) {
  const std::string path =
      Script("first.qxs", Lines({"Sub Main", "Print \"args: \" & Command$", "End Sub"}));
  // The arguments reach the script as Command$, so "one two" appears after "args: ".
  RunToEnd(path, "one two");
  // A plain run produces exactly two notes: the start with the full path, then the end with the
  // error flag 0.
  ASSERT_EQ(recorder_.notes.size(), 2u);
  EXPECT_EQ(recorder_.notes[0].code, 1);
  EXPECT_EQ(recorder_.notes[0].text, path);
  EXPECT_EQ(recorder_.notes[1].code, 2);
  EXPECT_EQ(recorder_.notes[1].a, 0);
  EXPECT_EQ(Printed(), "args: one two\r\n");
  // Once stopped, the engine reports idle again.
  EXPECT_EQ(api().EngControl(h_, qx::kControlQueryState), qx::kRunStateIdle);
}

TEST_F(EngineRunTest, RefusedRunSendsNothingMoreAndDoesNotRun) {
  const std::string path = Script("refused.qxs", Lines({"Sub Main", "Print \"ran\"", "End Sub"}));
  // A negative answer to the run-starting notification refuses the run: nothing is printed and no
  // end note follows.
  recorder_.runAnswer = -1;
  RunToEnd(path);
  ASSERT_EQ(recorder_.notes.size(), 1u);
  EXPECT_EQ(recorder_.notes[0].code, 1);
  EXPECT_EQ(Printed(), "");
  EXPECT_EQ(api().EngControl(h_, qx::kControlQueryState), qx::kRunStateIdle);
}

TEST_F(EngineRunTest, FailedRunsReportTheirErrorByModuleName) {
  struct Case {
    const char* file;
    // For an empty text the path is only built, not written, which produces the missing-file case.
    std::string text;  // empty: the file does not exist
    int32_t error;
    uint16_t line;
    const char* module;
  } cases[] = {
      {"RunErr.qxs", Lines({"Sub Main", "Dim a As Integer", "a = 0", "Print 1 \\ a", "End Sub"}),
       11, 4, "RunErr"},
      {"Syntax.qxs", Lines({"Sub Main", "Loop", "End Sub"}), 1008, 2, "Syntax"},
      {"NoMain.qxs", Lines({"Sub Other", "End Sub"}), 1010, 0, "NoMain"},
      {"Absent.qxs", "", 53, 0, "Absent"},
  };
  for (const Case& c : cases) {
    // Cleared per case so each run must yield exactly its own start and end notes.
    recorder_.notes.clear();
    const std::string path = c.text.empty() ? dir_.File(c.file) : Script(c.file, c.text);
    RunToEnd(path);
    ASSERT_EQ(recorder_.notes.size(), 2u) << c.file;
    EXPECT_EQ(recorder_.notes[1].code, 2) << c.file;
    EXPECT_EQ(recorder_.notes[1].a, 1) << c.file;
    qx::EngErrorInfo info;
    ASSERT_EQ(api().EngGetLastError(h_, &info), 0) << c.file;
    EXPECT_EQ(info.errorNumber, c.error) << c.file;
    EXPECT_EQ(info.line, c.line) << c.file;
    // Run errors name the module, the file's base name without extension ("RunErr.qxs" gives
    // "RunErr"), unlike compile errors, which give the path.
    EXPECT_STREQ(info.fileName, c.module) << c.file;
    api().EngClearError(h_);
  }
}

TEST_F(EngineRunTest, IncludedModulesAreKnownByNameAndPath) {
  const std::string helper =
      Script("Helper.txt", Lines({"Sub Hello", "Print \"from helper\"", "End Sub"}));
  const std::string path =
      Script("Main.qxs", Lines({"'$Include \"Helper.txt\"", "Sub Main", "Hello", "End Sub"}));
  RunToEnd(path);
  EXPECT_EQ(Printed(), "from helper\r\n");
  char buffer[qx::kEngModulePathBufferSize];
  // The lookup by "helper" succeeds although the module is "Helper", and the path is compared
  // case-insensitively.
  ASSERT_NE(api().EngModuleToPath(h_, "helper", buffer), 0);
  EXPECT_EQ(_stricmp(buffer, helper.c_str()), 0) << buffer;
  qx::EngContext ctx = api().EngGetDebugContext(h_);
  // The included file is module 2 and the main script module 1, as the lookup of "MAIN" below
  // confirms.
  ASSERT_EQ(api().EngDbgModuleFile(ctx, 2, buffer), 0);
  EXPECT_STREQ(buffer, "Helper");
  uint32_t id = 0;
  EXPECT_EQ(api().EngDbgFindModule(ctx, "MAIN", &id), 0);
  EXPECT_EQ(id, 1u);
  // A name that matches no module of the run returns 0.
  EXPECT_EQ(api().EngModuleToPath(h_, "Nothing", buffer), 0);  // unknown module
}

// ---------------------------------------------------------------------------
// Debugging a paused run
// ---------------------------------------------------------------------------

const char* const kDebugScript[] = {
    "Type Pair",                             // 1
    "  a As Integer",                        // 2
    "  name As String",                      // 3
    "End Type",                              // 4
    "Global g As Long",                      // 5
    "Dim m As String",                       // 6
    "Sub Main",                              // 7
    "  Dim i As Integer",                    // 8
    "  Dim s As String",                     // 9
    "  Dim v",                               // 10
    "  Dim arr(1 To 2, 1 To 3) As Integer",  // 11
    "  Dim p As Pair",                       // 12
    "  g = 70000",                           // 13
    "  m = \"mod\"",                         // 14
    "  i = 5",                               // 15
    "  s = \"hello\"",                       // 16
    "  v = \"abc\"",                         // 17
    "  arr(2, 3) = 23",                      // 18
    "  p.a = 7",                             // 19
    "  p.name = \"pn\"",                     // 20
    "  Print s",                             // 21
    "  Print Command$",                      // 22
    "End Sub",                               // 23
};

// Same joining as Lines, over the numbered debug script, so breakpoint lines match its line
// comments.
std::string DebugScriptText() {
  std::string text;
  for (const char* line : kDebugScript) text += std::string(line) + "\r\n";
  return text;
}

// Copies through memcpy, so values at unaligned offsets inside engine memory can be read. `offset`
// counts bytes.
template <class T>
T At(const void* p, size_t offset = 0) {
  T value;
  memcpy(&value, static_cast<const char*>(p) + offset, sizeof value);
  return value;
}

const char* TextAt(const void* p, size_t offset) {
  // The 32-bit word at `offset` is taken as the address of a zero-terminated text, the way String
  // values and Variants hold their text here.
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(At<uint32_t>(p, offset)));
}

TEST_F(EngineRunTest, BreakpointPausesAndVariablesCanBeRead) {
  const std::string path = Script("Debug.qxs", DebugScriptText());
  std::vector<int> slotResults;
  recorder_.onRunStarting = [&](const char*) {
    // The editor hands over its breakpoints here: line 21 is executable,
    // line 8 (a declaration) is not.
    slotResults.push_back(SetBreakpoint(path, 1, 21));
    slotResults.push_back(SetBreakpoint(path, 2, 8));
  };
  api().EngRunScript(h_, path.c_str(), "alpha beta", 0);
  // The wait ends on the first state note carrying the paused state.
  ASSERT_TRUE(PumpUntil([&] { return recorder_.Has(3, qx::kRunStatePaused); }));
  EXPECT_EQ(slotResults, (std::vector<int>{0, 1}));
  ASSERT_EQ(recorder_.notes.back().code, 3);
  // A pause at a breakpoint carries kEngResultAtBreakpoint as its reason, and a paused context
  // comes with it.
  EXPECT_EQ(recorder_.notes.back().a, qx::kEngResultAtBreakpoint);
  EXPECT_TRUE(recorder_.notes.back().context);
  EXPECT_EQ(api().EngControl(h_, qx::kControlQueryState), qx::kRunStatePaused);

  qx::EngContext ctx = nullptr;
  ASSERT_EQ(api().EngGetPausedContext(h_, &ctx), 0);
  ASSERT_NE(ctx, nullptr);
  qx::EngPosition position;
  // Filling with 0xCC keeps fields the call left unwritten from passing by chance.
  memset(&position, 0xCC, sizeof position);
  ASSERT_EQ(api().EngDbgGetPosition(ctx, &position, 28), 0);
  EXPECT_EQ(position.moduleId, 1u);
  EXPECT_EQ(position.line, 21);
  EXPECT_EQ(Printed(), "");  // stopped before the line ran

  qx::EngEnumeration list = nullptr;
  // Records are copied one per EngDbgNextVariable call until it returns nonzero;
  // EngDbgEndVariables then closes the enumeration.
  ASSERT_EQ(api().EngDbgBeginVariables(ctx, 1, 0x1D, 0, &list), 0);
  std::vector<qx::EngVariableRecord> records;
  qx::EngVariableRecord record;
  while (api().EngDbgNextVariable(list, &record, 146) == 0) records.push_back(record);
  EXPECT_EQ(api().EngDbgEndVariables(list), 0);
  // Returns null and records a test failure when no record has that name, so each caller asserts
  // before reading.
  auto find = [&](const char* name) -> const qx::EngVariableRecord* {
    for (const auto& r : records) {
      if (strcmp(r.name, name) == 0) return &r;
    }
    ADD_FAILURE() << "no variable " << name;
    return nullptr;
  };
  // `valueRef` is an integer holding the address of the variable's value.
  auto ref = [](const qx::EngVariableRecord* r) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(r->valueRef));
  };

  const qx::EngVariableRecord* i = find("i");
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->type, 0x80u);
  // The scopes seen in this test: 0x01 for the local i, 0x04 for the module-level m, 0x08 for the
  // Global g; a later test shows 0x10 for an argument.
  EXPECT_EQ(i->scope, 0x01);
  EXPECT_EQ(At<int16_t>(ref(i)), 5);

  const qx::EngVariableRecord* s = find("s");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->type, 4u);
  // A String value holds its length as a 16-bit word at offset 2 and its text address at offset 4:
  // "hello" gives 5.
  EXPECT_EQ(At<uint16_t>(ref(s), 2), 5);
  EXPECT_STREQ(TextAt(ref(s), 4), "hello");

  const qx::EngVariableRecord* v = find("v");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->type, 7u);
  // For a Variant, the first 16 bits hold the subtype and the text address sits at offset 8.
  EXPECT_EQ(At<uint16_t>(ref(v)), qx::kVarString);
  EXPECT_STREQ(TextAt(ref(v), 8), "abc");
  EXPECT_EQ(api().EngStringLength(TextAt(ref(v), 8)), 3);

  const qx::EngVariableRecord* m = find("m");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->scope, 0x04);
  // m is a String like s, so its text address is also at offset 4.
  EXPECT_STREQ(TextAt(ref(m), 4), "mod");

  const qx::EngVariableRecord* g = find("g");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->scope, 0x08);
  EXPECT_EQ(g->type, 0x81u);
  // 70000 exceeds the 16-bit range (largest 32767), so the Long is read as 32 bits.
  EXPECT_EQ(At<int32_t>(ref(g)), 70000);

  // The array: two dimensions, six elements, bounds 1..2 and 1..3.
  const qx::EngVariableRecord* arr = find("arr");
  ASSERT_NE(arr, nullptr);
  // 0x4080 is the Integer type 0x80 seen on i, with 0x4000 added for the array.
  EXPECT_EQ(arr->type, 0x4080u);
  qx::EngValueRef array = reinterpret_cast<qx::EngValueRef>(static_cast<uintptr_t>(arr->valueRef));
  qx::EngArrayInfo arrayInfo;
  ASSERT_EQ(api().EngDbgArrayInfo(array, &arrayInfo, 10), 0);
  EXPECT_EQ(arrayInfo.dimensions, 2);
  // Bounds 1..2 and 1..3 give 2 × 3 = 6 elements.
  EXPECT_EQ(arrayInfo.elementCount, 6);
  qx::EngArrayBound bounds[2];
  ASSERT_EQ(api().EngDbgArrayBounds(array, bounds, 2), 0);
  EXPECT_EQ(bounds[0].lower, 1);
  EXPECT_EQ(bounds[0].upper, 2);
  EXPECT_EQ(bounds[1].lower, 1);
  EXPECT_EQ(bounds[1].upper, 3);
  EXPECT_NE(api().EngDbgArrayBounds(array, bounds, 1), 0);  // wrong dimension count
  // The script stored 23 at arr(2, 3).
  const uint16_t at23[2] = {2, 3};
  qx::EngValueRef element = nullptr;
  ASSERT_EQ(api().EngDbgArrayElement(array, at23, 2, &element), 0);
  EXPECT_EQ(At<int16_t>(element), 23);
  // The first index 3 lies past that dimension's upper bound of 2, so the lookup fails.
  const uint16_t outside[2] = {3, 1};
  EXPECT_NE(api().EngDbgArrayElement(array, outside, 2, &element), 0);
  int notAnArray = 0;
  // The address of a plain int is not accepted as an array.
  EXPECT_NE(api().EngDbgArrayInfo(&notAnArray, &arrayInfo, 10), 0);

  // The record: members by name, type and offset; values at the offsets.
  const qx::EngVariableRecord* p = find("p");
  ASSERT_NE(p, nullptr);
  // The low 15 bits give 0x2000 for this record variable; the high 16 bits carry the type id used
  // for the member queries below.
  EXPECT_EQ(p->type & 0x7FFF, 0x2000u);
  const uint32_t typeId = p->type >> 16;
  qx::EngItemInfo itemInfo;
  ASSERT_EQ(api().EngDbgGetItemCount(ctx, 1, 4, typeId, &itemInfo, 53), 0);
  ASSERT_EQ(itemInfo.memberCount, 2);
  qx::EngItemEntry items[2];
  // The size argument 2 * 47 gives room for two entries; with 47 alone the same call is refused
  // further down.
  ASSERT_EQ(api().EngDbgGetItems(ctx, 1, 4, typeId, items, 2 * 47), 0);
  EXPECT_STREQ(items[0].name, "a");
  EXPECT_EQ(items[0].type, 0x80u);
  EXPECT_STREQ(items[1].name, "name");
  EXPECT_EQ(items[1].type, 4u);
  EXPECT_EQ(At<int16_t>(ref(p), items[0].offset), 7);
  // The String member keeps its text address 4 bytes past its offset, as a String variable does.
  EXPECT_STREQ(TextAt(ref(p), items[1].offset + 4u), "pn");
  EXPECT_NE(api().EngDbgGetItems(ctx, 1, 4, typeId, items, 47), 0);  // no room for both

  // Step Over to line 22, then continue to the end.
  recorder_.notes.clear();
  // Notes are cleared just before this, so only the step's own notifications are counted.
  ASSERT_EQ(api().EngControl(h_, qx::kControlStepOver), 0);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.Has(3, qx::kRunStatePaused); }));
  ASSERT_EQ(recorder_.notes.size(), 2u);
  // A step first reports the stepping-over state, then a pause whose reason 0 tells it apart from
  // a breakpoint.
  EXPECT_EQ(recorder_.notes[0].state, qx::kRunStateSteppingOver);
  EXPECT_EQ(recorder_.notes[1].a, 0);  // a step, not a breakpoint
  ASSERT_EQ(api().EngDbgGetPosition(ctx, &position, 28), 0);
  EXPECT_EQ(position.line, 22);
  EXPECT_EQ(Printed(), "hello\r\n");

  recorder_.notes.clear();
  ASSERT_EQ(api().EngControl(h_, qx::kControlContinue), 0);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.Has(2); }));
  // The end note arrives while the messages are handled; the wait then makes sure the worker has
  // finished.
  api().EngWaitStopped(h_);
  ASSERT_EQ(recorder_.notes.size(), 2u);
  EXPECT_EQ(recorder_.notes[0].state, qx::kRunStateRunning);
  EXPECT_EQ(recorder_.notes[1].code, 2);
  EXPECT_EQ(recorder_.notes[1].a, 0);
  EXPECT_EQ(Printed(), "hello\r\nalpha beta\r\n");
  // Nothing is paused any more.
  EXPECT_NE(api().EngGetPausedContext(h_, &ctx), 0);
  // After the end there is no paused context; position queries and Continue fail.
  EXPECT_NE(api().EngDbgGetPosition(api().EngGetDebugContext(h_), &position, 28), 0);
  EXPECT_NE(api().EngControl(h_, qx::kControlContinue), 0);
}

TEST_F(EngineRunTest, ScriptSavedWhileAgreeingToTheRunIsTheOneThatRuns) {
  const std::string path = Script("Saved.qxs", Lines({"Sub Main", "Print \"old\"", "End Sub"}));
  recorder_.onRunStarting = [&](const char*) {
    // The editor saves the modified script, then hands over a breakpoint.
    qxtest::WriteFileBytes(path,
                           Lines({"Sub Main", "Print \"saved\"", "Print \"more\"", "End Sub"}));
    SetBreakpoint(path, 1, 3);
  };
  api().EngRunScript(h_, path.c_str(), "", 0);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.Has(3, qx::kRunStatePaused); }));
  qx::EngPosition position;
  ASSERT_EQ(api().EngDbgGetPosition(api().EngGetDebugContext(h_), &position, 28), 0);
  EXPECT_EQ(position.line, 3);
  EXPECT_EQ(Printed(), "saved\r\n");
  api().EngControl(h_, qx::kControlContinue);
  api().EngWaitStopped(h_);
  EXPECT_EQ(Printed(), "saved\r\nmore\r\n");
}

TEST_F(EngineRunTest, ValueImagesOfEveryScalarKind) {
  const std::string path = Script("Kinds.qxs", Lines({"Sub Show(a As Integer, Optional v)",  // 1
                                                      "  Dim c As Currency",                 // 2
                                                      "  Dim f As Single",                   // 3
                                                      "  Dim d As Double",                   // 4
                                                      "  Dim fx As String * 4",              // 5
                                                      "  Dim e",                             // 6
                                                      "  c = 12.5",                          // 7
                                                      "  f = 0.5",                           // 8
                                                      "  d = -2.25",                         // 9
                                                      "  fx = \"ab\"",                       // 10
                                                      "  Print a",                           // 11
                                                      "End Sub",                             // 12
                                                      "Sub Main",                            // 13
                                                      "  Show 9",                            // 14
                                                      "End Sub"}));
  // The breakpoint is inside Show, so the variables listed are those of that call.
  recorder_.onRunStarting = [&](const char*) { SetBreakpoint(path, 1, 11); };
  api().EngRunScript(h_, path.c_str(), "", 0);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.Has(3, qx::kRunStatePaused); }));
  qx::EngContext ctx = api().EngGetDebugContext(h_);
  qx::EngEnumeration list = nullptr;
  ASSERT_EQ(api().EngDbgBeginVariables(ctx, 1, 0x11, 0, &list), 0);
  std::vector<qx::EngVariableRecord> records;
  qx::EngVariableRecord record;
  while (api().EngDbgNextVariable(list, &record, 146) == 0) records.push_back(record);
  api().EngDbgEndVariables(list);
  // Once the enumeration has ended, further reads fail.
  EXPECT_NE(api().EngDbgNextVariable(list, &record, 146), 0);  // ended: no more
  ASSERT_EQ(records.size(), 7u);  // arguments first, then locals in order
  const char* names[] = {"a", "v", "c", "f", "d", "fx", "e"};
  for (size_t k = 0; k < records.size(); ++k) EXPECT_STREQ(records[k].name, names[k]);
  auto ref = [&](size_t k) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(records[k].valueRef));
  };
  // The argument a reads scope 0x10 and holds the 9 passed by Main.
  EXPECT_EQ(records[0].scope, 0x10);
  EXPECT_EQ(At<int16_t>(ref(0)), 9);
  // The missing Optional Variant: type with bit 15, subtype 10.
  EXPECT_EQ(records[1].type, 0x8007u);
  EXPECT_EQ(At<uint16_t>(ref(1)), 10);
  EXPECT_EQ(records[2].type, 0x84u);
  // Currency is held as a 64-bit integer scaled by 10000: 12.5 is 125000.
  EXPECT_EQ(At<int64_t>(ref(2)), 125000);
  EXPECT_EQ(At<float>(ref(3)), 0.5f);
  EXPECT_EQ(At<double>(ref(4)), -2.25);
  EXPECT_EQ(records[5].type, 0x40006u);  // String * 4: the length in the high word
  // The fixed-length text is stored inline, not behind an address: "ab" is padded with two blanks
  // to length 4.
  EXPECT_EQ(std::string(static_cast<const char*>(ref(5)), 4), "ab  ");
  // e is declared but never assigned, so its subtype reads kVarEmpty.
  EXPECT_EQ(At<uint16_t>(ref(6)), qx::kVarEmpty);
  // The currency converts to text through the engine, as the variables window does it.
  qx::EngVariant money;
  // A Variant built from the raw currency value is converted to text by the engine and then
  // cleared.
  api().EngVariantInit(&money);
  money.vt = qx::kVarCurrency;
  money.u.cy = At<int64_t>(ref(2));
  qx::EngVariant text;
  api().EngVariantInit(&text);
  ASSERT_EQ(api().EngVariantChangeType(&text, &money, 0, 8), 0);
  EXPECT_STREQ(text.u.str, "12.5");
  api().EngVariantClear(&text);
  api().EngControl(h_, qx::kControlContinue);
  api().EngWaitStopped(h_);
  // The number prints with a leading and a trailing blank.
  EXPECT_EQ(Printed(), " 9 \r\n");
}

TEST_F(EngineRunTest, BreakpointsOfAnEarlierRunAreGone) {
  const std::string path =
      Script("Twice.qxs", Lines({"Sub Main", "Print 1", "Print 2", "End Sub"}));
  // Only the first run sets a breakpoint; it pauses before "Print 2".
  recorder_.onRunStarting = [&](const char*) { SetBreakpoint(path, 1, 3); };
  api().EngRunScript(h_, path.c_str(), "", 0);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.Has(3, qx::kRunStatePaused); }));
  api().EngControl(h_, qx::kControlContinue);
  api().EngWaitStopped(h_);
  // The second run gets no breakpoints from the editor and runs through.
  recorder_.onRunStarting = nullptr;
  // The hook is removed before this, and the notes are cleared, so the second run is checked on
  // its own.
  recorder_.notes.clear();
  RunToEnd(path);
  EXPECT_FALSE(recorder_.Has(3));
  // Both runs printed both lines into the same file, giving four lines.
  EXPECT_EQ(Printed(), " 1 \r\n 2 \r\n 1 \r\n 2 \r\n");
}

TEST_F(EngineRunTest, BreakpointInASourceThatDoesNotRunIsKeptInertly) {
  // Another script the editor has open: no module of the run.
  const std::string other =
      Script("Other.qxs", Lines({"' not part of the run", "Sub Main", "Print 0", "End Sub"}));
  // Own.qxs is the script that runs; Other.qxs only receives breakpoints.
  const std::string path = Script("Own.qxs", Lines({"Sub Main", "Print 1", "Print 2", "End Sub"}));
  std::vector<int> results;
  recorder_.onRunStarting = [&](const char*) {
    results.push_back(SetBreakpoint(other, 1, 3));
    results.push_back(SetBreakpoint(other, 2, 1));  // a comment line: never checked
    results.push_back(SetBreakpoint(path, 3, 3));
    results.push_back(SetBreakpoint(path, 4, 1));  // still refused: not a stop line
  };
  api().EngRunScript(h_, path.c_str(), "", 0);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.Has(3, qx::kRunStatePaused); }));
  EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 1}));
  qx::EngContext ctx = api().EngGetDebugContext(h_);
  qx::EngPosition position;
  ASSERT_EQ(api().EngDbgGetPosition(ctx, &position, 28), 0);
  EXPECT_EQ(position.moduleId, 1u);
  EXPECT_EQ(position.line, 3);
  // The inert slot reads as in use and names its source, so that it can be
  // found and cleared the way the editor clears a breakpoint.
  qx::EngBreakpointSlot slot{};
  ASSERT_EQ(api().EngDbgGetBreakpoint(ctx, 1, &slot, 6), 0);
  EXPECT_EQ(slot.line, 3);
  char name[qx::kEngModulePathBufferSize] = {};
  ASSERT_EQ(api().EngDbgModuleFile(ctx, slot.moduleId, name), 0);
  EXPECT_STREQ(name, "Other");
  uint32_t found = 0;
  EXPECT_EQ(api().EngDbgFindModule(ctx, "OTHER", &found), 0);
  EXPECT_EQ(found, slot.moduleId);
  // A last argument of 1 clears the slot, after which reading it fails.
  EXPECT_EQ(api().EngDebugCommand(h_, qx::kDebugWriteBreakpointSlot, 0, ctx, 1, &slot, 6, 1), 0);
  EXPECT_NE(api().EngDbgGetBreakpoint(ctx, 1, &slot, 6), 0);
  // Its module is no source of the run.
  EXPECT_EQ(api().EngModuleToPath(h_, "Other", name), 0);
  // The module is known to the debugger but is no source of the run, so no path is found for it.
  api().EngControl(h_, qx::kControlContinue);
  api().EngWaitStopped(h_);
  EXPECT_EQ(Printed(), " 1 \r\n 2 \r\n");
  EXPECT_EQ(recorder_.Count(3, qx::kRunStatePaused), 1u) << "the inert breakpoints never stop";
}

TEST_F(EngineRunTest, APauseDoesNotSplitAPrintLineKeptOpen) {
  const std::string path = Script(
      "Open.qxs", Lines({"Sub Main", "Print \"a\";", "Print \"b\",", "Print \"c\"", "End Sub"}));
  // A first run without breakpoints gives the reference output.
  RunToEnd(path);
  const std::string plain = Printed();
  // ';' keeps the line open after "a", and ',' pads "b" with 12 blanks before "c": 14 characters
  // ahead of "c".
  EXPECT_EQ(plain, "ab" + std::string(12, ' ') + "c\r\n");
  // Deleted because the print file accumulates, so the second run is compared on its own.
  DeleteFileA(print_.c_str());
  recorder_.onRunStarting = [&](const char*) {
    SetBreakpoint(path, 1, 3);
    SetBreakpoint(path, 2, 4);
  };
  api().EngRunScript(h_, path.c_str(), "", 0);
  for (int pause = 1; pause <= 2; ++pause) {
    ASSERT_TRUE(PumpUntil(
        [&] { return recorder_.Count(3, qx::kRunStatePaused) == static_cast<size_t>(pause); }));
    EXPECT_EQ(Printed(), "") << "nothing is written while the line is open";
    api().EngControl(h_, qx::kControlContinue);
  }
  api().EngWaitStopped(h_);
  // Pausing twice does not change the output of the unpaused run.
  EXPECT_EQ(Printed(), plain);
}

TEST_F(EngineRunTest, APauseInAnotherCallAsksForARebuildEvenWhenTheMarksAgree) {
  // Between the two calls of Probe come 65535 other calls: the call serials
  // of the two pauses agree in their low 16 bits, and so do the depths.
  const std::string path = Script("Serials.qxs", Lines({"Sub Probe",              // 1
                                                        "  Dim here As Integer",  // 2
                                                        "  here = 1",             // 3
                                                        "End Sub",                // 4
                                                        "Sub Other",              // 5
                                                        "End Sub",                // 6
                                                        "Sub Main",               // 7
                                                        "  Dim i As Long",        // 8
                                                        "  Probe",                // 9
                                                        "  For i = 1 To 65535",   // 10
                                                        "    Other",              // 11
                                                        "  Next i",               // 12
                                                        "  Probe",                // 13
                                                        "End Sub"}));
  // The breakpoint at "here = 1" is hit in both calls of Probe.
  recorder_.onRunStarting = [&](const char*) { SetBreakpoint(path, 1, 3); };
  api().EngRunScript(h_, path.c_str(), "", 0);
  qx::EngPosition first{}, second{};
  // The context is fetched once and used for both pauses.
  qx::EngContext ctx = api().EngGetDebugContext(h_);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.Count(3, qx::kRunStatePaused) == 1; }));
  ASSERT_EQ(api().EngDbgGetPosition(ctx, &first, 28), 0);
  api().EngControl(h_, qx::kControlContinue);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.Count(3, qx::kRunStatePaused) == 2; }));
  ASSERT_EQ(api().EngDbgGetPosition(ctx, &second, 28), 0);
  api().EngControl(h_, qx::kControlContinue);
  api().EngWaitStopped(h_);
  EXPECT_EQ(first.procedureMarkA, second.procedureMarkA);
  EXPECT_EQ(first.procedureMarkB, second.procedureMarkB) << "the fixture makes the marks agree";
  // Although both marks match, the second pause must ask for its variables to be read again.
  EXPECT_NE(second.rebuild, 0u) << "another call: the variables are read afresh";
}

TEST_F(EngineRunTest, VariableNamesLongerThanTheRecordStayDistinct) {
  // The names are 50 (Alpha), 49 (Beta) and 47 (Al) characters long, with 45 'n's in front of
  // each.
  const std::string stem(45, 'n');
  const std::string path = Script(
      "Names.qxs", Lines({"Sub Main", ("  Dim " + stem + "Alpha As Integer").c_str(),
                          ("  Dim " + stem + "Beta As Integer").c_str(),
                          ("  Dim " + stem + "Al As Integer").c_str(), "  Dim short As Integer",
                          ("  " + stem + "Alpha = 1").c_str(), ("  " + stem + "Beta = 2").c_str(),
                          ("  " + stem + "Al = 3").c_str(), "  short = 4", "End Sub"}));
  recorder_.onRunStarting = [&](const char*) { SetBreakpoint(path, 1, 9); };
  api().EngRunScript(h_, path.c_str(), "", 0);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.Has(3, qx::kRunStatePaused); }));
  qx::EngContext ctx = nullptr;
  ASSERT_EQ(api().EngGetPausedContext(h_, &ctx), 0);
  auto names = [&] {
    std::vector<std::string> out;
    qx::EngEnumeration list = nullptr;
    // If the enumeration cannot start, an empty list is returned and the comparisons below fail.
    if (api().EngDbgBeginVariables(ctx, 1, 0x01, 0, &list) != 0) return out;
    qx::EngVariableRecord record;
    while (api().EngDbgNextVariable(list, &record, 146) == 0) {
      // strnlen is bounded by the field, so a name that fills it without a zero still reads
      // correctly.
      out.push_back(std::string(record.name, strnlen(record.name, sizeof record.name)));
    }
    api().EngDbgEndVariables(list);
    return out;
  };
  std::vector<std::string> first = names();
  // A second fetch checks that the numbering of cut names is stable.
  const std::vector<std::string> again = names();
  api().EngControl(h_, qx::kControlContinue);
  api().EngWaitStopped(h_);
  EXPECT_EQ(first, again) << "every fetch gives the same names";
  // "...Alpha" cut to 47 characters would be "...Al", the name of another
  // variable that fits as it is: the cut one is numbered instead.
  std::sort(first.begin(), first.end());
  // Beta cut to 47 becomes stem + "Be", with no clash. Al fits as it is. Alpha cut would clash
  // with it, so it becomes stem + "~2"; the list is sorted for comparison.
  EXPECT_EQ(first, (std::vector<std::string>{stem + "Al", stem + "Be", stem + "~2", "short"}));
}

TEST_F(EngineRunTest, StepStartPausesAtOnceAndStopEndsTheRun) {
  const std::string path = Script("Steps.qxs", Lines({"Sub Main", "Print 1", "End Sub"}));
  // With 1 as the last argument the run pauses before its first line, with reason 0.
  api().EngRunScript(h_, path.c_str(), "", 1);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.Has(3, qx::kRunStatePaused); }));
  EXPECT_EQ(recorder_.notes.back().a, 0);
  ASSERT_EQ(api().EngControl(h_, qx::kControlStop), 0);
  api().EngWaitStopped(h_);
  // The end note can still be queued after the wait, so messages are handled until it arrives.
  PumpUntil([&] { return recorder_.Has(2); });
  EXPECT_EQ(recorder_.notes.back().code, 2);
  EXPECT_EQ(recorder_.notes.back().a, 0);  // a stop is no error
  // The stop came before "Print 1", so nothing was printed.
  EXPECT_EQ(Printed(), "");
  EXPECT_EQ(api().EngControl(h_, qx::kControlQueryState), qx::kRunStateIdle);
}

TEST_F(EngineRunTest, StopInsideAPauseNotificationDoesNotWaitForItself) {
  const std::string path = Script("Inside.qxs", Lines({"Sub Main", "Print 1", "End Sub"}));
  int waited = -1;
  // Stops from inside the pause notification. The worker is still waiting for this handler, so the
  // wait returns 0 instead of blocking; once the run has truly ended, it returns 1.
  recorder_.onStateChanged = [&](int32_t state) {
    if (state != qx::kRunStatePaused) return;
    api().EngControl(h_, qx::kControlStop);
    waited = api().EngWaitStopped(h_);  // the worker waits for this very handler
  };
  api().EngRunScript(h_, path.c_str(), "", 1);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.Has(2); }));
  EXPECT_EQ(waited, 0);
  EXPECT_EQ(api().EngWaitStopped(h_), 1);
  // A stop requested from within the pause ends the run without an error.
  EXPECT_EQ(recorder_.notes.back().a, 0);
  EXPECT_EQ(Printed(), "");
}

TEST_F(EngineRunTest, PauseRequestStopsARunningScript) {
  const std::string path =
      Script("Loop.qxs", Lines({"Sub Main", "Do", "Sleep 10", "Loop", "End Sub"}));
  api().EngRunScript(h_, path.c_str(), "", 0);
  ASSERT_TRUE(PumpUntil(
      [&] { return api().EngControl(h_, qx::kControlQueryState) == qx::kRunStateRunning; }));
  // Continue is refused while the run is not paused.
  EXPECT_NE(api().EngControl(h_, qx::kControlContinue), 0);  // not paused: refused
  ASSERT_EQ(api().EngControl(h_, qx::kControlPause), 0);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.Has(3, qx::kRunStatePaused); }));
  EXPECT_EQ(recorder_.notes.back().a, 0);
  qx::EngPosition position;
  ASSERT_EQ(api().EngDbgGetPosition(api().EngGetDebugContext(h_), &position, 28), 0);
  EXPECT_GE(position.line, 2);
  EXPECT_LE(position.line, 4);
  api().EngControl(h_, qx::kControlStop);
  api().EngWaitStopped(h_);
  EXPECT_EQ(api().EngControl(h_, qx::kControlQueryState), qx::kRunStateIdle);
}

TEST_F(EngineRunTest, DestroyingTheInstanceStopsAPausedRun) {
  const std::string path = Script("Gone.qxs", Lines({"Sub Main", "Print 1", "End Sub"}));
  api().EngRunScript(h_, path.c_str(), "", 1);
  ASSERT_TRUE(PumpUntil([&] { return recorder_.Has(3, qx::kRunStatePaused); }));
  // Destroying a paused instance returns 1 once its run has ended. h_ is then set to 0, as the
  // instance no longer exists.
  EXPECT_EQ(destroy_(h_), 1);  // returns once the run has ended
  h_ = 0;
  EXPECT_EQ(Printed(), "");
}

// ---------------------------------------------------------------------------
// Notifications the host causes
// ---------------------------------------------------------------------------

TEST_F(EngineRunTest, HostNotificationsReachTheEditorWithTheirAnswers) {
  using NotifyFn = int32_t(__cdecl*)(int32_t, int32_t, const char*);
  // Looks up the engine DLL's export by name. It takes the instance handle, a notification code
  // and an optional file name.
  NotifyFn notify = reinterpret_cast<NotifyFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("QX220EX.dll"), "QxEngineNotifyEditor")));
  ASSERT_NE(notify, nullptr);
  recorder_.closeAnswer = 0;
  // Code 5 returns the recorder's close answer, 0 and then 1; codes 6 and 7 return 0.
  EXPECT_EQ(notify(h_, 5, nullptr), 0);
  recorder_.closeAnswer = 1;
  EXPECT_EQ(notify(h_, 5, nullptr), 1);
  EXPECT_EQ(notify(h_, 6, nullptr), 0);
  EXPECT_EQ(notify(h_, 7, "C:\\scripts\\other.qxs"), 0);
  // A null file name reaches the editor as an empty text.
  EXPECT_EQ(notify(h_, 7, nullptr), 0);
  // Five notes: two from code 5, one from code 6 and two from code 7.
  ASSERT_EQ(recorder_.notes.size(), 5u);
  EXPECT_EQ(recorder_.notes[2].code, 6);
  EXPECT_EQ(recorder_.notes[3].code, 7);
  EXPECT_EQ(recorder_.notes[3].text, "C:\\scripts\\other.qxs");
  EXPECT_EQ(recorder_.notes[4].text, "");
  // Codes the host does not cause, an unknown handle, no editor attached.
  EXPECT_EQ(notify(h_, 3, nullptr), -1);
  EXPECT_EQ(notify(h_, 8, nullptr), -1);
  EXPECT_EQ(notify(h_ + 1000, 5, nullptr), -2);
  api().EngSetNotifyWindow(h_, nullptr);
  EXPECT_EQ(notify(h_, 5, nullptr), -2);
  EXPECT_EQ(recorder_.notes.size(), 5u);
}

}  // namespace
