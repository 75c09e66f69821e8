/*
 * Converts the settings file's values between text and typed values: integers, flags, window
 * placements, fonts, quoted texts and recent-file key names. Each reader first cuts its input at
 * the first zero byte through AsCString. It then scans the text with ReadDecimal, which returns a
 * number and advances a position held by the caller, so calls can be chained along one string.
 * Absent, empty or malformed text gives a default, zeros or a false result rather than an error.
 */
#include "core/settings/SettingsFormats.h"

#include <cstring>

namespace qx {
namespace settings {

namespace {

// The six characters that C's isspace accepts in the C locale, tested directly so the result does
// not depend on the current locale.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads blanks, an optional sign and digits from s[*pos]; the value wraps
// modulo 2^32. *digits tells whether any digit was read. Stops at the first
// other character.
int32_t ReadDecimal(const std::string& s, size_t* pos, bool* digits) {
  size_t p = *pos;
  while (p < s.size() && IsSpace(s[p])) ++p;
  bool negative = false;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
    negative = s[p] == '-';
    ++p;
  }
  // Accumulates in unsigned arithmetic, where overflow wraps modulo 2^32 as the language defines;
  // "4294967297" leaves 1 here.
  uint32_t value = 0;
  bool any = false;
  while (p < s.size() && IsDigit(s[p])) {
    value = value * 10u + static_cast<uint32_t>(s[p] - '0');
    any = true;
    ++p;
  }
  // Negating the unsigned value gives the two's-complement pattern: "-5" becomes 4294967291, which
  // the cast returns as -5.
  if (negative) value = 0u - value;
  *digits = any;
  *pos = p;
  return static_cast<int32_t>(value);
}

// Moves past the next comma at or after *pos (to the end when there is none).
void SkipPastComma(const std::string& s, size_t* pos) {
  const size_t comma = s.find(',', *pos);
  *pos = comma == std::string::npos ? s.size() : comma + 1;
}

// Values are C strings to the profile reader: nothing after a zero byte counts.
std::string AsCString(const std::string& value) {
  const size_t nul = value.find('\0');
  return nul == std::string::npos ? value : value.substr(0, nul);
}

// Folds only ASCII letters; every other byte must match exactly, and a length difference fails
// before any byte is compared.
bool EqualsNoCase(const std::string& a, const char* b) {
  const size_t n = strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

int32_t ParseProfileInt(const std::optional<std::string>& value, int32_t defaultValue) {
  if (!value) return defaultValue;
  const std::string text = AsCString(*value);
  // Only an empty string gives the default, including one that held nothing before a zero byte.
  // Text without digits, such as "abc" or "  ", reads as 0, because the digits flag is ignored.
  if (text.empty()) return defaultValue;
  size_t pos = 0;
  bool digits = false;
  return ReadDecimal(text, &pos, &digits);
}

std::string FormatProfileInt(int32_t value) {
  return std::to_string(value);
}

bool ParseIntFlag(const std::optional<std::string>& value, bool defaultValue) {
  // The default passes through as 1 or 0, so an absent or empty value returns it unchanged, while
  // "abc" reads as off and "-1" as on.
  return ParseProfileInt(value, defaultValue ? 1 : 0) != 0;
}

std::string FormatIntFlag(bool on) {
  return on ? "1" : "0";
}

bool ParseWordFlag(const std::optional<std::string>& value, bool defaultValue) {
  if (!value) return defaultValue;
  // Only a value equal to "FALSE" in some letter case, after the cut at a zero byte, is off; "0",
  // "no" and " FALSE" all read as on.
  return !EqualsNoCase(AsCString(*value), "FALSE");
}

std::string FormatWordFlag(bool on) {
  return on ? "TRUE" : "FALSE";
}

WindowSizePos ParseSizePos(const std::string& stored) {
  const std::string value = AsCString(stored);
  int32_t numbers[5] = {0, 0, 0, 0, 0};
  size_t pos = 0;
  for (int32_t& number : numbers) {
    // Stops once the text is used up and leaves the later numbers 0: "3,10,20" gives 3,10,20,0,0.
    if (pos >= value.size()) break;
    bool digits = false;
    number = ReadDecimal(value, &pos, &digits);
    // A field without digits reads as 0 and the scan still moves on to the next comma: "1,x,5"
    // gives 1,0,5,0,0.
    SkipPastComma(value, &pos);
  }
  WindowSizePos result;
  result.showCommand = numbers[0];
  result.left = numbers[1];
  result.top = numbers[2];
  result.width = numbers[3];
  result.height = numbers[4];
  return result;
}

std::string FormatSizePos(const WindowSizePos& value) {
  return std::to_string(value.showCommand) + "," + std::to_string(value.left) + "," +
         std::to_string(value.top) + "," + std::to_string(value.width) + "," +
         std::to_string(value.height);
}

int32_t StoredShowCommand(int32_t showCommand) {
  // SW_SHOWMINIMIZED 2, SW_MINIMIZE 6, SW_SHOWMINNOACTIVE 7 -> SW_SHOWNORMAL 1.
  if (showCommand == 2 || showCommand == 6 || showCommand == 7) return 1;
  return showCommand;
}

bool operator==(const FontSpec& a, const FontSpec& b) {
  return a.height == b.height && a.width == b.width && a.escapement == b.escapement &&
         a.orientation == b.orientation && a.weight == b.weight && a.italic == b.italic &&
         a.underline == b.underline && a.strikeOut == b.strikeOut && a.charSet == b.charSet &&
         a.outPrecision == b.outPrecision && a.clipPrecision == b.clipPrecision &&
         a.quality == b.quality && a.pitchAndFamily == b.pitchAndFamily &&
         strncmp(a.faceName, b.faceName, kFaceNameSize) == 0;
}

std::string FormatFont(const FontSpec& font) {
  // The one-byte fields widen to int32 here, so they print as numbers 0 to 255, not as characters.
  const int32_t numbers[13] = {
      font.height,        font.width,     font.escapement,    font.orientation, font.weight,
      font.italic,        font.underline, font.strikeOut,     font.charSet,     font.outPrecision,
      font.clipPrecision, font.quality,   font.pitchAndFamily};
  std::string text;
  for (int32_t number : numbers) text += std::to_string(number) + ",";
  // Bounded at 31, so a faceName without a terminator is never read past its field, and ParseFont
  // keeps the written name whole.
  const size_t faceLength = strnlen(font.faceName, kFaceNameSize - 1);
  text += "\"" + std::string(font.faceName, faceLength) + "\"";
  return text;
}

bool ParseFont(const std::string& stored, FontSpec* font) {
  const std::string value = AsCString(stored);
  int32_t numbers[13];
  size_t pos = 0;
  for (int32_t& number : numbers) {
    // " %d ,": blanks, a number with at least one digit, blanks, a comma.
    bool digits = false;
    // Each of the 13 numbers needs at least one digit: "1,,2" fails at the second number.
    number = ReadDecimal(value, &pos, &digits);
    if (!digits) return false;
    while (pos < value.size() && IsSpace(value[pos])) ++pos;
    // Blanks after the number are skipped here; blanks before the next number are skipped by
    // ReadDecimal.
    if (pos >= value.size() || value[pos] != ',') return false;
    ++pos;
  }
  // A double quote right after the last comma, then at least one character
  // up to the next double quote or the end.
  if (pos >= value.size() || value[pos] != '"') return false;
  ++pos;
  const size_t close = value.find('"', pos);
  const size_t end = close == std::string::npos ? value.size() : close;
  if (end == pos) return false;
  // A null font turns the call into a validity check only.
  if (font == nullptr) return true;
  // The fields go into a local copy that is assigned only after every check has passed, so a false
  // result leaves *font unchanged.
  FontSpec result;
  result.height = numbers[0];
  result.width = numbers[1];
  result.escapement = numbers[2];
  result.orientation = numbers[3];
  result.weight = numbers[4];
  // Only the low byte is kept: 257 stores 1 and -1 stores 255.
  result.italic = static_cast<uint8_t>(numbers[5] & 0xFF);
  result.underline = static_cast<uint8_t>(numbers[6] & 0xFF);
  result.strikeOut = static_cast<uint8_t>(numbers[7] & 0xFF);
  result.charSet = static_cast<uint8_t>(numbers[8] & 0xFF);
  result.outPrecision = static_cast<uint8_t>(numbers[9] & 0xFF);
  result.clipPrecision = static_cast<uint8_t>(numbers[10] & 0xFF);
  result.quality = static_cast<uint8_t>(numbers[11] & 0xFF);
  result.pitchAndFamily = static_cast<uint8_t>(numbers[12] & 0xFF);
  size_t length = end - pos;
  // A longer name is cut to 31 bytes so that the terminator still fits the 32-byte field.
  if (length > kFaceNameSize - 1) length = kFaceNameSize - 1;
  memcpy(result.faceName, value.data() + pos, length);
  result.faceName[length] = '\0';
  *font = result;
  return true;
}

std::string QuoteIfNotEmpty(const std::string& text) {
  // A text already wrapped in quotes gains another pair, and UnquoteProfileValue removes only the
  // outer one, so "\"a\"" reads back as "\"a\"".
  return text.empty() ? std::string() : "\"" + text + "\"";
}

std::string UnquoteProfileValue(const std::string& raw) {
  const std::string stored = AsCString(raw);
  // At least two characters are required, so a lone quote is kept, and the closing quote must
  // match the opening one: "\"abc'" is returned as is.
  if (stored.size() >= 2 && (stored.front() == '"' || stored.front() == '\'') &&
      stored.back() == stored.front()) {
    return stored.substr(1, stored.size() - 2);
  }
  return stored;
}

std::string ParseHeaderFormat(const std::optional<std::string>& value) {
  // A present but empty value stays empty; only an absent key gives the default.
  return value ? *value : std::string(kDefaultHeaderFormat);
}

std::string ParseFooterFormat(const std::optional<std::string>& value) {
  return value ? *value : std::string(kDefaultFooterFormat);
}

std::string CutDefaultAuthor(const std::string& author) {
  // The value is read as a zero-terminated string into a 45-byte buffer.
  std::string text = AsCString(author);
  // The cut at a zero byte comes first, then the length limit: a 50-character name keeps its first
  // 44.
  if (text.size() > kDefaultAuthorMax) text.resize(kDefaultAuthorMax);
  return text;
}

std::string RecentFileKey(int number) {
  // Numbers such as 0 or 5 give an empty string instead of a key.
  if (number < 1 || number > kRecentFileCount) return std::string();
  return "File" + std::to_string(number);
}

}  // namespace settings
}  // namespace qx
