/*
 * Holds the fixed sixteen-entry palette and a mutable table of five colour roles, each with
 * current and default palette indices and a name-string id. Readers go through Role, which maps a
 * bad role to role 0, and the setters and the parser check ranges, so each stored index stays
 * within the palette. ParseEditorColours and FormatEditorColours convert the table to and from its
 * comma-separated text, and ResetRoleColours copies the defaults back.
 */
#include "core/ledit/Colours.h"

#include <cstdio>

namespace qx {
namespace {

const Rgb kPalette[kPaletteSize] = {{255, 255, 255}, {192, 192, 192}, {255, 0, 0},   {0, 0, 255},
                                    {0, 255, 0},     {255, 255, 0},   {0, 255, 255}, {255, 0, 255},
                                    {0, 0, 0},       {128, 128, 128}, {128, 0, 0},   {0, 0, 128},
                                    {0, 128, 0},     {128, 128, 0},   {0, 128, 128}, {128, 0, 128}};

// Fields in order: foreground, background, default foreground, default background, name id. Each
// role's current pair starts equal to its default pair.
const ColourRole kDefaults[kRoleCount] = {{8, 0, 8, 0, 1022},
                                          {0, 8, 0, 8, 1023},
                                          {0, 3, 0, 3, 1024},
                                          {0, 2, 0, 2, 1025},
                                          {2, 0, 2, 0, 1026}};

// The live table that the setters and the parser change; it starts as a copy of the defaults.
ColourRole g_roles[kRoleCount] = {kDefaults[0], kDefaults[1], kDefaults[2], kDefaults[3],
                                  kDefaults[4]};

// Only the readers redirect a bad role to role 0; the setters check the range themselves, so a bad
// role is ignored there rather than written into role 0.
int Clamp(int role) {
  return (role >= 0 && role < kRoleCount) ? role : 0;
}

// Decimal integer with leading blanks and a sign; stops at the first non-digit.
// Values are capped so that absurd digit strings cannot overflow.
long ReadNumber(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  // The sign is consumed only when it comes right before the digits, after the blanks.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long v = 0;
  while (*p >= '0' && *p <= '9') {
    // Once v reaches 100000, further digits are consumed but not added: "1234567" reads as 123456,
    // which the parser then replaces with 8.
    if (v < 100000) v = v * 10 + (*p - '0');
    ++p;
  }
  return negative ? -v : v;
}

const char* PastComma(const char* p) {
  while (*p && *p != ',') ++p;
  // With no comma left, the result points at the terminator, so later reads see an empty string
  // and the parser's loop ends.
  return *p ? p + 1 : p;
}

}  // namespace

Rgb PaletteColour(int index) {
  return kPalette[(index >= 0 && index < kPaletteSize) ? index : 0];
}

const ColourRole& Role(int role) {
  return g_roles[Clamp(role)];
}
int RoleForegroundIndex(int role) {
  return Role(role).foreground;
}
int RoleBackgroundIndex(int role) {
  return Role(role).background;
}
int RoleDefaultForegroundIndex(int role) {
  return Role(role).defaultForeground;
}
int RoleDefaultBackgroundIndex(int role) {
  return Role(role).defaultBackground;
}

void SetRoleForegroundIndex(int role, int index) {
  // Both the role and the index are checked, so a bad call leaves the table untouched.
  if (role >= 0 && role < kRoleCount && index >= 0 && index < kPaletteSize) {
    g_roles[role].foreground = uint8_t(index);
  }
}

void SetRoleBackgroundIndex(int role, int index) {
  if (role >= 0 && role < kRoleCount && index >= 0 && index < kPaletteSize) {
    g_roles[role].background = uint8_t(index);
  }
}

void ResetRoleColours() {
  for (int i = 0; i < kRoleCount; ++i) g_roles[i] = kDefaults[i];
}

const char* DefaultRoleName(int role) {
  static const char* const kNames[kRoleCount] = {"Normal Text (Default)", "Selected Text",
                                                 "Traced Text", "Error Text", "Breakpoint Text"};
  return (role >= 0 && role < kRoleCount) ? kNames[role] : nullptr;
}

void ParseEditorColours(const char* value) {
  if (!value || !*value) return;
  const char* p = value;
  // For example, "3,4,5" gives role 0 the colours 3 and 4 and role 1 foreground 5 with background
  // 0, and leaves roles 2 to 4 as they were.
  for (int role = 0; role < kRoleCount && *p; ++role) {
    long fg = ReadNumber(p);
    p = PastComma(p);
    // The background is read only if text remains after the foreground's comma; otherwise it is 0.
    long bg = *p ? ReadNumber(p) : 0;
    p = PastComma(p);
    g_roles[role].foreground = uint8_t((fg >= 0 && fg < kPaletteSize) ? fg : 8);
    g_roles[role].background = uint8_t((bg >= 0 && bg < kPaletteSize) ? bg : 8);
  }
}

std::string FormatEditorColours() {
  std::string out;
  // Each role writes at most two three-digit numbers and two commas, so 32 bytes is enough.
  char buf[32];
  for (int role = 0; role < kRoleCount; ++role) {
    std::snprintf(buf, sizeof buf, "%s%d,%d", role ? "," : "", g_roles[role].foreground,
                  g_roles[role].background);
    out += buf;
  }
  return out;
}

}  // namespace qx
