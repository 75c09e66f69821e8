// qxs: reads, writes, compares and merges script files from the command line.
//
//   qxs cat FILE [--password P]        the stored text block, byte for byte
//   qxs info FILE [--password P]       the form and every property, one per line
//   qxs pack TEXTFILE OUTFILE [--author A] [--title T] [--comments C] [--app NAME]
//            [--password P]            a new script file holding the text
//   qxs pack TEXTFILE OUTFILE --props PROPSFILE [--password P]
//                                      a script file with the properties of PROPSFILE
//   qxs unpack FILE DIR [--password P] DIR/<name>.bas (the text) and DIR/<name>.props
//   qxs diff A B [--password P]        a unified diff of the texts and the properties
//   qxs textconv FILE [--password P]   the text and the summary, for a text comparison
//   qxs merge BASE OURS THEIRS [--password P]
//                                      a three-way merge of the texts into OURS
//
// Exit status: 0 done, 1 a file could not be read or written (the editor's
// message for the case is printed) or a merge left conflicts, 2 bad arguments.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/storage/PropertyText.h"
#include "core/storage/ScriptProperties.h"
#include "core/textmerge/LineDiff.h"
#include "tools/qxs/ScriptIo.h"

namespace {

const char kUsage[] =
    "usage: qxs cat FILE [--password P]\n"
    "       qxs info FILE [--password P]\n"
    "       qxs pack TEXTFILE OUTFILE [--author A] [--title T] [--comments C]\n"
    "                [--password P] [--app NAME]\n"
    "       qxs pack TEXTFILE OUTFILE --props PROPSFILE [--password P]\n"
    "       qxs unpack FILE DIR [--password P]\n"
    "       qxs diff A B [--password P]\n"
    "       qxs textconv FILE [--password P]\n"
    "       qxs merge BASE OURS THEIRS [--password P]\n";

int BadArguments(const std::string& why) {
  std::fprintf(stderr, "qxs: %s\n%s", why.c_str(), kUsage);
  return 2;
}

int Failed(const qxs::Failure& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

struct Arguments {
  std::string command;
  std::vector<std::string> positional;
  bool hasPassword = false, hasProps = false, hasSummaryOption = false;
  std::string password, author, title, comments, app = "qxs", props;
  const std::string* Password() const { return hasPassword ? &password : nullptr; }
};

// Options may stand anywhere after the command; each takes one value.
bool ParseArguments(int argc, char** argv, Arguments* out, std::string* error) {
  bool pack = out->command == "pack";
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
      } else if (pack && a == "--props") {
        out->hasProps = true;
        out->props = v;
      } else if (pack && (a == "--author" || a == "--title" || a == "--comments" || a == "--app")) {
        out->hasSummaryOption = true;
        (a == "--author"     ? out->author
         : a == "--title"    ? out->title
         : a == "--comments" ? out->comments
                             : out->app) = v;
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

void WriteOut(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

int Cat(const Arguments& args) {
  if (args.positional.size() != 1) return BadArguments("cat takes one file");
  qxs::ScriptData data;
  qxs::Failure f = qxs::ReadScript(args.positional[0], args.Password(), &data);
  if (!f.empty()) return Failed(f);
  WriteOut(data.text);
  return 0;
}

std::string PropertyLines(const qxs::ScriptData& data) {
  return data.compound ? qx::FormatPropertyLines(data.set, data.version) : std::string("text\n");
}

int Info(const Arguments& args) {
  if (args.positional.size() != 1) return BadArguments("info takes one file");
  qxs::ScriptData data;
  qxs::Failure f = qxs::ReadScript(args.positional[0], args.Password(), &data);
  if (!f.empty()) return Failed(f);
  WriteOut(PropertyLines(data));
  return 0;
}

void Protect(qx::PropertySet* set, const std::string& password) {
  std::srand(qxs::RandomSeed());
  qx::SetScriptPassword(set, password, [] { return static_cast<unsigned>(std::rand()); });
}

int Pack(const Arguments& args) {
  if (args.positional.size() != 2) return BadArguments("pack takes a text file and an output file");
  if (args.hasPassword && args.password.size() > qx::kMaxPasswordLength)
    return BadArguments("a password has at most 10 characters");
  if (args.hasProps && args.hasSummaryOption)
    return BadArguments(
        "--props takes the summary from its file: leave out --author, --title, "
        "--comments and --app");
  const std::string& in = args.positional[0];
  const std::string& out = args.positional[1];
  std::string text;
  qxs::Failure f = qxs::ReadPlainFile(in, &text);
  if (!f.empty()) return Failed(f);

  qx::PropertySet set;
  if (args.hasProps) {
    // The properties exactly as listed: times, revision and the rest are kept.
    std::string lines;
    f = qxs::ReadPlainFile(args.props, &lines);
    if (!f.empty()) return Failed(f);
    qx::ParsedProperties parsed;
    std::string error;
    if (!qx::ParsePropertyLines(lines, &parsed, &error))
      return BadArguments(args.props + ": " + error);
    if (parsed.set.sections().empty() || !parsed.set.FindSection(qx::kFmtidScriptInfo))
      return BadArguments(args.props + ": no script properties");
    // The password itself is never in the file: it is given again.
    if (parsed.passwordHidden && !args.hasPassword)
      return BadArguments(args.props + ": the script is protected; give its --password");
    set = std::move(parsed.set);
    if (args.hasPassword) Protect(&set, args.password);
  } else {
    // A new document: the defaults, then what the Summary Info dialog and the
    // Save Options dialog would have stored, then the changes of a save that
    // creates the file.
    qx::ResetSummaryInfo(&set, args.author, args.app);
    set.setOriginatingSystem(qx::OriginatingSystemWord(qxs::PlatformVersionWord()));
    qx::PropertySection* si = set.FindSection(qx::kFmtidSummaryInformation);
    si->SetValue(qx::kPidsiTitle, qx::EncodeLpstr(args.title));
    si->SetValue(qx::kPidsiComments, qx::EncodeLpstr(args.comments));
    if (args.hasPassword) Protect(&set, args.password);
    qx::UpdateSummaryForSave(&set, true, qxs::NowFiletime(), args.author, args.app);
  }
  f = qxs::WriteScript(out, set, text);
  return f.empty() ? 0 : Failed(f);
}

// The file's name without its folder and extension.
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name.empty() ? std::string("script") : name;
}

int Unpack(const Arguments& args) {
  if (args.positional.size() != 2) return BadArguments("unpack takes a file and a folder");
  qxs::ScriptData data;
  qxs::Failure f = qxs::ReadScript(args.positional[0], args.Password(), &data);
  if (!f.empty()) return Failed(f);
  const std::string& dir = args.positional[1];
  f = qxs::MakeDirectory(dir);
  if (!f.empty()) return Failed(f);
  std::string base = dir + "/" + BaseName(args.positional[0]);
  f = qxs::WritePlainFile(base + ".bas", data.text);
  if (f.empty()) f = qxs::WritePlainFile(base + ".props", PropertyLines(data));
  return f.empty() ? 0 : Failed(f);
}

int Diff(const Arguments& args) {
  if (args.positional.size() != 2) return BadArguments("diff takes two files");
  qxs::ScriptData a, b;
  qxs::Failure f = qxs::ReadScript(args.positional[0], args.Password(), &a);
  if (f.empty()) f = qxs::ReadScript(args.positional[1], args.Password(), &b);
  if (!f.empty()) return Failed(f);
  const std::string& na = args.positional[0];
  const std::string& nb = args.positional[1];
  WriteOut(qx::UnifiedDiff(a.text, b.text, na, nb));
  // The properties that differ, as their lines.
  WriteOut(qx::UnifiedDiff(PropertyLines(a), PropertyLines(b), na + " (properties)",
                           nb + " (properties)", 0));
  return 0;
}

const char kSummaryRule[] = "---- summary information ----\n";

int Textconv(const Arguments& args) {
  if (args.positional.size() != 1) return BadArguments("textconv takes one file");
  qxs::ScriptData data;
  qxs::Failure f = qxs::ReadScript(args.positional[0], args.Password(), &data);
  if (!f.empty()) {
    if (args.hasPassword || !data.passwordRefused) return Failed(f);
    // Without --password a protected script shows its summary only, so that
    // a comparison still sees who saved it when.
    qx::PropertySet set;
    f = qxs::ReadSummary(args.positional[0], &set);
    if (!f.empty()) return Failed(f);
    WriteOut(std::string("(the text is protected by a password)\n") + kSummaryRule +
             qx::FormatSummaryForDiff(set));
    return 0;
  }
  WriteOut(data.text);
  if (data.compound) {
    std::string summary = (data.text.empty() || data.text.back() == '\n') ? "" : "\n";
    WriteOut(summary + kSummaryRule + qx::FormatSummaryForDiff(data.set));
  }
  return 0;
}

int Merge(const Arguments& args) {
  if (args.positional.size() != 3) return BadArguments("merge takes three files");
  qxs::ScriptData base, ours, theirs;
  qxs::Failure f = qxs::ReadScript(args.positional[0], args.Password(), &base);
  if (f.empty()) f = qxs::ReadScript(args.positional[1], args.Password(), &ours);
  if (f.empty()) f = qxs::ReadScript(args.positional[2], args.Password(), &theirs);
  if (!f.empty()) return Failed(f);  // OURS is left as it was
  qx::MergeLabels labels;
  // Markers end their lines as the script's lines do.
  if (ours.text.find("\r\n") != std::string::npos || (ours.text.empty() && ours.compound))
    labels.lineEnd = "\r\n";
  qx::MergeResult merged = qx::MergeTexts(base.text, ours.text, theirs.text, labels);
  const std::string& target = args.positional[1];
  if (ours.compound) {
    // The current side's properties, one revision on.
    qx::IncrementRevisionNumber(&ours.set);
    f = qxs::WriteScript(target, ours.set, merged.text);
  } else {
    f = qxs::WritePlainFile(target, merged.text);
  }
  if (!f.empty()) return Failed(f);
  if (merged.conflicts) {
    std::fprintf(stderr, "qxs: %lu conflict(s) in %s\n",
                 static_cast<unsigned long>(merged.conflicts), target.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return BadArguments("no command");
  Arguments args;
  args.command = argv[1];
  static const char* const kCommands[] = {"cat",  "info",     "pack", "unpack",
                                          "diff", "textconv", "merge"};
  bool known = false;
  for (const char* c : kCommands) known = known || args.command == c;
  if (!known) return BadArguments("unknown command");
  std::string error;
  if (!ParseArguments(argc, argv, &args, &error)) return BadArguments(error);
  if (!qxs::StartPlatform()) {
    std::fprintf(stderr, "qxs: the compound-file service could not be started\n");
    return 1;
  }
  qxs::SetBinaryOutput();
  const std::string& c = args.command;
  int status = c == "cat"        ? Cat(args)
               : c == "info"     ? Info(args)
               : c == "pack"     ? Pack(args)
               : c == "unpack"   ? Unpack(args)
               : c == "diff"     ? Diff(args)
               : c == "textconv" ? Textconv(args)
                                 : Merge(args);
  std::fflush(stdout);
  qxs::StopPlatform();
  return status;
}
