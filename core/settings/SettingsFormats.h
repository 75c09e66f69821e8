#pragma once
// Value formats of the script editor's settings file ("qx.ini"): integer
// flags, "TRUE"/"FALSE" words, window placements ("SizePos",
// "WatchWindowSizePos"), the view font ("Font"), quoted header and footer
// formats, the default author, the editor colours and the recent-file keys.
// Every reader accepts any byte string: a value it cannot use gives the
// default or a defined value, never an error. A value ends at its first zero
// byte, as it does for the profile reader.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qx {
namespace settings {

// ---------------------------------------------------------------------------
// Integers and flags
// ---------------------------------------------------------------------------

// A profile integer as the profile reader gives it: absent or empty -> the
// default; otherwise leading blanks, an optional sign and decimal digits,
// reading stops at the first other character (no digits -> 0). Values beyond
// 32 bits wrap around as a 32-bit register does.
int32_t ParseProfileInt(const std::optional<std::string>& value, int32_t defaultValue);
std::string FormatProfileInt(int32_t value);  // decimal

// Integer flags: written as "0" or "1"; any nonzero value reads as on.
bool ParseIntFlag(const std::optional<std::string>& value, bool defaultValue);
std::string FormatIntFlag(bool on);

// Word flags: written as "TRUE" or "FALSE"; read as on unless the value is
// "FALSE" in any case (an empty value reads as on); absent -> the default.
bool ParseWordFlag(const std::optional<std::string>& value, bool defaultValue);
std::string FormatWordFlag(bool on);

// ---------------------------------------------------------------------------
// Window placement: "%d,%d,%d,%d,%d"
// ---------------------------------------------------------------------------

struct WindowSizePos {
  int32_t showCommand = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const WindowSizePos& o) const {
    return showCommand == o.showCommand && left == o.left && top == o.top && width == o.width &&
           height == o.height;
  }
};

// Reads the five numbers: each a decimal integer (leading blanks and a sign
// allowed, reading stops at the first non-digit), then the reader moves past
// the next comma; missing numbers read as 0.
WindowSizePos ParseSizePos(const std::string& value);
std::string FormatSizePos(const WindowSizePos& value);
// The show command that is stored: a minimised window (show commands 2, 6
// and 7) is stored as 1, normal.
int32_t StoredShowCommand(int32_t showCommand);
// Buffer the variables window reads "WatchWindowSizePos" with (63 characters).
constexpr size_t kWatchWindowSizePosBuffer = 64;

// ---------------------------------------------------------------------------
// Font: 13 numbers and a quoted face name
// ---------------------------------------------------------------------------

constexpr size_t kFaceNameSize = 32;  // bytes of the face name, terminator included

// The fields of a logical font in the order they are stored.
struct FontSpec {
  int32_t height = 0;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 0;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charSet = 0;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 0;
  char faceName[kFaceNameSize] = {};
};
bool operator==(const FontSpec& a, const FontSpec& b);

// "h,w,esc,orient,weight,italic,underline,strike,charset,outprec,clipprec,
// quality,pitch,"face"" - the one-byte fields as unsigned numbers.
std::string FormatFont(const FontSpec& font);
// Reads 13 integers, each followed by a comma with blanks allowed around it,
// then a double quote and the face name up to the next double quote (or the
// end). True only when all 14 items were read; the one-byte fields take the
// low byte. An empty face name is not an item, so it gives false. A face name
// longer than 31 characters is cut to fit the 32-byte field.
bool ParseFont(const std::string& value, FontSpec* font);

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

// Header and footer formats are written inside double quotes when not empty,
// so that their blanks survive; an empty text is written as an empty value.
std::string QuoteIfNotEmpty(const std::string& text);
// What the profile reader returns for a stored value: one pair of enclosing
// double (or single) quotes is removed.
std::string UnquoteProfileValue(const std::string& stored);
constexpr const char kDefaultHeaderFormat[] = "File: &f";
constexpr const char kDefaultFooterFormat[] = "Page: &p";
// The value read (already unquoted), or the default when the key is absent.
std::string ParseHeaderFormat(const std::optional<std::string>& value);
std::string ParseFooterFormat(const std::optional<std::string>& value);

// "DefaultAuthor" is read into a 45-byte buffer: at most 44 characters.
constexpr size_t kDefaultAuthorMax = 44;
std::string CutDefaultAuthor(const std::string& author);

// The editor colours ("QX Editor Colors", ten numbers) are read and written
// by the colour table itself: core/ledit/Colours.h.

// ---------------------------------------------------------------------------
// Recent files
// ---------------------------------------------------------------------------

constexpr int kRecentFileCount = 4;
// "File1" to "File4"; empty for a number outside 1..4.
std::string RecentFileKey(int number);

}  // namespace settings
}  // namespace qx
