#pragma once
// The editor's settings file as the portable settings code sees it, and the
// conversions between stored values and Win32 types.
#include <windows.h>

#include "core/settings/SettingsKeys.h"

// Reads and writes through the application's profile operations, so every
// access goes to the file the application names at that moment ("qx.ini"
// first, the engine's file after start-up).
class AppProfileStore : public qx::settings::ProfileStore {
 public:
  std::optional<std::string> Get(const std::string& section, const std::string& key) override;
  void Put(const std::string& section, const std::string& key, const std::string& value) override;
};

// The table entry of a key (every key the editor uses is in the table).
const qx::settings::SettingKey& Setting(const char* section, const char* key);

bool ReadFlagSetting(const char* section, const char* key);
int ReadIntSetting(const char* section, const char* key);
std::string ReadTextSetting(const char* section, const char* key);
void WriteFlagSetting(const char* section, const char* key, bool on);
void WriteIntSetting(const char* section, const char* key, int value);
void WriteTextSetting(const char* section, const char* key, const std::string& text);

LOGFONTA ToLogFont(const qx::settings::FontSpec& stored);
qx::settings::FontSpec ToFontSpec(const LOGFONTA& font);
