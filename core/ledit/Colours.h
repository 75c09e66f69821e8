#pragma once
// The sixteen-colour palette and the process-wide table of five colour roles
// (a line's mark selects its role; role 1 is the selection), with the
// "QX Editor Colors" value that persists them.
#include <cstdint>
#include <string>

namespace qx {

constexpr int kPaletteSize = 16;
constexpr int kRoleCount = 5;

struct Rgb {
  uint8_t r, g, b;
};

// Palette entry; an index outside 0..15 gives entry 0.
Rgb PaletteColour(int index);

struct ColourRole {
  uint8_t foreground;  // palette index 0..15
  uint8_t background;  // palette index 0..15
  uint8_t defaultForeground;
  uint8_t defaultBackground;
  int nameId;  // string-table id of the role's name
};

// The process-wide table. Roles outside 0..4 read as role 0.
const ColourRole& Role(int role);
int RoleForegroundIndex(int role);
int RoleBackgroundIndex(int role);
int RoleDefaultForegroundIndex(int role);
int RoleDefaultBackgroundIndex(int role);
// Do nothing unless role < 5 and index < 16.
void SetRoleForegroundIndex(int role, int index);
void SetRoleBackgroundIndex(int role, int index);
void ResetRoleColours();
// Built-in English role names (strings 1022..1026), null for a bad role.
const char* DefaultRoleName(int role);

// Reads a "QX Editor Colors" value into the table: ten numbers, foreground then
// background for roles 0..4. Each number is read as a decimal integer (leading
// blanks and a sign allowed, stops at the first non-digit); the reader then
// moves past the next comma. A foreground outside 0..15 becomes 8; so does a
// background (it must never index outside the palette). A background missing
// after its foreground reads as 0; roles after the end of the value keep
// their colours. An empty value changes nothing.
void ParseEditorColours(const char* value);
// "%d,%d" per role, "," between roles: "8,0,0,8,0,3,0,2,2,0" for the defaults.
std::string FormatEditorColours();

}  // namespace qx
