// qxs: reads, writes and inspects script files from the command line.
//
//   qxs cat FILE [--password P]      the stored text block, byte for byte
//   qxs info FILE [--password P]     the form and every property, one per line
//   qxs pack TEXTFILE OUTFILE [--author A] [--title T] [--comments C]
//            [--password P] [--app NAME]
//
// Exit status: 0 done, 1 the file could not be read or written (the editor's
// message for the case is printed), 2 bad arguments.
#include <fcntl.h>
#include <io.h>
#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/storage/ScriptProperties.h"
#include "editor/storage/ScriptFile.h"

namespace {

const char kUsage[] =
    "usage: qxs cat FILE [--password P]\n"
    "       qxs info FILE [--password P]\n"
    "       qxs pack TEXTFILE OUTFILE [--author A] [--title T] [--comments C]\n"
    "                [--password P] [--app NAME]\n";

int BadArguments(const char* why) {
  std::fprintf(stderr, "qxs: %s\n%s", why, kUsage);
  return 2;
}

struct Arguments {
  std::vector<std::string> positional;
  bool hasPassword = false;
  std::string password, author, title, comments, app = "qxs";
};

// Options may stand anywhere after the command; each takes one value.
bool ParseArguments(int argc, char** argv, bool packOptions, Arguments* out, std::string* error) {
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      if (i + 1 >= argc) {
        *error = "option " + a + " needs a value";
        return false;
      }
      std::string v = argv[++i];
      if (a == "--password") {
        out->hasPassword = true;
        out->password = v;
      } else if (packOptions && a == "--author") {
        out->author = v;
      } else if (packOptions && a == "--title") {
        out->title = v;
      } else if (packOptions && a == "--comments") {
        out->comments = v;
      } else if (packOptions && a == "--app") {
        out->app = v;
      } else {
        *error = "unknown option " + a;
        return false;
      }
    } else {
      out->positional.push_back(a);
    }
  }
  return true;
}

int Report(const qx::StorageResult& result, const std::string& path) {
  if (result.status == qx::StorageResult::Status::Failed)
    std::fprintf(stderr, "%s\n", qx::FormatStorageMessage(result.message, path).c_str());
  return 1;
}

class StdoutSink : public qx::ScriptTextSink {
 public:
  void ClearText() override {}
  bool AppendText(const char* data, size_t size) override {
    return std::fwrite(data, 1, size, stdout) == size;
  }
};

class CountingSink : public qx::ScriptTextSink {
 public:
  void ClearText() override { bytes = 0; }
  bool AppendText(const char*, size_t size) override {
    bytes += size;
    return true;
  }
  unsigned long long bytes = 0;
};

qx::OpenOptions ReaderOptions(const Arguments& args) {
  qx::OpenOptions options;
  bool has = args.hasPassword;
  std::string password = args.password;
  // Without --password the check is made against an empty answer, so a
  // protected file is refused with the incorrect-password message.
  options.askPassword = [has, password](const std::string&, std::string* typed) {
    *typed = has ? password : std::string();
    return true;
  };
  return options;
}

int Cat(const Arguments& args) {
  if (args.positional.size() != 1) return BadArguments("cat takes one file");
  _setmode(_fileno(stdout), _O_BINARY);
  qx::ScriptDocState state;
  StdoutSink sink;
  qx::StorageResult r = qx::OpenScriptFile(args.positional[0], &state, &sink, ReaderOptions(args));
  std::fflush(stdout);
  return r.ok() ? 0 : Report(r, args.positional[0]);
}

int Info(const Arguments& args) {
  if (args.positional.size() != 1) return BadArguments("info takes one file");
  qx::ScriptDocState state;
  CountingSink sink;
  qx::StorageResult r = qx::OpenScriptFile(args.positional[0], &state, &sink, ReaderOptions(args));
  if (!r.ok()) return Report(r, args.positional[0]);
  if (!state.isStorageFile) {
    std::printf("text\n");
    return 0;
  }
  std::printf("script %s\n", state.formatVersion == 0x100 ? "1.00" : "2.00");
  for (const qx::PropertySection& sec : state.summaryInfo.sections()) {
    const char* name = sec.formatId() == qx::kFmtidSummaryInformation ? "summary"
                       : sec.formatId() == qx::kFmtidScriptInfo       ? "script"
                                                                      : nullptr;
    std::string other = name ? std::string(name) : sec.formatId().ToString();
    for (const qx::PropertyEntry& e : sec.entries()) {
      std::string value = qx::FormatPropertyValue(e);
      if (sec.formatId() == qx::kFmtidScriptInfo && e.id() == qx::kPidScriptPassword &&
          e.DataSize() > 0 && e.Data()[0] != '\0')
        value = "(protected)";
      std::printf("%s %lu %lu %s\n", other.c_str(), static_cast<unsigned long>(e.id()),
                  static_cast<unsigned long>(e.type()), value.c_str());
    }
  }
  return 0;
}

// The lines of a text file: split at CR LF; a final CR LF ends the last line
// rather than starting an empty one, so packing then reading gives the bytes
// back for a file that ends with CR LF.
class FileLines : public qx::ScriptTextSource {
 public:
  explicit FileLines(const std::string& bytes) {
    size_t start = 0;
    while (start < bytes.size()) {
      size_t end = bytes.find("\r\n", start);
      if (end == std::string::npos) {
        lines_.push_back(bytes.substr(start));
        break;
      }
      lines_.push_back(bytes.substr(start, end - start));
      start = end + 2;
    }
  }
  size_t LineCount() const override { return lines_.size(); }
  std::string LineText(size_t line) const override { return lines_[line]; }

 private:
  std::vector<std::string> lines_;
};

bool ReadWholeFile(const std::string& path, std::string* out, DWORD* error) {
  HANDLE f =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    return false;
  }
  char buffer[65536];
  DWORD got = 0;
  out->clear();
  while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) out->append(buffer, got);
  *error = GetLastError();
  CloseHandle(f);
  return true;
}

int Pack(const Arguments& args) {
  if (args.positional.size() != 2) return BadArguments("pack takes a text file and an output file");
  const std::string& in = args.positional[0];
  const std::string& out = args.positional[1];
  std::string bytes;
  DWORD error = 0;
  if (!ReadWholeFile(in, &bytes, &error)) {
    qx::StorageMessage m =
        (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            ? qx::StorageMessage::FileNotFound
            : qx::MessageForStatus(error == ERROR_SHARING_VIOLATION ? STG_E_SHAREVIOLATION : E_FAIL,
                                   false);
    std::fprintf(stderr, "%s\n", qx::FormatStorageMessage(m, in).c_str());
    return 1;
  }
  // A new document: the defaults, then what the Summary Info dialog and the
  // Save Options dialog would have stored.
  qx::ScriptDocState state;
  qx::ResetSummaryInfo(&state.summaryInfo, args.author, args.app);
  state.summaryInfo.setOriginatingSystem(qx::OriginatingSystemWord(LOWORD(GetVersion())));
  qx::PropertySection* si = state.summaryInfo.FindSection(qx::kFmtidSummaryInformation);
  si->SetValue(qx::kPidsiTitle, qx::EncodeLpstr(args.title));
  si->SetValue(qx::kPidsiComments, qx::EncodeLpstr(args.comments));
  if (args.hasPassword) {
    if (args.password.size() > qx::kMaxPasswordLength)
      return BadArguments("a password has at most 10 characters");
    std::srand(static_cast<unsigned>(std::time(nullptr)) ^ GetCurrentProcessId());
    qx::SetScriptPassword(&state.summaryInfo, args.password,
                          [] { return static_cast<unsigned>(std::rand()); });
  }
  qx::SaveOptions options;
  options.defaultAuthor = args.author;
  options.appName = args.app;
  FileLines lines(bytes);
  qx::StorageResult r = qx::SaveScriptFile(out, false, &state, lines, options);
  return r.ok() ? 0 : Report(r, out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return BadArguments("no command");
  std::string command = argv[1];
  if (command != "cat" && command != "info" && command != "pack")
    return BadArguments("unknown command");
  Arguments args;
  std::string error;
  if (!ParseArguments(argc, argv, command == "pack", &args, &error))
    return BadArguments(error.c_str());
  if (FAILED(CoInitialize(nullptr))) {
    std::fprintf(stderr, "qxs: OLE could not be started\n");
    return 1;
  }
  int status = command == "cat" ? Cat(args) : command == "info" ? Info(args) : Pack(args);
  CoUninitialize();
  return status;
}
