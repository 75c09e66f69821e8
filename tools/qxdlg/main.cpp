// qxdlg [--base X,Y] [--keep-going] [FILE]
// Reads dialog definition text (FILE or standard input) as the dialog editor's Paste
// reads it onto an empty surface and writes what the dialog editor's Copy writes:
// the whole block when the text held a "Begin Dialog" block, otherwise the
// statements of the controls read. Errors go to standard error as "line N: message".
// Exit status: 0 no error reported, 1 errors, 2 bad arguments or unreadable input.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "core/dialog/Reader.h"
#include "core/dialog/Writer.h"

namespace {

const char kUsage[] = "usage: qxdlg [--base X,Y] [--keep-going] [FILE]\n";

class CliHost : public qx::dlg::DialogReadHost {
 public:
  explicit CliHost(bool keepGoing) : keepGoing_(keepGoing) {}
  bool AskContinue(const qx::dlg::ReaderMessage& m) override {
    Print(m);
    return keepGoing_;
  }
  void ShowError(const qx::dlg::ReaderMessage& m) override { Print(m); }

 private:
  static void Print(const qx::dlg::ReaderMessage& m) {
    std::fprintf(stderr, "line %d: %s\n", m.line, m.text.c_str());
  }
  bool keepGoing_;
};

// "X,Y" with two positive decimal integers of at most 4 digits.
bool ParseBase(const char* s, qx::dlg::DialogUnits& units) {
  int values[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    int digits = 0;
    long v = 0;
    while (*s >= '0' && *s <= '9') {
      if (++digits > 4) return false;
      v = v * 10 + (*s++ - '0');
    }
    if (digits == 0 || v <= 0) return false;
    values[k] = static_cast<int>(v);
    if (k == 0) {
      if (*s++ != ',') return false;
    }
  }
  if (*s != '\0') return false;
  units.baseX = values[0];
  units.baseY = values[1];
  return true;
}

bool ReadAll(std::FILE* f, std::string& out) {
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  return !std::ferror(f);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  qx::dlg::DialogUnits units;  // 6, 13
  bool keepGoing = false;
  const char* file = nullptr;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (options && std::strcmp(a, "--") == 0) {
      options = false;
    } else if (options && std::strcmp(a, "--keep-going") == 0) {
      keepGoing = true;
    } else if (options && std::strcmp(a, "--base") == 0) {
      if (i + 1 >= argc || !ParseBase(argv[++i], units)) {
        std::fputs("qxdlg: --base needs X,Y with two positive integers\n", stderr);
        std::fputs(kUsage, stderr);
        return 2;
      }
    } else if (options && std::strncmp(a, "--base=", 7) == 0) {
      if (!ParseBase(a + 7, units)) {
        std::fputs("qxdlg: --base needs X,Y with two positive integers\n", stderr);
        std::fputs(kUsage, stderr);
        return 2;
      }
    } else if (options && a[0] == '-' && a[1] != '\0') {
      std::fprintf(stderr, "qxdlg: unknown option %s\n", a);
      std::fputs(kUsage, stderr);
      return 2;
    } else if (file == nullptr) {
      file = a;
    } else {
      std::fputs("qxdlg: more than one input file\n", stderr);
      std::fputs(kUsage, stderr);
      return 2;
    }
  }

  std::string text;
  if (file != nullptr && std::strcmp(file, "-") != 0) {
    std::FILE* f = std::fopen(file, "rb");
    if (f == nullptr) {
      std::fprintf(stderr, "qxdlg: cannot open %s\n", file);
      return 2;
    }
    bool ok = ReadAll(f, text);
    std::fclose(f);
    if (!ok) {
      std::fprintf(stderr, "qxdlg: cannot read %s\n", file);
      return 2;
    }
  } else if (!ReadAll(stdin, text)) {
    std::fputs("qxdlg: cannot read standard input\n", stderr);
    return 2;
  }

  qx::dlg::DlgModel model;
  CliHost host(keepGoing);
  qx::dlg::ReadResult r = qx::dlg::ReadDialogText(text, model, units, host);
  int status = r.errorsReported > 0 ? 1 : 0;

  std::optional<std::string> out;
  if (r.dialogBoxRead) {
    model.SelectDialogBox();  // as after Select All
    out = qx::dlg::WriteWholeDialog(model, units);
  } else {
    out = qx::dlg::WriteSelectedControls(model, units);
  }
  if (!out && model.controls.size() > qx::dlg::kMaxWritableEntries) {
    std::fprintf(stderr, "qxdlg: %lu entries; a dialog of more than %lu entries is not written\n",
                 static_cast<unsigned long>(model.controls.size()),
                 static_cast<unsigned long>(qx::dlg::kMaxWritableEntries));
    status = 1;
  }
  if (out) {
    std::fwrite(out->data(), 1, out->size(), stdout);
  }
  if (std::fflush(stdout) != 0) return 2;
  return status;
}
