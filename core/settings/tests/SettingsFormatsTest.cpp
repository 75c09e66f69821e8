// Value formats of the settings file: readers against tables of stored
// texts, writers against exact texts, and round trips.
#include "core/settings/SettingsFormats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace qx {
namespace settings {
namespace {

using Opt = std::optional<std::string>;

// An absent or empty value gives the default. Otherwise blanks, a sign and decimal digits are
// read, and reading stops at the first non-digit, giving 0 when there are no digits. 4294967297 is
// 2^32 + 1, so it wraps to 1, and an embedded zero ends the value.
TEST(ProfileInt, DecimalWithBlanksSignAndStopAtNonDigit) {
  struct Case {
    Opt value;
    int32_t expected;
  } cases[] = {
      {std::nullopt, 77},  // absent: the default
      {"", 77},            // empty: the default, as the profile reader gives it
      {"5", 5},
      {"  -3", -3},
      {"+7", 7},
      {"12abc", 12},
      {"abc", 0},
      {" ", 0},
      {"-", 0},
      {"0x10", 0},
      {"4294967297", 1},  // wraps as a 32-bit value
      {"-2147483648", INT32_MIN},
      {std::string("9\0"
                   "9",
                   3),
       9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseProfileInt(c.value, 77), c.expected) << (c.value ? *c.value : "<absent>");
  }
  EXPECT_EQ(FormatProfileInt(-12), "-12");
  EXPECT_EQ(FormatProfileInt(4), "4");
}

// An absent or empty value gives the default. Anything else is read as an integer, where nonzero
// means on, so "garbage" and " 0 " both read as 0 and therefore off.
TEST(Flags, IntegerFlagsReadNonzeroAsOnAndWriteZeroOrOne) {
  struct Case {
    Opt value;
    bool defaultValue;
    bool expected;
  } cases[] = {
      {std::nullopt, true, true}, {std::nullopt, false, false}, {"", true, true},
      {"", false, false},         {"0", true, false},           {"1", false, true},
      {"2", false, true},         {"-1", false, true},          {"garbage", true, false},
      {" 0 ", true, false},       {"01", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseIntFlag(c.value, c.defaultValue), c.expected)
        << (c.value ? *c.value : "<absent>") << " default " << c.defaultValue;
  }
  EXPECT_EQ(FormatIntFlag(true), "1");
  EXPECT_EQ(FormatIntFlag(false), "0");
}

// Only the exact word FALSE, in any case, reads as off. Surrounding blanks, quotes, extra letters
// or an empty value all read as on.
TEST(Flags, WordFlagsAreOnUnlessFalseInAnyCase) {
  struct Case {
    Opt value;
    bool expected;
  } cases[] = {
      {std::nullopt, false},  // absent: the default given (false here)
      {"TRUE", true},        {"FALSE", false}, {"false", false}, {"FaLsE", false}, {"", true},
      {" FALSE", true},      {"FALSE ", true}, {"0", true},      {"no", true},     {"FALSEX", true},
      {"\"FALSE\"", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseWordFlag(c.value, false), c.expected) << (c.value ? *c.value : "<absent>");
  }
  EXPECT_TRUE(ParseWordFlag(std::nullopt, true));
  EXPECT_EQ(FormatWordFlag(true), "TRUE");
  EXPECT_EQ(FormatWordFlag(false), "FALSE");
}

// Each number is read like a profile integer, then reading skips past the next comma. In "1x9,2",
// the 1 ends at 'x', the rest up to the comma is dropped, and 2 is next. 99999999999 minus 23 *
// 2^32 gives 1215752191.
TEST(SizePos, FiveNumbersEachFollowedByAComma) {
  struct Case {
    std::string value;
    WindowSizePos expected;
  } cases[] = {
      {"1,10,20,300,400", {1, 10, 20, 300, 400}},
      {" 3 , -5,+6,7,8", {3, -5, 6, 7, 8}},
      {"1,2", {1, 2, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0}},
      {"a,b,c,d,e", {0, 0, 0, 0, 0}},
      {"1x9,2", {1, 2, 0, 0, 0}},  // stops at the 'x', then past the comma
      {"1,,3", {1, 0, 3, 0, 0}},
      {",,,,7", {0, 0, 0, 0, 7}},
      {"9,8,7,6,5,4,3", {9, 8, 7, 6, 5}},
      {"1 2 3,4", {1, 4, 0, 0, 0}},
      {"99999999999,1", {1215752191, 1, 0, 0, 0}},   // wraps as a 32-bit value
      {std::string("1,2\0,3", 6), {1, 2, 0, 0, 0}},  // the value ends at the zero
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseSizePos(c.value), c.expected) << c.value;
  }
}

// {} checks that all-zero values survive formatting too.
TEST(SizePos, WrittenAsFiveDecimalsAndReadBack) {
  const WindowSizePos values[] = {{1, 10, 20, 300, 400}, {3, -32000, -32000, 160, 28}, {}};
  for (const WindowSizePos& v : values) {
    const std::string text = FormatSizePos(v);
    EXPECT_EQ(ParseSizePos(text), v) << text;
  }
  EXPECT_EQ(FormatSizePos({1, -4, 0, 640, 480}), "1,-4,0,640,480");
}

// Commands 2, 6 and 7 are stored as 1, and every other command from 0 to 11 is stored unchanged.
TEST(SizePos, MinimisedWindowsAreStoredAsNormal) {
  for (int32_t command = 0; command <= 11; ++command) {
    const bool minimised = command == 2 || command == 6 || command == 7;
    EXPECT_EQ(StoredShowCommand(command), minimised ? 1 : command) << command;
  }
}

// Copies at most sizeof - 1 characters, leaving the last byte of faceName to whatever FontSpec
// starts with.
FontSpec SampleFont(const char* face) {
  FontSpec font;
  font.height = -13;
  font.width = 0;
  font.escapement = 0;
  font.orientation = 0;
  font.weight = 700;
  font.italic = 1;
  font.underline = 0;
  font.strikeOut = 0;
  font.charSet = 238;
  font.outPrecision = 3;
  font.clipPrecision = 2;
  font.quality = 1;
  font.pitchAndFamily = 49;
  strncpy(font.faceName, face, sizeof font.faceName - 1);
  return font;
}

TEST(Font, WrittenAsThirteenNumbersAndAQuotedFace) {
  EXPECT_EQ(FormatFont(SampleFont("Courier New")),
            "-13,0,0,0,700,1,0,0,238,3,2,1,49,\"Courier New\"");
}

TEST(Font, RoundTripKeepsEveryFieldAndAFaceWithACommaOrBlanks) {
  for (const char* face : {"Courier New", "Foo, Bar", " x ", "A"}) {
    const FontSpec font = SampleFont(face);
    FontSpec read;
    ASSERT_TRUE(ParseFont(FormatFont(font), &read)) << face;
    EXPECT_TRUE(read == font) << face;
  }
}

// Thirteen comma-ended numbers must come before a quote placed right after the last comma. The
// closing quote is optional and text after it is ignored. A failed read must leave every field of
// the font as it was.
TEST(Font, ReadingNeedsAllFourteenItems) {
  const std::string numbers = "-13,0,0,0,700,1,0,0,238,3,2,1,49,";
  struct Case {
    std::string value;
    bool ok;
    const char* face;  // when ok
  } cases[] = {
      {numbers + "\"Arial\"", true, "Arial"},
      {" -13 , 0 ,0, 0 ,700,1,0,0,238,3,2,1, 49 ,\"Arial\"", true, "Arial"},
      {numbers + "\"Arial", true, "Arial"},  // no closing quote: up to the end
      {numbers + "\"Arial\" trailing", true, "Arial"},
      {"", false, nullptr},
      {"-13,0,0,0,700,1,0,0,238,3,2,1,\"Arial\"", false, nullptr},  // 12 numbers
      {"-13,0,0,0,700,1,0,0,238,3,2,1,49", false, nullptr},         // no face
      {numbers, false, nullptr},
      {numbers + "\"\"", false, nullptr},                     // an empty face is no item
      {numbers + std::string("\"\0x\"", 4), false, nullptr},  // the value ends at the zero
      {numbers + " \"Arial\"", false, nullptr},               // the quote must follow the comma
      {numbers + "Arial", false, nullptr},
      {"-13,0,0,0,x,1,0,0,238,3,2,1,49,\"Arial\"", false, nullptr},
      {"-13;0;0;0;700;1;0;0;238;3;2;1;49;\"Arial\"", false, nullptr},
      {"\"Arial\"", false, nullptr},
  };
  for (const Case& c : cases) {
    // The non-default starting font makes an untouched font distinguishable from a zeroed one.
    FontSpec font = SampleFont("Untouched");
    const FontSpec before = font;
    EXPECT_EQ(ParseFont(c.value, &font), c.ok) << c.value;
    if (c.ok) {
      EXPECT_STREQ(font.faceName, c.face) << c.value;
      EXPECT_EQ(font.weight, 700) << c.value;
      EXPECT_EQ(font.pitchAndFamily, 49) << c.value;
    } else {
      EXPECT_TRUE(font == before) << "a failed read leaves the font: " << c.value;
    }
  }
}

// Byte fields keep the value mod 256: 300 gives 44, -1 gives 255, 256 gives 0 and 511 gives 255.
// Faces longer than 31 characters are cut to 31.
TEST(Font, ByteFieldsTakeTheLowByteAndLongFacesAreCut) {
  FontSpec font;
  ASSERT_TRUE(
      ParseFont("1,2,3,4,5,300,-1,256,511,0,0,0,0,\"" + std::string(40, 'F') + "\"", &font));
  EXPECT_EQ(font.italic, 44);
  EXPECT_EQ(font.underline, 255);
  EXPECT_EQ(font.strikeOut, 0);
  EXPECT_EQ(font.charSet, 255);
  EXPECT_EQ(std::string(font.faceName), std::string(31, 'F'));
  // A face of exactly 31 characters is kept whole.
  ASSERT_TRUE(ParseFont("0,0,0,0,0,0,0,0,0,0,0,0,0,\"" + std::string(31, 'G') + "\"", &font));
  EXPECT_EQ(std::string(font.faceName), std::string(31, 'G'));
  // A face field without a terminator is written cut, never read past its end.
  FontSpec unterminated;
  // Fills the whole field, so FormatFont must stop at the field's size instead of looking for a
  // zero.
  memset(unterminated.faceName, 'H', sizeof unterminated.faceName);
  EXPECT_EQ(FormatFont(unterminated), "0,0,0,0,0,0,0,0,0,0,0,0,0,\"" + std::string(31, 'H') + "\"");
}

// An absent value gives the built-in text, but a stored empty value stays empty.
TEST(Texts, HeaderAndFooterAreQuotedWhenNotEmpty) {
  EXPECT_EQ(QuoteIfNotEmpty("  File: &f  "), "\"  File: &f  \"");
  EXPECT_EQ(QuoteIfNotEmpty(""), "");
  EXPECT_EQ(ParseHeaderFormat(std::nullopt), "File: &f");
  EXPECT_EQ(ParseFooterFormat(std::nullopt), "Page: &p");
  EXPECT_EQ(ParseHeaderFormat(std::string()), "");  // an empty value stays empty
  EXPECT_EQ(ParseFooterFormat(std::string(" x ")), " x ");
}

// One pair is removed only when the value is at least two characters long and starts and ends with
// the same quote character. So a lone quote or mismatched quotes are kept.
TEST(Texts, ProfileReaderRemovesOnePairOfEnclosingQuotes) {
  struct Case {
    const char* stored;
    const char* read;
  } cases[] = {
      {"\"  a  \"", "  a  "}, {"'b'", "b"},   {"\"\"", ""},     {"\"", "\""},
      {"\"a", "\"a"},         {"a\"", "a\""}, {"\"a'", "\"a'"}, {"\"\"x\"\"", "\"x\""},
      {"plain", "plain"},     {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UnquoteProfileValue(c.stored), c.read) << c.stored;
}

// The cut happens at 44 characters or at an embedded zero, whichever comes first.
TEST(Texts, DefaultAuthorKeepsAtMostFortyFourCharacters) {
  EXPECT_EQ(CutDefaultAuthor(""), "");
  EXPECT_EQ(CutDefaultAuthor(std::string(44, 'a')), std::string(44, 'a'));
  EXPECT_EQ(CutDefaultAuthor(std::string(45, 'b')), std::string(44, 'b'));
  EXPECT_EQ(CutDefaultAuthor(std::string(500, 'c')), std::string(44, 'c'));
  EXPECT_EQ(CutDefaultAuthor(std::string("ab\0cd", 5)), "ab");
}

// Only slots 1 to 4 have keys. Any other number gives an empty name.
TEST(RecentFiles, KeysFileOneToFour) {
  EXPECT_EQ(RecentFileKey(1), "File1");
  EXPECT_EQ(RecentFileKey(4), "File4");
  EXPECT_EQ(RecentFileKey(0), "");
  EXPECT_EQ(RecentFileKey(5), "");
}

}  // namespace
}  // namespace settings
}  // namespace qx
