// The colour table's Win32 face: palette entries as COLORREF, role names from
// the string table, and the "QX Editor Colors" profile value.
#include <windows.h>

#include <cstring>
#include <string>

#include "core/ledit/Colours.h"
#include "editor/ledit/Ledit.h"
#include "editor/ledit/LeditInternal.h"

namespace qx {

namespace {
// Section and value name in the profile file that both LoadEditorColours and SaveEditorColours
// use, so the string that is saved is the one read back.
const char kSection[] = "QX Misc Options";
const char kKey[] = "QX Editor Colors";
}  // namespace

COLORREF GetPaletteColour(int index) {
  Rgb c = PaletteColour(index);
  // RGB packs the palette's components into a COLORREF.
  return RGB(c.r, c.g, c.b);
}

COLORREF GetRoleForeground(int role) {
  return GetPaletteColour(RoleForegroundIndex(role));
}
COLORREF GetRoleBackground(int role) {
  return GetPaletteColour(RoleBackgroundIndex(role));
}
int GetRoleForegroundIndex(int role) {
  return RoleForegroundIndex(role);
}
int GetRoleBackgroundIndex(int role) {
  return RoleBackgroundIndex(role);
}
int GetRoleDefaultForegroundIndex(int role) {
  return RoleDefaultForegroundIndex(role);
}
int GetRoleDefaultBackgroundIndex(int role) {
  return RoleDefaultBackgroundIndex(role);
}

// Copies at most size - 1 characters and always zero-terminates. For example, a 14-character name
// into size 8 gives 7 characters and returns 7. A role outside 0..kRoleCount-1, a null buffer or a
// non-positive size returns 0 and writes nothing.
int GetRoleName(int role, char* buffer, int size) {
  if (role < 0 || role >= kRoleCount || !buffer || size <= 0) return 0;
  std::string name = LoadLeditString(UINT(Role(role).nameId));
  size_t n = name.size() < size_t(size - 1) ? name.size() : size_t(size - 1);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return int(n);
}

void LoadEditorColours(const char* profileFile) {
  char value[128] = "";
  // A missing key yields the empty default, and a value longer than 127 characters is cut to fit
  // value.
  GetPrivateProfileStringA(kSection, kKey, "", value, sizeof value, profileFile);
  ParseEditorColours(value);
}

void SaveEditorColours(const char* profileFile) {
  WritePrivateProfileStringA(kSection, kKey, FormatEditorColours().c_str(), profileFile);
}

}  // namespace qx
