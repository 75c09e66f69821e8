/*
 * Adapts the application's profile calls to the portable settings store interface. Each read or
 * write helper looks up the key's table entry and goes through a fresh AppProfileStore, which
 * holds no state of its own. The font helpers copy a stored font spec field by field to and from a
 * LOGFONTA.
 */
#include "editor/app/EditorSettings.h"

#include <cstring>
#include <vector>

#include "editor/app/QxeditApp.h"

// A stored value equal to the sentinel also reads back as absent.
std::optional<std::string> AppProfileStore::Get(const std::string& section,
                                                const std::string& key) {
  // An absent key and an empty one differ: ask with a default no value can have.
  static const char kAbsent[] =
      "\x01\x02"
      "absent"
      "\x02\x01";
  std::string value = QxeditApp().GetProfileString(section.c_str(), key.c_str(), kAbsent);
  if (value == kAbsent) return std::nullopt;
  return value;
}

void AppProfileStore::Put(const std::string& section, const std::string& key,
                          const std::string& value) {
  // The value is written exactly as given; no check for an absent or empty value is made here.
  QxeditApp().WriteProfileString(section.c_str(), key.c_str(), value.c_str());
}

const qx::settings::SettingKey& Setting(const char* section, const char* key) {
  const qx::settings::SettingKey* found = qx::settings::FindSetting(section, key);
  // An unknown key falls back to one shared static entry built from empty strings and
  // ValueKind::kText, so callers always get a valid reference.
  static const qx::settings::SettingKey unknown{"", "", qx::settings::ValueKind::kText, 0, ""};
  return found ? *found : unknown;
}

bool ReadFlagSetting(const char* section, const char* key) {
  // Each call makes its own store, so every access reaches whichever profile file the application
  // names at that moment.
  AppProfileStore store;
  return qx::settings::ReadFlag(store, Setting(section, key));
}
int ReadIntSetting(const char* section, const char* key) {
  AppProfileStore store;
  return qx::settings::ReadInt(store, Setting(section, key));
}
std::string ReadTextSetting(const char* section, const char* key) {
  AppProfileStore store;
  return qx::settings::ReadText(store, Setting(section, key));
}
void WriteFlagSetting(const char* section, const char* key, bool on) {
  AppProfileStore store;
  qx::settings::WriteFlag(store, Setting(section, key), on);
}
void WriteIntSetting(const char* section, const char* key, int value) {
  AppProfileStore store;
  qx::settings::WriteInt(store, Setting(section, key), value);
}
void WriteTextSetting(const char* section, const char* key, const std::string& text) {
  AppProfileStore store;
  qx::settings::WriteText(store, Setting(section, key), text);
}

LOGFONTA ToLogFont(const qx::settings::FontSpec& s) {
  LOGFONTA f{};
  f.lfHeight = s.height;
  f.lfWidth = s.width;
  f.lfEscapement = s.escapement;
  f.lfOrientation = s.orientation;
  f.lfWeight = s.weight;
  f.lfItalic = s.italic;
  f.lfUnderline = s.underline;
  f.lfStrikeOut = s.strikeOut;
  f.lfCharSet = s.charSet;
  f.lfOutPrecision = s.outPrecision;
  f.lfClipPrecision = s.clipPrecision;
  f.lfQuality = s.quality;
  f.lfPitchAndFamily = s.pitchAndFamily;
  static_assert(sizeof f.lfFaceName == sizeof s.faceName, "face name sizes");
  // The whole array is copied and the last byte forced to zero, so a face name that fills the
  // array loses its last character rather than running on unterminated.
  std::memcpy(f.lfFaceName, s.faceName, sizeof f.lfFaceName);
  f.lfFaceName[sizeof f.lfFaceName - 1] = '\0';
  return f;
}

qx::settings::FontSpec ToFontSpec(const LOGFONTA& f) {
  qx::settings::FontSpec s;
  s.height = f.lfHeight;
  s.width = f.lfWidth;
  s.escapement = f.lfEscapement;
  s.orientation = f.lfOrientation;
  s.weight = f.lfWeight;
  s.italic = f.lfItalic;
  s.underline = f.lfUnderline;
  s.strikeOut = f.lfStrikeOut;
  s.charSet = f.lfCharSet;
  s.outPrecision = f.lfOutPrecision;
  s.clipPrecision = f.lfClipPrecision;
  s.quality = f.lfQuality;
  s.pitchAndFamily = f.lfPitchAndFamily;
  // The same bounded copy as in ToLogFont, in the other direction.
  std::memcpy(s.faceName, f.lfFaceName, sizeof s.faceName);
  s.faceName[sizeof s.faceName - 1] = '\0';
  return s;
}
