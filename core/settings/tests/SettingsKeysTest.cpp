// The table of settings and the typed reads and writes through a profile in
// memory: defaults from an empty file, round trips, and garbage for every key.
#include "core/settings/SettingsKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qx {
namespace settings {
namespace {

// A missing entry is recorded as a test failure, and a static empty entry is returned so the test
// can go on without dereferencing null.
const SettingKey& Key(const char* section, const char* key) {
  const SettingKey* entry = FindSetting(section, key);
  EXPECT_NE(entry, nullptr) << section << " / " << key;
  static const SettingKey none = {"", "", ValueKind::kText, 0, ""};
  return entry != nullptr ? *entry : none;
}

// textDefault is nullptr for flag and integer kinds, except word flags, which carry their TRUE
// text.
TEST(SettingsTable, EveryKeyWithItsKindAndDefault) {
  struct Row {
    const char* section;
    const char* key;
    ValueKind kind;
    int32_t intDefault;
    const char* textDefault;
  } rows[] = {
      {"QX Compile Options", "RequireDim", ValueKind::kIntFlag, 1, nullptr},
      {"QX Compile Options", "RequireSubDecl", ValueKind::kIntFlag, 1, nullptr},
      {"QX Run Options", "AutoSaveRun", ValueKind::kIntFlag, 1, nullptr},
      {"QX Misc Options", "DefaultAuthor", ValueKind::kText, 0, ""},
      {"QX Misc Options", "PromptForSummary", ValueKind::kIntFlag, 1, nullptr},
      {"QX Misc Options", "WatchEnabled", ValueKind::kIntFlag, 0, nullptr},
      {"QX Misc Options", "SizePos", ValueKind::kSizePos, 0, ""},
      {"QX Misc Options", "ToolTipsEnabled", ValueKind::kIntFlag, 1, nullptr},
      {"QX Misc Options", "TabSize", ValueKind::kInteger, 4, nullptr},
      {"QX Misc Options", "AutoIndent", ValueKind::kWordFlag, 1, "TRUE"},
      {"QX Misc Options", "Font", ValueKind::kFont, 0, ""},
      {"QX Misc Options", "LineNumbering", ValueKind::kWordFlag, 1, "TRUE"},
      {"QX Misc Options", "HeaderFormat", ValueKind::kQuotedText, 0, "File: &f"},
      {"QX Misc Options", "FooterFormat", ValueKind::kQuotedText, 0, "Page: &p"},
      {"QX Misc Options", "QX Editor Colors", ValueKind::kColours, 0, ""},
      {"QX Misc Options", "WatchWindowSizePos", ValueKind::kSizePos, 0, ""},
      {"QX Find Change Options", "MatchPattern", ValueKind::kIntFlag, 0, nullptr},
      {"QX Find Change Options", "MatchWord", ValueKind::kIntFlag, 0, nullptr},
      {"QX Find Change Options", "MatchCase", ValueKind::kIntFlag, 0, nullptr},
      {"QX Find Change Options", "Wrap", ValueKind::kIntFlag, 0, nullptr},
      {"Recent File List", "File1", ValueKind::kPath, 0, ""},
      {"Recent File List", "File2", ValueKind::kPath, 0, ""},
      {"Recent File List", "File3", ValueKind::kPath, 0, ""},
      {"Recent File List", "File4", ValueKind::kPath, 0, ""},
      {"Settings", "PreviewPages", ValueKind::kInteger, 0, nullptr},
  };
  // The size check makes sure the table holds no entries beyond these rows.
  ASSERT_EQ(AllSettings().size(), sizeof rows / sizeof rows[0]);
  for (const Row& row : rows) {
    const SettingKey& key = Key(row.section, row.key);
    EXPECT_EQ(static_cast<int>(key.kind), static_cast<int>(row.kind)) << row.key;
    EXPECT_EQ(key.intDefault, row.intDefault) << row.key;
    if (row.textDefault == nullptr) {
      EXPECT_EQ(key.textDefault, nullptr) << row.key;
    } else {
      ASSERT_NE(key.textDefault, nullptr) << row.key;
      EXPECT_STREQ(key.textDefault, row.textDefault) << row.key;
    }
  }
  // Lookup needs both the section and the key to match.
  EXPECT_EQ(FindSetting("QX Misc Options", "NoSuchKey"), nullptr);
  EXPECT_EQ(FindSetting("QX Run Options", "RequireDim"), nullptr);  // wrong section
}

// Every read on an empty store must give its table default.
TEST(SettingsStore, AnEmptyFileGivesEveryDefault) {
  MemoryProfileStore store;
  EXPECT_TRUE(ReadFlag(store, Key(kCompileOptions, kRequireDim)));
  EXPECT_TRUE(ReadFlag(store, Key(kCompileOptions, kRequireSubDecl)));
  EXPECT_TRUE(ReadFlag(store, Key(kRunOptions, kAutoSaveRun)));
  EXPECT_TRUE(ReadFlag(store, Key(kMiscOptions, kPromptForSummary)));
  EXPECT_FALSE(ReadFlag(store, Key(kMiscOptions, kWatchEnabled)));
  EXPECT_TRUE(ReadFlag(store, Key(kMiscOptions, kToolTipsEnabled)));
  EXPECT_EQ(ReadInt(store, Key(kMiscOptions, kTabSize)), 4);
  EXPECT_TRUE(ReadFlag(store, Key(kMiscOptions, kAutoIndent)));
  EXPECT_TRUE(ReadFlag(store, Key(kMiscOptions, kLineNumbering)));
  EXPECT_EQ(ReadText(store, Key(kMiscOptions, kHeaderFormat)), "File: &f");
  EXPECT_EQ(ReadText(store, Key(kMiscOptions, kFooterFormat)), "Page: &p");
  EXPECT_EQ(ReadText(store, Key(kMiscOptions, kDefaultAuthor)), "");
  EXPECT_EQ(ReadText(store, Key(kMiscOptions, kFont)), "");
  EXPECT_EQ(ReadText(store, Key(kMiscOptions, kSizePos)), "");
  for (const char* key : {kMatchPattern, kMatchWord, kMatchCase, kWrap}) {
    EXPECT_FALSE(ReadFlag(store, Key(kFindChangeOptions, key))) << key;
  }
  EXPECT_EQ(ReadText(store, Key(kRecentFileList, "File1")), "");
  // The defaults are returned without being stored.
  EXPECT_TRUE(store.empty());  // reading writes nothing
}

// Integer flags are stored as 0/1, word flags as TRUE/FALSE, and non-empty quoted text inside
// double quotes. An empty footer is stored as an empty value, which reads back as empty rather
// than the default.
TEST(SettingsStore, WritesUseEachKindsFormatAndReadBack) {
  MemoryProfileStore store;
  WriteFlag(store, Key(kCompileOptions, kRequireDim), false);
  WriteFlag(store, Key(kMiscOptions, kAutoIndent), false);
  WriteFlag(store, Key(kMiscOptions, kLineNumbering), true);
  WriteInt(store, Key(kMiscOptions, kTabSize), 8);
  WriteText(store, Key(kMiscOptions, kHeaderFormat), "  Page &p of &f  ");
  WriteText(store, Key(kMiscOptions, kFooterFormat), "");
  WriteText(store, Key(kMiscOptions, kDefaultAuthor), std::string(60, 'w'));

  EXPECT_EQ(store.Raw(kCompileOptions, kRequireDim), std::optional<std::string>("0"));
  EXPECT_EQ(store.Raw(kMiscOptions, kAutoIndent), std::optional<std::string>("FALSE"));
  EXPECT_EQ(store.Raw(kMiscOptions, kLineNumbering), std::optional<std::string>("TRUE"));
  EXPECT_EQ(store.Raw(kMiscOptions, kTabSize), std::optional<std::string>("8"));
  EXPECT_EQ(store.Raw(kMiscOptions, kHeaderFormat),
            std::optional<std::string>("\"  Page &p of &f  \""));
  EXPECT_EQ(store.Raw(kMiscOptions, kFooterFormat), std::optional<std::string>(""));

  EXPECT_FALSE(ReadFlag(store, Key(kCompileOptions, kRequireDim)));
  EXPECT_FALSE(ReadFlag(store, Key(kMiscOptions, kAutoIndent)));
  EXPECT_TRUE(ReadFlag(store, Key(kMiscOptions, kLineNumbering)));
  EXPECT_EQ(ReadInt(store, Key(kMiscOptions, kTabSize)), 8);
  EXPECT_EQ(ReadText(store, Key(kMiscOptions, kHeaderFormat)), "  Page &p of &f  ");
  EXPECT_EQ(ReadText(store, Key(kMiscOptions, kFooterFormat)), "");  // not the default
  // The author is read back cut to kDefaultAuthorMax, which is 44 here.
  EXPECT_EQ(ReadText(store, Key(kMiscOptions, kDefaultAuthor)), std::string(44, 'w'));
}

// The second Put, in other letter case, must replace the same entry, since a third spelling then
// reads 7.
TEST(SettingsStore, NamesCompareIgnoringCase) {
  MemoryProfileStore store;
  store.Put("qx misc options", "tabsize", "6");
  EXPECT_EQ(ReadInt(store, Key(kMiscOptions, kTabSize)), 6);
  store.Put("QX MISC OPTIONS", "TABSIZE", "7");
  EXPECT_EQ(ReadInt(store, Key(kMiscOptions, kTabSize)), 7);
  EXPECT_EQ(store.Raw("Qx Misc Options", "TabSize"), std::optional<std::string>("7"));
}

// Garbage in every key must give the default or a defined value in range.
TEST(SettingsStore, GarbageInEveryKeyGivesDefinedValues) {
  // Each value is tried alone in each key, with a fresh store each time.
  const std::string garbage[] = {
      "",
      "\"",
      "''",
      "\xFF\xFE\x80",
      "-",
      ",,,,",
      "99999999999999999999",
      "\"FALSE\"",
      "1,2,3",
      std::string(5000, '9'),
      std::string("a\0b", 3),
      "-13,0,0,0,700,1,0,0,238,3,2,1,49,\"" + std::string(300, 'F') + "\"",
  };
  for (const SettingKey& key : AllSettings()) {
    for (const std::string& value : garbage) {
      MemoryProfileStore store;
      store.Put(key.section, key.key, value);
      // read is what the store gives back, which the parsers below receive.
      const std::optional<std::string> read = store.Get(key.section, key.key);
      ASSERT_TRUE(read.has_value());
      switch (key.kind) {
        case ValueKind::kIntFlag:
        case ValueKind::kWordFlag: {
          const bool on = ReadFlag(store, key);
          EXPECT_EQ(on, ReadFlag(store, key)) << key.key;  // deterministic
          if (key.kind == ValueKind::kWordFlag) {
            // Only the quoted word reads as "FALSE" once the reader unquotes it.
            EXPECT_EQ(on, value != "\"FALSE\"") << key.key << ": " << value;
          }
          break;
        }
        case ValueKind::kInteger:
          // Integer keys must read exactly as the profile integer parser gives for the stored text
          // and the key's default.
          EXPECT_EQ(ReadInt(store, key), ParseProfileInt(read, key.intDefault)) << key.key;
          break;
        case ValueKind::kText:
        case ValueKind::kQuotedText:
        case ValueKind::kPath: {
          const std::string text = ReadText(store, key);
          // The author is only bounded in length. Every other text kind must read back exactly as
          // the store gives it.
          if (std::string(key.key) == kDefaultAuthor) {
            EXPECT_LE(text.size(), kDefaultAuthorMax) << value;
          } else {
            EXPECT_EQ(text, *read) << key.key;
          }
          break;
        }
        case ValueKind::kSizePos:
          // Any text yields five numbers, so this checks only that parsing completes.
          ParseSizePos(*read);  // any text gives five numbers
          break;
        case ValueKind::kFont: {
          FontSpec font;
          const bool ok = ParseFont(*read, &font);
          EXPECT_LT(strnlen(font.faceName, kFaceNameSize), kFaceNameSize) << value;
          // Only the full font line parses, even though its face is cut. The face field must end
          // within kFaceNameSize either way.
          EXPECT_EQ(ok, value.rfind("-13,", 0) == 0) << value;
          break;
        }
        case ValueKind::kColours:
          // Read by the colour table (core/ledit), whose tests cover such values.
          break;
      }
    }
  }
}

}  // namespace
}  // namespace settings
}  // namespace qx
