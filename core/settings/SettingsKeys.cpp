/*
 * Holds the table of every setting with its section, key, kind and defaults, and reads and writes
 * those settings through a ProfileStore. Callers look up an entry with FindSetting or walk
 * AllSettings, then pass it to the Read or Write functions. Those functions choose the text format
 * from the entry's kind, using the formatters in SettingsFormats. MemoryProfileStore keeps its
 * entries in a vector, matches names ignoring ASCII case and unquotes values on Get, so a value
 * written with quotes reads back without them.
 */
#include "core/settings/SettingsKeys.h"

namespace qx {
namespace settings {

namespace {

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Lengths are compared first, so "File1" never matches "File10".
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// textDefault is null only for integer and integer-flag entries; word flags carry "TRUE", the word
// written for on.
std::vector<SettingKey> BuildTable() {
  return {
      {kCompileOptions, kRequireDim, ValueKind::kIntFlag, 1, nullptr},
      {kCompileOptions, kRequireSubDecl, ValueKind::kIntFlag, 1, nullptr},
      {kRunOptions, kAutoSaveRun, ValueKind::kIntFlag, 1, nullptr},
      {kMiscOptions, kDefaultAuthor, ValueKind::kText, 0, ""},
      {kMiscOptions, kPromptForSummary, ValueKind::kIntFlag, 1, nullptr},
      {kMiscOptions, kWatchEnabled, ValueKind::kIntFlag, 0, nullptr},
      {kMiscOptions, kSizePos, ValueKind::kSizePos, 0, ""},
      {kMiscOptions, kToolTipsEnabled, ValueKind::kIntFlag, 1, nullptr},
      {kMiscOptions, kTabSize, ValueKind::kInteger, 4, nullptr},
      {kMiscOptions, kAutoIndent, ValueKind::kWordFlag, 1, "TRUE"},
      {kMiscOptions, kFont, ValueKind::kFont, 0, ""},
      {kMiscOptions, kLineNumbering, ValueKind::kWordFlag, 1, "TRUE"},
      {kMiscOptions, kHeaderFormat, ValueKind::kQuotedText, 0, kDefaultHeaderFormat},
      {kMiscOptions, kFooterFormat, ValueKind::kQuotedText, 0, kDefaultFooterFormat},
      {kMiscOptions, kEditorColors, ValueKind::kColours, 0, ""},
      {kMiscOptions, kWatchWindowSizePos, ValueKind::kSizePos, 0, ""},
      {kFindChangeOptions, kMatchPattern, ValueKind::kIntFlag, 0, nullptr},
      {kFindChangeOptions, kMatchWord, ValueKind::kIntFlag, 0, nullptr},
      {kFindChangeOptions, kMatchCase, ValueKind::kIntFlag, 0, nullptr},
      {kFindChangeOptions, kWrap, ValueKind::kIntFlag, 0, nullptr},
      {kRecentFileList, "File1", ValueKind::kPath, 0, ""},
      {kRecentFileList, "File2", ValueKind::kPath, 0, ""},
      {kRecentFileList, "File3", ValueKind::kPath, 0, ""},
      {kRecentFileList, "File4", ValueKind::kPath, 0, ""},
      // The framework's print preview keeps its own default.
      {kSettingsSection, kPreviewPages, ValueKind::kInteger, 0, nullptr},
  };
}

}  // namespace

const std::vector<SettingKey>& AllSettings() {
  // A function-local static built on the first call, so the pointers FindSetting returns stay
  // valid for the rest of the program.
  static const std::vector<SettingKey> table = BuildTable();
  return table;
}

const SettingKey* FindSetting(const std::string& section, const std::string& key) {
  for (const SettingKey& entry : AllSettings()) {
    // Compares a std::string with the table's C strings, so the match is exact and case-sensitive,
    // unlike MemoryProfileStore's lookup.
    if (section == entry.section && key == entry.key) return &entry;
  }
  return nullptr;
}

int32_t ReadInt(ProfileStore& store, const SettingKey& key) {
  // Any other kind returns intDefault without reading the store; that default is 0 for texts,
  // placements and fonts.
  if (key.kind != ValueKind::kInteger && key.kind != ValueKind::kIntFlag) return key.intDefault;
  return ParseProfileInt(store.Get(key.section, key.key), key.intDefault);
}

bool ReadFlag(ProfileStore& store, const SettingKey& key) {
  if (key.kind == ValueKind::kIntFlag) {
    return ParseIntFlag(store.Get(key.section, key.key), key.intDefault != 0);
  }
  if (key.kind == ValueKind::kWordFlag) {
    return ParseWordFlag(store.Get(key.section, key.key), key.intDefault != 0);
  }
  // Any other kind returns intDefault as a flag without reading the store.
  return key.intDefault != 0;
}

std::string ReadText(ProfileStore& store, const SettingKey& key) {
  const std::optional<std::string> value = store.Get(key.section, key.key);
  // A null textDefault, as on the integer and integer-flag entries, gives an empty string.
  if (!value) return key.textDefault != nullptr ? key.textDefault : "";
  // Matched on the key name alone, whatever the section.
  if (std::string(key.key) == kDefaultAuthor) return CutDefaultAuthor(*value);
  return *value;
}

void WriteInt(ProfileStore& store, const SettingKey& key, int32_t value) {
  store.Put(key.section, key.key, FormatProfileInt(value));
}

void WriteFlag(ProfileStore& store, const SettingKey& key, bool on) {
  // Every kind other than kWordFlag is written as "0" or "1".
  store.Put(key.section, key.key,
            key.kind == ValueKind::kWordFlag ? FormatWordFlag(on) : FormatIntFlag(on));
}

void WriteText(ProfileStore& store, const SettingKey& key, const std::string& text) {
  // Only kQuotedText is quoted, and Get removes that pair again: "File: &f" is stored as "\"File:
  // &f\"" and reads back unchanged.
  store.Put(key.section, key.key,
            key.kind == ValueKind::kQuotedText ? QuoteIfNotEmpty(text) : text);
}

const MemoryProfileStore::Entry* MemoryProfileStore::Find(const std::string& section,
                                                          const std::string& key) const {
  // Linear scan; the first entry whose section and key match, ignoring case, is returned.
  for (const Entry& entry : entries_) {
    if (SameName(entry.section, section) && SameName(entry.key, key)) return &entry;
  }
  return nullptr;
}

std::optional<std::string> MemoryProfileStore::Get(const std::string& section,
                                                   const std::string& key) {
  const Entry* entry = Find(section, key);
  if (entry == nullptr) return std::nullopt;
  // Cut at the first zero byte and stripped of one pair of matching enclosing quotes.
  return UnquoteProfileValue(entry->value);
}

void MemoryProfileStore::Put(const std::string& section, const std::string& key,
                             const std::string& value) {
  for (Entry& entry : entries_) {
    if (SameName(entry.section, section) && SameName(entry.key, key)) {
      // The entry keeps the spelling of its section and key from its first Put; only the value
      // changes.
      entry.value = value;
      return;
    }
  }
  // New entries go at the end, so entries_ stays in the order of first writes.
  entries_.push_back({section, key, value});
}

std::optional<std::string> MemoryProfileStore::Raw(const std::string& section,
                                                   const std::string& key) const {
  const Entry* entry = Find(section, key);
  if (entry == nullptr) return std::nullopt;
  // Returned exactly as stored, with any quotes and zero bytes kept.
  return entry->value;
}

}  // namespace settings
}  // namespace qx
