#pragma once
// Every section and key the script editor keeps in its settings file, with
// the value's kind and default, and typed reads and writes through a small
// profile interface (the Win32 side puts the private-profile calls behind it).
#include <optional>
#include <string>
#include <vector>

#include "core/settings/SettingsFormats.h"

namespace qx {
namespace settings {

// Sections.
constexpr const char kCompileOptions[] = "QX Compile Options";
constexpr const char kRunOptions[] = "QX Run Options";
constexpr const char kMiscOptions[] = "QX Misc Options";
constexpr const char kFindChangeOptions[] = "QX Find Change Options";
constexpr const char kRecentFileList[] = "Recent File List";
constexpr const char kSettingsSection[] = "Settings";

// Keys.
constexpr const char kRequireDim[] = "RequireDim";
constexpr const char kRequireSubDecl[] = "RequireSubDecl";
constexpr const char kAutoSaveRun[] = "AutoSaveRun";
constexpr const char kDefaultAuthor[] = "DefaultAuthor";
constexpr const char kPromptForSummary[] = "PromptForSummary";
constexpr const char kWatchEnabled[] = "WatchEnabled";
constexpr const char kSizePos[] = "SizePos";
constexpr const char kToolTipsEnabled[] = "ToolTipsEnabled";
constexpr const char kTabSize[] = "TabSize";
constexpr const char kAutoIndent[] = "AutoIndent";
constexpr const char kFont[] = "Font";
constexpr const char kLineNumbering[] = "LineNumbering";
constexpr const char kHeaderFormat[] = "HeaderFormat";
constexpr const char kFooterFormat[] = "FooterFormat";
constexpr const char kEditorColors[] = "QX Editor Colors";
constexpr const char kWatchWindowSizePos[] = "WatchWindowSizePos";
constexpr const char kMatchPattern[] = "MatchPattern";
constexpr const char kMatchWord[] = "MatchWord";
constexpr const char kMatchCase[] = "MatchCase";
constexpr const char kWrap[] = "Wrap";
constexpr const char kPreviewPages[] = "PreviewPages";

enum class ValueKind {
  kIntFlag,     // "0" / "1", nonzero = on
  kInteger,     // decimal
  kWordFlag,    // "TRUE" / "FALSE"
  kText,        // written unchanged (DefaultAuthor: at most 44 characters kept)
  kQuotedText,  // written in double quotes when not empty (header, footer)
  kSizePos,     // "%d,%d,%d,%d,%d"
  kFont,        // 13 numbers and a quoted face name
  kColours,     // ten numbers
  kPath,        // a recently used file
};

struct SettingKey {
  const char* section;
  const char* key;
  ValueKind kind;
  int32_t intDefault;       // flags and integers
  const char* textDefault;  // texts and words ("" = empty); null for the framework's default
};

// The complete table, in the order the editor's documentation lists it; the
// recent files appear as "File1" to "File4".
const std::vector<SettingKey>& AllSettings();
// Exact (case-sensitive) section and key; null when not in the table.
const SettingKey* FindSetting(const std::string& section, const std::string& key);

// The profile file as the editor sees it. Get returns the value as the
// profile reader would (one pair of enclosing quotes removed), or nothing
// when the key is absent; Put writes the text unchanged.
class ProfileStore {
 public:
  virtual ~ProfileStore() = default;
  virtual std::optional<std::string> Get(const std::string& section, const std::string& key) = 0;
  virtual void Put(const std::string& section, const std::string& key,
                   const std::string& value) = 0;
};

// Typed access by table entry; reads of a key of another kind give its
// default; ReadText of any key gives its stored text or its text default.
int32_t ReadInt(ProfileStore& store, const SettingKey& key);
bool ReadFlag(ProfileStore& store, const SettingKey& key);         // kIntFlag and kWordFlag
std::string ReadText(ProfileStore& store, const SettingKey& key);  // kText, kQuotedText, kPath
void WriteInt(ProfileStore& store, const SettingKey& key, int32_t value);
void WriteFlag(ProfileStore& store, const SettingKey& key, bool on);
void WriteText(ProfileStore& store, const SettingKey& key, const std::string& text);

// A ProfileStore in memory with the file's rules: section and key names
// compare ignoring ASCII case; values are returned as the reader returns them.
class MemoryProfileStore : public ProfileStore {
 public:
  std::optional<std::string> Get(const std::string& section, const std::string& key) override;
  void Put(const std::string& section, const std::string& key, const std::string& value) override;
  // The stored text, before the reader's unquoting.
  std::optional<std::string> Raw(const std::string& section, const std::string& key) const;
  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    std::string section;
    std::string key;
    std::string value;
  };
  const Entry* Find(const std::string& section, const std::string& key) const;
  std::vector<Entry> entries_;
};

}  // namespace settings
}  // namespace qx
