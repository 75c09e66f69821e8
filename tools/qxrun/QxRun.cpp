/*
 * Implements the qxrun command so that it can run in-process. Main parses the options, reads the
 * script through ReadScript, and then either hands the text to Check or compiles it once and runs
 * Sub Main (or each Sub Test procedure) through RunOnce. FileLoader resolves include files. Each
 * run gets a ConsoleHost, which writes Print and MsgBox text to the output stream and answers
 * message boxes with their default button. It also gets a Watchdog, which asks the interpreter to
 * stop after --timeout. Check compiles again after each error with the offending line blanked, so
 * that later errors come to light.
 */
#include "tools/qxrun/QxRun.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "core/interp/Compiler.h"
#include "core/interp/Interpreter.h"

#ifdef _WIN32
#include "engine/ScriptSource.h"
#endif

namespace qxrun {

namespace in = qx::interp;

namespace {

const char kUsage[] =
    "usage: qxrun [--check] [--test] [--require-dim] [--require-decl] [--timeout SECONDS]\n"
    "             [--include-path DIR]... SCRIPT [ARGS...]\n";

// Most errors --check reports for one script.
constexpr int kMaxCheckErrors = 100;

// The parsed command line. The defaults hold when an option is absent: no mode flag, no timeout
// and no include folders.
struct Options {
  bool check = false;
  bool test = false;
  bool requireDim = false;
  bool requireDecl = false;
  double timeout = 0;  // seconds; 0: none
  std::vector<std::string> includePaths;
  std::string script;
  std::string command;  // the script arguments, as Command$ returns them
};

// Accepts only a whole decimal number in (0, 1e6]. For example, "0.3" gives 0.3, while "soon"
// fails because strtod stops at 's', and "-1" and NaN fail the !(v > 0) test.
bool ParseSeconds(const std::string& s, double* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (*end != '\0' || !(v > 0) || v > 1e6) return false;
  *out = v;
  return true;
}

// Joins the script arguments with blanks; an argument holding a blank is quoted.
std::string JoinArguments(const std::vector<std::string>& args, size_t from) {
  std::string out;
  for (size_t k = from; k < args.size(); ++k) {
    if (k > from) out += ' ';
    // Empty arguments are quoted too, so that they are not lost. For example, {"one", "two words"}
    // gives: one "two words".
    if (args[k].find_first_of(" \t") != std::string::npos || args[k].empty())
      out += '"' + args[k] + '"';
    else
      out += args[k];
  }
  return out;
}

// Returns an empty string when the command line is good, else what is wrong with it.
std::string ParseOptions(const std::vector<std::string>& args, Options* o) {
  // Options are read only up to the first argument that does not start with "--". That argument is
  // the script, and everything after it goes to the script, even if it looks like an option. A
  // single-dash argument such as "-x" is therefore taken as a script name. "--" ends the options
  // explicitly.
  size_t k = 0;
  for (; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (a.size() < 2 || a[0] != '-' || a[1] != '-') break;
    if (a == "--") {
      ++k;
      break;
    }
    if (a == "--check") {
      o->check = true;
    } else if (a == "--test") {
      o->test = true;
    } else if (a == "--require-dim") {
      o->requireDim = true;
    } else if (a == "--require-decl") {
      o->requireDecl = true;
    } else if (a == "--timeout" || a == "--include-path") {
      if (k + 1 >= args.size()) return a + " needs a value";
      // The value is taken even if it starts with "--". The only check is that it exists.
      const std::string& v = args[++k];
      if (a == "--timeout") {
        if (!ParseSeconds(v, &o->timeout)) return "--timeout needs a number of seconds above 0";
      } else {
        if (v.empty()) return "--include-path needs a folder";
        o->includePaths.push_back(v);
      }
    } else {
      return "unknown option " + a;
    }
  }
  // This check comes after the loop, so a bad option such as a bare "--timeout" is reported before
  // a missing script.
  if (k >= args.size()) return "no script named";
  if (o->check && o->test) return "--check and --test exclude each other";
  o->script = args[k];
  o->command = JoinArguments(args, k + 1);
  return "";
}

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// Keeps the trailing separator ("a/b.bas" gives "a/"), so Join can append the name directly. A
// bare name gives an empty folder, and the lookup then uses the working directory.
std::string FolderOf(const std::string& path) {
  size_t p = path.find_last_of("/\\");
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

bool IsAbsolute(const std::string& p) {
  // A leading slash or backslash, or a drive form such as "C:".
  return (!p.empty() && IsSeparator(p[0])) || (p.size() > 1 && p[1] == ':');
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty() || IsSeparator(folder.back())) return folder + name;
  return folder + "/" + name;
}

// Replaces the text of line `line` (from 1) and of the lines that continue it with
// nothing, keeping every line end, so that the lines after it keep their numbers.
void BlankLine(std::string* text, int line) {
  std::string& t = *text;
  size_t pos = 0;
  // Walks to the start of the wanted line, counting CRLF, CR or LF as one line end. A line past
  // the end of the text leaves the text unchanged.
  for (int n = 1; n < line && pos < t.size(); ++n) {
    size_t e = t.find_first_of("\r\n", pos);
    if (e == std::string::npos) return;
    pos = e + (t[e] == '\r' && e + 1 < t.size() && t[e + 1] == '\n' ? 2 : 1);
  }
  for (;;) {
    size_t e = t.find_first_of("\r\n", pos);
    if (e == std::string::npos) e = t.size();
    std::string body = t.substr(pos, e - pos);
    size_t last = body.find_last_not_of(" \t");
    bool continued = last != std::string::npos && last > 0 && body[last] == '_' &&
                     (body[last - 1] == ' ' || body[last - 1] == '\t');
    t.erase(pos, e - pos);
    // After the erase, pos sits on the line end. A continuation on a final line with no line end
    // stops here.
    if (!continued || pos >= t.size()) return;
    pos += (t[pos] == '\r' && pos + 1 < t.size() && t[pos + 1] == '\n') ? 2 : 1;
  }
}

// Include files: a name is looked for beside the including file, then in each
// --include-path folder. Lines that --check already reported are blanked.
class FileLoader : public in::IncludeLoader {
 public:
  FileLoader(const std::vector<std::string>& folders,
             const std::map<std::string, std::set<int>>* blanked)
      : folders_(folders), blanked_(blanked) {}

  bool Load(const std::string& name, const std::string& fromFile, std::string* text,
            std::string* resolvedFile) override {
    // Candidates in search order: an absolute name alone, otherwise the including file's folder
    // first and then each --include-path folder. The first file that reads wins, and its read
    // problem is discarded.
    std::vector<std::string> candidates;
    if (IsAbsolute(name)) {
      candidates.push_back(name);
    } else {
      candidates.push_back(Join(FolderOf(fromFile), name));
      for (const std::string& f : folders_) candidates.push_back(Join(f, name));
    }
    for (const std::string& c : candidates) {
      std::string problem;
      if (!ReadScript(c, text, &problem)) continue;
      *resolvedFile = c;
      if (blanked_) {
        // The lookup uses the candidate path string exactly. Lines are blanked only when a
        // diagnostic's file name matches that string.
        auto it = blanked_->find(c);
        if (it != blanked_->end())
          for (int line : it->second) BlankLine(text, line);
      }
      return true;
    }
    return false;
  }

 private:
  std::vector<std::string> folders_;
  const std::map<std::string, std::set<int>>* blanked_;
};

// The button a message box would have had the focus: what a run without anyone to press
// a button gets back.
int DefaultButton(int buttons) {
  static const int kButtons[6][3] = {{1, 1, 1}, {1, 2, 2}, {3, 4, 5},
                                     {6, 7, 2}, {6, 7, 7}, {4, 2, 2}};
  // The low 4 bits pick a row of kButtons and bits 8 to 11 pick a column. Out-of-range values fall
  // back to 0. For example, buttons 4 gives row 4, column 0, which is 6: the Yes the tests expect.
  int set = buttons & 0xF;
  if (set > 5) set = 0;
  int which = (buttons >> 8) & 0xF;
  if (which > 2) which = 0;
  return kButtons[set][which];
}

class ConsoleHost : public in::Host {
 public:
  explicit ConsoleHost(std::ostream& out) : out_(out) {}
  void Print(const std::string& line) override { out_ << line << '\n'; }
  // The title argument is ignored, and only the prompt is echoed.
  int ShowMessage(const std::string& prompt, int buttons, const std::string&) override {
    out_ << "MsgBox: " << prompt << '\n';
    return DefaultButton(buttons);
  }
  void Sleep(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

 private:
  std::ostream& out_;
};

// Asks a run to stop when it takes longer than the --timeout.
class Watchdog {
 public:
  Watchdog(in::Interpreter& run, double seconds) {
    // With no timeout no thread is started. The destructor's joinable check covers that case.
    if (seconds <= 0) return;
    thread_ = std::thread([this, &run, seconds] {
      std::unique_lock<std::mutex> lock(mutex_);
      auto limit = std::chrono::duration<double>(seconds);
      // wait_for with a predicate returns false only when the limit passes with done_ still unset.
      // Only then is the run asked to stop.
      if (!wake_.wait_for(lock, limit, [this] { return done_; })) {
        run.RequestStop();
      }
    });
  }
  // Setting done_ under the lock and then notifying wakes the waiting thread early. The join
  // ensures the thread no longer touches `run` once the destructor returns.
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

std::string Located(const in::Diagnostic& d, const std::string& script) {
  // An empty file name is taken as the main script.
  std::string file = d.fileName.empty() ? script : d.fileName;
  return file + ":" + std::to_string(d.line);
}

std::string ErrorLine(const in::Diagnostic& d, const std::string& script) {
  return Located(d, script) + ": error " + std::to_string(d.number) + ": " + d.description;
}

std::string Seconds(double s) {
  std::ostringstream o;
  o << s;
  return o.str();
}

// One run of `entry` (empty: Sub Main). Returns "" when it ended well, else the error line.
std::string RunOnce(const std::shared_ptr<const in::Program>& program, const Options& o,
                    const std::string& entry, std::ostream& out) {
  ConsoleHost host(out);
  in::Interpreter run(program, &host);
  in::RunOptions ro;
  ro.command = o.command;
  ro.entry = entry;
  in::RunResult r;
  {
    // The scope ends the watchdog, joining its thread, before `r` is examined and before `run` is
    // destroyed.
    Watchdog watchdog(run, o.timeout);  // the only one that stops a run here
    r = run.Run(ro);
  }
  out.flush();
  if (r.status == in::RunResult::Failed) return ErrorLine(r.error, o.script);
  // Stopped is reported as a timeout because the watchdog is the only caller of RequestStop here.
  if (r.status == in::RunResult::Stopped)
    return Located(r.error, o.script) + ": error: stopped after " + Seconds(o.timeout) +
           " seconds (--timeout)";
  return "";
}

// --check: compiles again after each error with the line of the error blanked, to report
// every error it can (a misplaced block ends the search: what follows it means little).
int Check(const std::string& text, const Options& o, const in::CompileOptions& copt,
          std::ostream& err) {
  std::map<std::string, std::set<int>> blanked;
  std::string mainText = text;
  int errors = 0;
  while (errors < kMaxCheckErrors) {
    // A new loader is made on each pass, sharing the `blanked` map. This way, include files are
    // read again with every line recorded so far blanked.
    FileLoader loader(o.includePaths, &blanked);
    in::CompileResult c = in::Compile(mainText, o.script, copt, &loader);
    if (c.ok()) break;
    const in::Diagnostic& d = c.error;
    err << ErrorLine(d, o.script) << '\n';
    ++errors;
    std::string file = d.fileName.empty() ? o.script : d.fileName;
    // The search stops at an error that has no line to blank, at a misplaced block or a too-large
    // source, or when a line that was already blanked is reported again. That last case also
    // prevents an endless loop.
    if (d.line <= 0 || d.number == in::kErrBlock || d.number == in::kErrTooLarge ||
        !blanked[file].insert(d.line).second)
      break;
    // Only the main text is blanked here. Lines in include files are blanked by the loader through
    // `blanked`.
    if (d.moduleId == 1) BlankLine(&mainText, d.line);
  }
  return errors ? kExitErrors : kExitOk;
}

int Tests(const std::shared_ptr<const in::Program>& program, const Options& o, std::ostream& out,
          std::ostream& err) {
  std::vector<std::string> names;
  // Only procedures of module 0 are considered, in the module's own order. These are Subs whose
  // names start with "test" in any letter case.
  for (int index : program->modules[0].procedures) {
    const in::Procedure& p = program->procedures[static_cast<size_t>(index)];
    if (p.isFunction || p.name.size() < 4) continue;
    std::string head = p.name.substr(0, 4);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (head == "test") names.push_back(p.name);
  }
  if (names.empty()) {
    err << o.script << ": error: no Sub Test... procedures to run\n";
    return kExitErrors;
  }
  int passed = 0, failed = 0;
  for (const std::string& name : names) {
    // Each test gets a new Interpreter over the same compiled program, so state does not carry
    // over between tests. The results go to `out`, not `err`.
    std::string problem = RunOnce(program, o, name, out);
    if (problem.empty()) {
      out << "ok " << name << '\n';
      ++passed;
    } else {
      out << "FAIL " << name << ": " << problem << '\n';
      ++failed;
    }
  }
  out << passed << " passed, " << failed << " failed\n";
  out.flush();
  return failed ? kExitErrors : kExitOk;
}

}  // namespace

bool ReadScript(const std::string& path, std::string* text, std::string* problem) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    *problem = "cannot open the file";
    return false;
  }
  // The first 8 bytes are compared with kCompound to tell a script-format file from plain text.
  char head[8] = {};
  f.read(head, sizeof head);
  static const unsigned char kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (f.gcount() == 8 && std::equal(head, head + 8, reinterpret_cast<const char*>(kCompound))) {
#ifdef _WIN32
    switch (qxeng::ReadScriptSource(path, text)) {
      case qxeng::SourceStatus::kOk:
        return true;
      case qxeng::SourceStatus::kTooLarge:
        *problem = "the script is larger than 4 MB";
        return false;
      default:
        *problem = "cannot read the script file";
        return false;
    }
#else
    *problem = "script-format files are read by the Windows build of qxrun only";
    return false;
#endif
  }
  // A file shorter than 8 bytes leaves the stream in a failed state. Without clear(), the seek and
  // read below would fail.
  f.clear();
  f.seekg(0, std::ios::end);
  std::streamoff size = f.tellg();
  if (size < 0) {
    *problem = "cannot read the file";
    return false;
  }
  // Files over in::kMaxSourceBytes are refused before anything is allocated.
  if (static_cast<uint64_t>(size) > in::kMaxSourceBytes) {
    *problem = "the script is larger than 4 MB";
    return false;
  }
  text->assign(static_cast<size_t>(size), '\0');
  f.seekg(0);
  f.read(&(*text)[0], size);
  if (f.gcount() != size) {
    *problem = "cannot read the file";
    return false;
  }
  return true;
}

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  // --help and -h are honoured only as the first argument.
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return kExitOk;
  }
  std::string bad = ParseOptions(args, &o);
  if (!bad.empty()) {
    err << "qxrun: " << bad << '\n' << kUsage;
    return kExitUsage;
  }
  std::string text, problem;
  if (!ReadScript(o.script, &text, &problem)) {
    err << "qxrun: " << o.script << ": " << problem << '\n';
    // An unreadable script counts as a usage error (exit 2), not as a script error.
    return kExitUsage;
  }
  in::CompileOptions copt;
  copt.requireDim = o.requireDim;
  copt.requireSubDecl = o.requireDecl;
  // --check compiles through its own loop and never runs the script.
  if (o.check) return Check(text, o, copt, err);
  // A null map means nothing is blanked in a normal compile.
  FileLoader loader(o.includePaths, nullptr);
  in::CompileResult c = in::Compile(text, o.script, copt, &loader);
  if (!c.ok()) {
    err << ErrorLine(c.error, o.script) << '\n';
    return kExitErrors;
  }
  if (o.test) return Tests(c.program, o, out, err);
  std::string problemLine = RunOnce(c.program, o, "", out);
  if (problemLine.empty()) return kExitOk;
  err << problemLine << '\n';
  return kExitErrors;
}

}  // namespace qxrun
