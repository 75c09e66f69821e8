// The script document as a user meets it, through the editor linked into the
// test program with the stand-in engine and the real "ledit" control: open
// and save keep every byte of the text whatever its line breaks; a failed
// open (from every route) keeps the open script; reloading a changed file;
// Save As and the breakpoints; the compile after a save; passwords; the Help
// buttons of the file dialogs.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/storage/ScriptProperties.h"
#include "editor/app/Breakpoints.h"
#include "editor/app/QxeditApp.h"
#include "editor/app/QxeditDoc.h"
#include "editor/debug/EngineAbi.h"
#include "editor/ledit/Ledit.h"
#include "editor/storage/PasswordDialog.h"
#include "editor/storage/ScriptFile.h"
#include "engine/HostApi.h"
#include "fw/Ids.h"
#include "fw/Seams.h"
#include "fw/Strings.h"
#include "resources/editor_ids.h"
#include "tests/win32/WinTestUtil.h"

namespace {

constexpr int kViewId = 0xE900;

std::string Full(const std::string& path) {
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return std::string(full, n);
}

// The lines of the control, read through its messages.
std::vector<std::string> ViewLines(HWND view) {
  std::vector<std::string> lines;
  const LRESULT count = SendMessageA(view, EM_GETLINECOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char buffer[1024] = {};
    *reinterpret_cast<WORD*>(buffer) = sizeof buffer;
    LRESULT n =
        SendMessageA(view, LEM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    lines.emplace_back(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  }
  return lines;
}

// One "line" holding the whole block and no break of its own: the file gets
// exactly these bytes.
class RawBlock : public qx::ScriptTextSource {
 public:
  explicit RawBlock(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t LineCount() const override { return 1; }
  std::string LineText(size_t) const override { return bytes_; }
  const char* LineEnd(size_t) const override { return ""; }

 private:
  std::string bytes_;
};

// A script-format file whose text block is `block`, protected by `password`
// when it is not empty.
bool MakeScript(const std::string& path, const std::string& block,
                const std::string& password = std::string()) {
  qx::ScriptDocState state;
  qx::ResetSummaryInfo(&state.summaryInfo, "Tester", "Host");
  if (!password.empty()) qx::SetScriptPassword(&state.summaryInfo, password, [] { return 7u; });
  DeleteFileA(path.c_str());
  return qx::SaveScriptFile(path, false, &state, RawBlock(block), qx::SaveOptions()).ok();
}

// The text block of a script file as `qxs cat` prints it (its standard
// output goes to a file).
std::string QxsCat(const std::string& path) {
  std::string out = wintest::TempPath("qxs-cat");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE file =
      CreateFileA(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<no output file>";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = file;
  si.hStdError = file;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  std::string line = "\"" + wintest::ProgramDirectory() + "\\qxs.exe\" cat \"" + path + "\"";
  std::vector<char> mutableLine(line.begin(), line.end());
  mutableLine.push_back('\0');
  BOOL started = CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                nullptr, &si, &pi);
  CloseHandle(file);
  if (!started) return "<qxs did not start>";
  WaitForSingleObject(pi.hProcess, 20000);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  std::string bytes = wintest::ReadFile(out);
  DeleteFileA(out.c_str());
  return code == 0 ? bytes : "<qxs failed: " + bytes + ">";
}

class EditorDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::SetResourceInstance(GetModuleHandleA(nullptr));
    QxeditApp().SetInstance(GetModuleHandleA(nullptr));
    engine = LoadLibraryA("QX220EX.dll");
    ASSERT_NE(nullptr, engine);
    auto create = reinterpret_cast<qxeng::PfnQxEngineCreate>(
        reinterpret_cast<void*>(GetProcAddress(engine, qxeng::kQxEngineCreateName)));
    ASSERT_NE(nullptr, create);
    handle = create();
    notify = reinterpret_cast<qxeng::PfnQxEngineNotifyEditor>(
        reinterpret_cast<void*>(GetProcAddress(engine, qxeng::kQxEngineNotifyEditorName)));
    ASSERT_NE(nullptr, notify);
    auto profilePath = reinterpret_cast<qx::PfnEngGetProfilePath>(reinterpret_cast<void*>(
        GetProcAddress(engine, MAKEINTRESOURCEA(qx::kOrdEngGetProfilePath))));
    char path[260] = {};
    ASSERT_NE(0, profilePath(handle, path, sizeof path));
    profile = path;
    DeleteFileA(profile.c_str());
    // The save of a new file may ask for the summary: left as it is.
    fw::SetDialogHandler([](const fw::DialogCall&) -> INT_PTR { return IDCANCEL; });
    fw::SetMessageBoxHandler([this](const fw::MessageBoxCall& call) {
      messages.push_back(call.text);
      return answer ? answer(call) : IDOK;
    });
  }
  void TearDown() override {
    fw::SetDialogHandler(nullptr);
    fw::SetMessageBoxHandler(nullptr);
    fw::SetFileDialogHandler(nullptr);
    fw::SetHelpHandler(nullptr);
    for (const std::string& f : files) DeleteFileA(f.c_str());
    DeleteFileA(profile.c_str());
  }

  std::string Temp(const std::string& stem, const std::string& ext) {
    files.push_back(Full(wintest::TempPath(stem) + ext));
    return files.back();
  }

  // Runs the editor (on `script` when not empty); `drive` gets the main
  // window on a watcher thread. True when the window was seen.
  bool RunOn(const std::string& script, const std::function<void(HWND)>& drive) {
    bool seen = false;
    std::string line = "-!" + std::to_string(handle);
    if (!script.empty()) line += " -F\"" + script + "\"";
    wintest::RunWithMainWindow([&] { return RunEditor(line.c_str()); }, drive, &seen);
    return seen;
  }

  // Opens `path` through File > Open, its dialog answered with the path.
  static void OpenThroughDialog(HWND frame, const std::string& path) {
    fw::SetFileDialogHandler([path](fw::FileDialogCall& call) {
      call.path = path;
      return true;
    });
    SendMessageA(frame, WM_COMMAND, ID_FILE_OPEN, 0);
    fw::SetFileDialogHandler(nullptr);
  }

  HMODULE engine = nullptr;
  int32_t handle = 0;
  qxeng::PfnQxEngineNotifyEditor notify = nullptr;
  std::string profile;
  std::vector<std::string> files;
  std::vector<std::string> messages;
  std::function<int(const fw::MessageBoxCall&)> answer;
};

// ---- open and save keep the bytes ----

std::string Repeat(const std::string& unit, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += unit;
  return out;
}

struct Block {
  const char* name;
  std::string bytes;
  size_t lines;  // lines the control shows
};

const Block kBlocks[] = {
    {"CR LF after every line", "Sub Main\r\n\tA = 1\r\nEnd Sub\r\n", 3},
    {"CR LF, last line open", "Sub Main\r\n\tA = 1\r\nEnd Sub", 3},
    {"LF only", "Sub Main\n\tA = 1\nEnd Sub\n", 3},
    {"lone CR", "Sub Main\r\tA = 1\rEnd Sub\r", 3},
    {"mixed, last line open", "Sub Main\r\n\tA = 1\nB = 2\rEnd Sub", 4},
    {"empty lines at the end", "Sub Main\r\nEnd Sub\r\n\r\n\r\n", 4},
    {"empty", "", 1},
    {"one break", "\r\n", 1},
    // The text reaches the control in pieces of 4094 bytes: the CR of line
    // 455 is the last byte of the first piece, its LF the first of the next.
    {"a CR LF pair across a piece boundary", Repeat("abcdefg\r\n", 460), 460},
};

// Each block is opened through File > Open and saved twice in place, as a
// text-only file (compared raw) and as a script file (compared with `qxs
// cat`). Before, a final CR LF loaded as one line more and every save added
// another CR LF, and a lone CR joined its two lines.
TEST_F(EditorDocument, OpenThenSaveKeepsEveryByteWhateverTheLineBreaks) {
  struct Result {
    std::vector<std::string> lines;
    bool modifiedAfterOpen = true;
    std::string afterFirst, afterSecond;
  };
  std::vector<Result> text(std::size(kBlocks)), script(std::size(kBlocks));
  std::vector<std::string> textPaths, scriptPaths;
  for (const Block& b : kBlocks) {
    textPaths.push_back(Temp("bytes", ".txt"));
    scriptPaths.push_back(Temp("bytes", ".qxs"));
    ASSERT_TRUE(wintest::WriteFile(textPaths.back(), b.bytes));
    ASSERT_TRUE(MakeScript(scriptPaths.back(), b.bytes)) << b.name;
  }
  const bool seen = RunOn("", [&](HWND frame) {
    HWND view = GetDlgItem(frame, kViewId);
    for (size_t i = 0; i < std::size(kBlocks); ++i) {
      for (int form = 0; form < 2; ++form) {
        const std::string& path = form == 0 ? textPaths[i] : scriptPaths[i];
        Result& r = form == 0 ? text[i] : script[i];
        OpenThroughDialog(frame, path);
        r.lines = ViewLines(view);
        r.modifiedAfterOpen = QxeditApp().currentDocument->IsModified();
        SendMessageA(frame, WM_COMMAND, ID_FILE_SAVE, 0);
        r.afterFirst = form == 0 ? wintest::ReadFile(path) : QxsCat(path);
        SendMessageA(frame, WM_COMMAND, ID_FILE_SAVE, 0);
        r.afterSecond = form == 0 ? wintest::ReadFile(path) : QxsCat(path);
      }
    }
  });
  ASSERT_TRUE(seen);
  for (size_t i = 0; i < std::size(kBlocks); ++i) {
    const Block& b = kBlocks[i];
    for (const Result* r : {&text[i], &script[i]}) {
      const char* form = r == &text[i] ? "text file" : "script file";
      EXPECT_EQ(b.lines, r->lines.size()) << b.name << ", " << form;
      EXPECT_FALSE(r->modifiedAfterOpen) << b.name << ", " << form;
      EXPECT_EQ(b.bytes, r->afterFirst) << b.name << ", " << form << ": first save";
      EXPECT_EQ(b.bytes, r->afterSecond) << b.name << ", " << form << ": second save";
    }
  }
  // The lines themselves hold no break characters.
  EXPECT_EQ((std::vector<std::string>{"Sub Main", "\tA = 1", "End Sub"}), text[3].lines);
  EXPECT_EQ((std::vector<std::string>{"Sub Main", "\tA = 1", "B = 2", "End Sub"}), script[4].lines);
}

// An edited text keeps its kind of break: new lines of a LF file end with
// LF, and the last line ends as it did.
TEST_F(EditorDocument, AnEditedTextKeepsItsKindOfLineBreak) {
  struct Case {
    std::string bytes, expected;
  } cases[] = {
      {"a\nb\n", "new\na\nb\n"},
      {"a\rb", "new\ra\rb"},
      {"a\r\nb\r\n", "new\r\na\r\nb\r\n"},
  };
  std::vector<std::string> paths, saved;
  for (const Case& c : cases) {
    paths.push_back(Temp("edited", ".txt"));
    ASSERT_TRUE(wintest::WriteFile(paths.back(), c.bytes));
  }
  const bool seen = RunOn("", [&](HWND frame) {
    HWND view = GetDlgItem(frame, kViewId);
    for (const std::string& path : paths) {
      OpenThroughDialog(frame, path);
      LeditRange start{0, 0, 0, 0};
      SendMessageA(view, LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&start));
      SendMessageA(view, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("new\r\n"));
      SendMessageA(frame, WM_COMMAND, ID_FILE_SAVE, 0);
      saved.push_back(wintest::ReadFile(path));
    }
  });
  ASSERT_TRUE(seen);
  ASSERT_EQ(std::size(cases), saved.size());
  for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(cases[i].expected, saved[i]) << i;
}

// ---- a failed open keeps the open script ----

struct FailedOpen {
  const char* route;
  const char* message;  // part of the message shown; null: none
};

// The open script is edited (so modified) and the save question is answered
// No; then each route fails to open a file. The text, the modified flag and
// the path stay, and the user is told. Before, the editor was left with an
// empty Untitled document.
TEST_F(EditorDocument, AFailedOpenFromAnyRouteKeepsTheOpenScript) {
  const std::string script = Temp("mine", ".qxs");
  ASSERT_TRUE(MakeScript(script, "Sub Main\r\n' mine\r\nEnd Sub\r\n"));
  const std::string missing = Temp("missing", ".qxs");
  const std::string staleRecent = Temp("stale", ".qxs");
  const std::string fromHost = Temp("host", ".qxs");
  const std::string locked = Temp("locked", ".qxs");
  ASSERT_TRUE(MakeScript(locked, "Sub Main\r\nEnd Sub\r\n"));
  const std::string damaged = Temp("damaged", ".qxs");
  std::string header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  ASSERT_TRUE(wintest::WriteFile(damaged, header + std::string(1024, '\x5A')));
  const std::string foreign = Temp("foreign", ".qxs");
  {
    // A compound file that is not a script: no script section.
    qx::ScriptDocState state;
    state.summaryInfo.RemoveAllSections();
    ASSERT_TRUE(qx::SaveScriptFile(foreign, false, &state, RawBlock("x"), qx::SaveOptions()).ok());
  }
  const std::string protectedScript = Temp("protected", ".qxs");
  ASSERT_TRUE(MakeScript(protectedScript, "Sub Main\r\nEnd Sub\r\n", "Secret"));
  const std::string folder = Temp("folder", "");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));

  answer = [](const fw::MessageBoxCall& call) {
    UINT buttons = call.type & 0xF;
    return buttons == MB_YESNOCANCEL ? IDNO : buttons == MB_YESNO ? IDYES : IDOK;
  };
  const std::vector<std::string> typed = {"' typed", "Sub Main", "' mine", "End Sub"};
  const FailedOpen routes[] = {
      {"Open dialog, missing file", "Cannot find this file."},
      {"stale recent-file entry", "Cannot find this file."},
      {"host's open request (code 7)", "Cannot find this file."},
      // The engine's file test decides these messages: a folder is not
      // found, a locked file cannot be examined, a damaged one is not
      // recognised.
      {"a folder", "Cannot find this file."},
      {"a file opened by someone else", "Failed to open document."},
      {"a damaged compound file", "unrecognized format"},
      {"a compound file that is not a script", "unable to open this file"},
      {"wrong password", "Incorrect password."},
      {"cancelled password", nullptr},
      {"already open and modified, reloaded while locked", "Failed to open document."},
  };
  struct Seen {
    std::vector<std::string> lines;
    bool modified = false;
    std::string path;
    std::vector<std::string> messages;
  };
  std::vector<Seen> seenAfter;
  const bool seen = RunOn(script, [&](HWND frame) {
    HWND view = GetDlgItem(frame, kViewId);
    SendMessageA(view, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("' typed\r\n"));
    for (const FailedOpen& route : routes) {
      messages.clear();
      const std::string name = route.route;
      HANDLE lock = INVALID_HANDLE_VALUE;
      if (name == "a file opened by someone else") {
        lock = CreateFileA(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           0, nullptr);
        OpenThroughDialog(frame, locked);
      } else if (name == "Open dialog, missing file") {
        OpenThroughDialog(frame, missing);
      } else if (name == "stale recent-file entry") {
        QxeditApp().AddToRecentFileList(staleRecent);
        SendMessageA(frame, WM_COMMAND, ID_FILE_MRU_FILE1, 0);
      } else if (name == "host's open request (code 7)") {
        notify(handle, 7, fromHost.c_str());
      } else if (name == "a folder") {
        OpenThroughDialog(frame, folder);
      } else if (name == "a damaged compound file") {
        OpenThroughDialog(frame, damaged);
      } else if (name == "a compound file that is not a script") {
        OpenThroughDialog(frame, foreign);
      } else if (name == "wrong password" || name == "cancelled password") {
        const bool cancel = name == "cancelled password";
        fw::SetDialogHandler([cancel](const fw::DialogCall& call) -> INT_PTR {
          if (call.templateId != 5012) return IDCANCEL;
          SetDlgItemTextA(call.dialog, qx::kIdcPasswordEdit, "Wrong");
          return cancel ? IDCANCEL : IDOK;
        });
        OpenThroughDialog(frame, protectedScript);
        fw::SetDialogHandler([](const fw::DialogCall&) -> INT_PTR { return IDCANCEL; });
      } else {
        lock = CreateFileA(script.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           0, nullptr);
        OpenThroughDialog(frame, script);
      }
      if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
      CQxeditDoc* doc = QxeditApp().currentDocument;
      seenAfter.push_back(
          {ViewLines(view), doc && doc->IsModified(), doc ? doc->GetPathName() : "", messages});
    }
    QxeditApp().currentDocument->SetModifiedFlag(false);
  });
  ASSERT_TRUE(seen);
  ASSERT_EQ(std::size(routes), seenAfter.size());
  for (size_t i = 0; i < seenAfter.size(); ++i) {
    const FailedOpen& route = routes[i];
    const Seen& s = seenAfter[i];
    EXPECT_EQ(typed, s.lines) << route.route;
    EXPECT_TRUE(s.modified) << route.route;
    EXPECT_EQ(script, s.path) << route.route;
    ASSERT_FALSE(s.messages.empty()) << route.route;
    // The first question names the script's full path (1090 for the reload).
    if (i + 1 < seenAfter.size())
      EXPECT_EQ("Save changes to " + script + "?", s.messages[0]) << route.route;
    else
      EXPECT_NE(std::string::npos, s.messages[0].find("already open and has been modified"));
    if (route.message) {
      ASSERT_EQ(2u, s.messages.size()) << route.route;
      EXPECT_NE(std::string::npos, s.messages[1].find(route.message))
          << route.route << ": " << s.messages[1];
    } else {
      EXPECT_EQ(1u, s.messages.size()) << route.route;
    }
  }
  RemoveDirectoryA(folder.c_str());
}

// The same-file checks share one rule: full paths compared ignoring case. A
// modified script opened again under its name in other case is the open
// script (1090 is asked); No keeps it as it is. Before, 1090 compared
// exactly and was skipped for such a name.
TEST_F(EditorDocument, TheOpenScriptNamedInOtherCaseIsAlreadyOpen) {
  const std::string script = Temp("CaseName", ".qxs");
  ASSERT_TRUE(MakeScript(script, "Sub Main\r\nEnd Sub\r\n"));
  std::string other = script;
  for (char& c : other)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  ASSERT_NE(script, other);
  answer = [](const fw::MessageBoxCall& call) {
    return (call.type & 0xF) == MB_YESNO ? IDNO : IDCANCEL;
  };
  std::vector<std::string> lines;
  bool modified = false;
  const bool seen = RunOn(script, [&](HWND frame) {
    HWND view = GetDlgItem(frame, kViewId);
    SendMessageA(view, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("' typed\r\n"));
    messages.clear();
    OpenThroughDialog(frame, other);
    lines = ViewLines(view);
    modified = QxeditApp().currentDocument->IsModified();
    QxeditApp().currentDocument->SetModifiedFlag(false);
  });
  ASSERT_TRUE(seen);
  ASSERT_EQ(1u, messages.size());
  EXPECT_NE(std::string::npos, messages[0].find("already open and has been modified"))
      << messages[0];
  EXPECT_EQ((std::vector<std::string>{"' typed", "Sub Main", "End Sub"}), lines);
  EXPECT_TRUE(modified);
}

// ---- reload after another program changed the file ----

// Sets the file's last-write time 10 s past now, as another program's save.
void TouchLater(const std::string& path) {
  HANDLE f = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
  t.QuadPart += 100000000ull;
  FILETIME later{t.LowPart, t.HighPart};
  SetFileTime(f, nullptr, nullptr, &later);
  CloseHandle(f);
}

// The reload notice asks only while the script is unmodified and idle,
// checked when it is handled (it is posted at activation); a changed file
// that cannot be read leaves the current text.
TEST_F(EditorDocument, ReloadAsksOnlyForAnUnmodifiedScriptAndKeepsTheTextWhenTheFileIsLocked) {
  const std::string script = Temp("reload", ".qxs");
  ASSERT_TRUE(MakeScript(script, "Sub Main\r\n' first\r\nEnd Sub\r\n"));
  answer = [](const fw::MessageBoxCall& call) {
    UINT buttons = call.type & 0xF;
    return buttons == MB_YESNOCANCEL ? IDNO : buttons == MB_YESNO ? IDYES : IDOK;
  };
  const UINT qxedit = RegisterWindowMessageA(qx::kQxEditMessageName);
  std::vector<std::string> lockedMessages, modifiedMessages, reloadMessages;
  std::vector<std::string> linesAfterLocked, linesAfterReload;
  bool modifiedAfterLocked = true;
  const bool seen = RunOn(script, [&](HWND frame) {
    HWND view = GetDlgItem(frame, kViewId);
    // The start-up open has been made.
    SendMessageA(frame, WM_NULL, 0, 0);
    wintest::WaitFor([&] { return QxeditApp().currentDocument->GetPathName() == script; }, 5000);
    ASSERT_TRUE(MakeScript(script, "Sub Main\r\n' second\r\nEnd Sub\r\n"));
    TouchLater(script);
    // Changed and locked: asked, Yes, the file cannot be read.
    HANDLE lock = CreateFileA(script.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    messages.clear();
    SendMessageA(frame, qxedit, 9, 0);
    CloseHandle(lock);
    lockedMessages = messages;
    linesAfterLocked = ViewLines(view);
    modifiedAfterLocked = QxeditApp().currentDocument->IsModified();
    // Modified by the user before the notice is handled: not asked.
    SendMessageA(view, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("' typed\r\n"));
    messages.clear();
    SendMessageA(frame, qxedit, 9, 0);
    modifiedMessages = messages;
    SendMessageA(view, WM_UNDO, 0, 0);
    QxeditApp().currentDocument->SetModifiedFlag(false);
    // Readable again: asked, Yes, the new text.
    messages.clear();
    SendMessageA(frame, qxedit, 9, 0);
    reloadMessages = messages;
    linesAfterReload = ViewLines(view);
  });
  ASSERT_TRUE(seen);
  const std::string question =
      "The script file has been changed by another\napplication. Do you want to reload?";
  ASSERT_EQ(2u, lockedMessages.size());
  EXPECT_EQ(question, lockedMessages[0]);
  EXPECT_EQ("Failed to open document.", lockedMessages[1]);
  EXPECT_EQ((std::vector<std::string>{"Sub Main", "' first", "End Sub"}), linesAfterLocked);
  EXPECT_FALSE(modifiedAfterLocked);
  EXPECT_TRUE(modifiedMessages.empty()) << modifiedMessages[0];
  ASSERT_EQ(1u, reloadMessages.size());
  EXPECT_EQ(question, reloadMessages[0]);
  EXPECT_EQ((std::vector<std::string>{"Sub Main", "' second", "End Sub"}), linesAfterReload);
}

// ---- Save As, breakpoints and the compile after a save ----

// A cancelled Save As and one that cannot write keep the script's
// breakpoints, and the run then stops at them. Before, Save As dropped them
// before the dialog was shown.
TEST_F(EditorDocument, SaveAsCancelledOrFailedKeepsTheBreakpointsForTheNextRun) {
  const std::string script = Temp("keepbp", ".qxs");
  ASSERT_TRUE(MakeScript(script, "Sub Main\r\n\tA = 1\r\n\tB = 2\r\nEnd Sub\r\n"));
  const std::string unwritable = wintest::TempPath("no-such-folder") + "\\x.qxs";
  answer = [](const fw::MessageBoxCall& call) {
    return (call.type & 0xF) == MB_YESNO ? IDYES : IDOK;
  };
  std::vector<BreakpointRecord> afterCancel, afterFailure;
  bool paused = false, ended = false;
  std::vector<std::string> failureMessages;
  const bool seen = RunOn(script, [&](HWND frame) {
    HWND view = GetDlgItem(frame, kViewId);
    LeditRange at{2, 0, 2, 0};
    SendMessageA(view, LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&at));
    SendMessageA(frame, WM_COMMAND, ID_DEBUG_TOGGLEBREAKPOINT, 0);
    fw::SetFileDialogHandler([](fw::FileDialogCall&) { return false; });
    SendMessageA(frame, WM_COMMAND, ID_FILE_SAVE_AS, 0);
    afterCancel = BreakpointList::Instance().Records();
    fw::SetFileDialogHandler([&](fw::FileDialogCall& call) {
      call.path = unwritable;
      call.filterIndex = 1;
      return true;
    });
    messages.clear();
    SendMessageA(frame, WM_COMMAND, ID_FILE_SAVE_AS, 0);
    fw::SetFileDialogHandler(nullptr);
    failureMessages = messages;
    afterFailure = BreakpointList::Instance().Records();
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_START, 0);
    paused =
        wintest::WaitFor([&] { return SendMessageA(view, LEM_GETLINEMARK, 2, 0) == 2; }, 10000);
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_START, 0);
    ended = wintest::WaitFor([&] { return QxeditApp().runState == RunStateIdle; }, 10000);
  });
  ASSERT_TRUE(seen);
  ASSERT_EQ(1u, afterCancel.size());
  EXPECT_EQ(script, afterCancel[0].fileName);
  EXPECT_EQ(3u, afterCancel[0].line);
  EXPECT_FALSE(failureMessages.empty()) << "a failed save is reported";
  ASSERT_EQ(1u, afterFailure.size());
  EXPECT_EQ(script, afterFailure[0].fileName);
  EXPECT_TRUE(paused) << "the run stops at the kept breakpoint";
  EXPECT_TRUE(ended);
}

// The lines of the engine's call trace that name `entry`.
std::vector<std::string> TraceLines(const std::string& trace, const std::string& entry) {
  std::vector<std::string> out;
  const std::string all = wintest::ReadFile(trace);
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find("\r\n", start);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(start, end - start);
    if (line.compare(0, entry.size() + 1, entry + " ") == 0) out.push_back(line);
    start = end + 2;
  }
  return out;
}

// The compile after a save names the file just written: the first save of a
// new script and a Save As. Before, the first save compiled "" and Save As
// the old name.
TEST_F(EditorDocument, TheCompileAfterASaveUsesThePathJustSaved) {
  const std::string first = Temp("first", ".qxs");
  const std::string second = Temp("second", ".qxs");
  const std::string trace = Temp("trace", ".log");
  SetEnvironmentVariableA("QXENGINE_TRACE", trace.c_str());
  std::vector<std::string> proposed;
  const bool seen = RunOn("", [&](HWND frame) {
    HWND view = GetDlgItem(frame, kViewId);
    SendMessageA(view, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("Sub Main\r\nEnd Sub"));
    std::string target = first;
    fw::SetFileDialogHandler([&](fw::FileDialogCall& call) {
      proposed.push_back(call.path);
      call.path = target;
      call.filterIndex = 1;
      return true;
    });
    SendMessageA(frame, WM_COMMAND, ID_FILE_SAVE, 0);
    target = second;
    SendMessageA(frame, WM_COMMAND, ID_FILE_SAVE_AS, 0);
    fw::SetFileDialogHandler(nullptr);
  });
  SetEnvironmentVariableA("QXENGINE_TRACE", nullptr);
  ASSERT_TRUE(seen);
  ASSERT_EQ(2u, proposed.size());
  const std::vector<std::string> compiles = TraceLines(trace, "EngCompileFile");
  ASSERT_EQ(2u, compiles.size()) << wintest::ReadFile(trace);
  EXPECT_NE(std::string::npos, compiles[0].find("\"" + first + "\"")) << compiles[0];
  EXPECT_NE(std::string::npos, compiles[1].find("\"" + second + "\"")) << compiles[1];
}

// ---- passwords ----

// A password typed in another case opens the script, by the platform's case
// rule for the code page: the accented capital matches its small letter.
TEST_F(EditorDocument, PasswordsIgnoreCaseByTheCodePagesRule) {
  if (GetACP() != 1252) GTEST_SKIP() << "needs the Western code page, here " << GetACP();
  const std::string script = Temp("accent", ".qxs");
  ASSERT_TRUE(MakeScript(script, "Sub Main\r\n' caf\xE9\r\nEnd Sub\r\n", "Caf\xE9"));
  struct Try {
    const char* typed;
    bool opens;
  } tries[] = {{"CAFE", false}, {"CAF\xC9", true}};
  std::vector<size_t> messageCounts;
  std::vector<std::string> pathAfter;
  const bool seen = RunOn("", [&](HWND frame) {
    for (const Try& t : tries) {
      fw::SetDialogHandler([&t](const fw::DialogCall& call) -> INT_PTR {
        if (call.templateId != 5012) return IDCANCEL;
        SetDlgItemTextA(call.dialog, qx::kIdcPasswordEdit, t.typed);
        return IDOK;
      });
      messages.clear();
      OpenThroughDialog(frame, script);
      messageCounts.push_back(messages.size());
      pathAfter.push_back(QxeditApp().currentDocument->GetPathName());
    }
    fw::SetDialogHandler([](const fw::DialogCall&) -> INT_PTR { return IDCANCEL; });
  });
  ASSERT_TRUE(seen);
  ASSERT_EQ(2u, messageCounts.size());
  EXPECT_EQ(1u, messageCounts[0]) << "1044 for the wrong password";
  EXPECT_EQ("", pathAfter[0]);
  EXPECT_EQ(0u, messageCounts[1]);
  EXPECT_EQ(script, pathAfter[1]);
}

// ---- Help buttons of the file dialogs ----

// The real Open and Save As dialogs show a Help button that opens their
// topics.
TEST_F(EditorDocument, OpenAndSaveAsDialogsHaveHelpButtonsWithTheirTopics) {
  std::mutex lock;
  std::vector<std::string> keys;
  fw::SetHelpHandler([&](const fw::HelpCall& call) -> BOOL {
    std::lock_guard<std::mutex> hold(lock);
    if (call.command == HELP_PARTIALKEY || call.command == HELP_KEY)
      keys.push_back(reinterpret_cast<const char*>(call.data));
    return TRUE;
  });
  const std::string script = Temp("helpme", ".qxs");
  ASSERT_TRUE(MakeScript(script, "Sub Main\r\nEnd Sub\r\n"));
  bool found[2] = {false, false};
  bool helpVisible[2] = {false, false};
  const bool seen = RunOn(script, [&](HWND frame) {
    SendMessageA(frame, WM_NULL, 0, 0);
    const struct {
      UINT command;
      const char* title;
    } dialogs[] = {{ID_FILE_OPEN, "Open"}, {ID_FILE_SAVE_AS, "Save As"}};
    for (int i = 0; i < 2; ++i) {
      PostMessageA(frame, WM_COMMAND, dialogs[i].command, 0);
      HWND dialog = nullptr;
      wintest::WaitFor(
          [&] {
            dialog = FindWindowA("#32770", dialogs[i].title);
            return dialog != nullptr && IsWindowVisible(dialog);
          },
          10000);
      found[i] = dialog != nullptr;
      if (!dialog) continue;
      HWND help = GetDlgItem(dialog, 0x040E);  // pshHelp
      helpVisible[i] = help && IsWindowVisible(help);
      if (help)
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(0x040E, BN_CLICKED),
                     reinterpret_cast<LPARAM>(help));
      wintest::WaitFor(
          [&] {
            std::lock_guard<std::mutex> hold(lock);
            return keys.size() > static_cast<size_t>(i);
          },
          3000);
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      wintest::WaitFor([&] { return !IsWindow(dialog); }, 5000);
    }
  });
  ASSERT_TRUE(seen);
  EXPECT_TRUE(found[0]);
  EXPECT_TRUE(found[1]);
  EXPECT_TRUE(helpVisible[0]);
  EXPECT_TRUE(helpVisible[1]);
  std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ((std::vector<std::string>{"Open Dialog Box (Editor)", "Save As Dialog Box (Editor)"}),
            keys);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
