/*
 * Tests storing, checking and removing the scrambled script password, and reading a short or
 * missing stored field. It also tests formatting FILETIME values as UTC text, and quoting and
 * formatting single property values. Protection is read from the summary security value, while the
 * password sits in the script section as a fixed-width string. Fixed makes the random filler
 * reproducible.
 */
#include "core/storage/ScriptProperties.h"

#include <gtest/gtest.h>

namespace {

qx::RandomSource Fixed(unsigned v) {
  return [v]() { return v; };
}

// The password is set, compared ignoring case, carried through serialization, then removed.
TEST(ScriptPassword, ProtectCheckAndRemove) {
  qx::PropertySet set;
  qx::ResetSummaryInfo(&set, "a", "b");
  EXPECT_FALSE(qx::IsPasswordProtected(set));
  EXPECT_TRUE(qx::PasswordMatches(set, "anything"));

  qx::SetScriptPassword(&set, "Open", Fixed(5));
  EXPECT_TRUE(qx::IsPasswordProtected(set));
  const qx::PropertyEntry* stored =
      set.FindSection(qx::kFmtidScriptInfo)->Find(qx::kPidScriptPassword);
  ASSERT_NE(nullptr, stored);
  EXPECT_EQ(qx::kVtLpstr, stored->type());
  // The data size is the ten-character field plus its NUL, whatever the password length.
  EXPECT_EQ(11u, stored->DataSize()) << "the field is always 10 characters and the NUL";
  EXPECT_EQ("Open", qx::StoredScriptPassword(set));
  EXPECT_TRUE(qx::PasswordMatches(set, "oPEN"));
  EXPECT_FALSE(qx::PasswordMatches(set, "Ope"));
  // A prefix of the password or an empty guess must not match a protected set.
  EXPECT_FALSE(qx::PasswordMatches(set, ""));

  // The protection survives a write and a read.
  std::string image;
  ASSERT_TRUE(set.Serialize(&image));
  qx::PropertySet back;
  ASSERT_TRUE(back.Deserialize(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
  EXPECT_TRUE(qx::PasswordMatches(back, "OPEN"));
  EXPECT_FALSE(qx::PasswordMatches(back, "closed"));

  qx::SetScriptPassword(&set, "", Fixed(5));
  EXPECT_FALSE(qx::IsPasswordProtected(set));
  EXPECT_EQ("", set.FindSection(qx::kFmtidScriptInfo)->GetString(qx::kPidScriptPassword));
  // Once removed, the stored value is empty and reads back as no password.
  EXPECT_EQ("", qx::StoredScriptPassword(set)) << "the empty value holds no password";
}

// A protected flag with no stored password opens only with the empty password.
TEST(ScriptPassword, ProtectedWithoutStoredPasswordOpensWithAnEmptyOne) {
  qx::PropertySet set;
  qx::ResetSummaryInfo(&set, "a", "b");
  set.FindSection(qx::kFmtidSummaryInformation)->SetValue(qx::kPidsiSecurity, qx::EncodeI4(1));
  EXPECT_EQ("", qx::StoredScriptPassword(set));
  EXPECT_TRUE(qx::PasswordMatches(set, ""));
  EXPECT_FALSE(qx::PasswordMatches(set, "\xF3"));
}

// The field is written by hand: two bytes, no NUL, shorter than the usual ten. Each byte is its
// letter plus 13, and StoredScriptPassword must return the letters without reading past the field.
TEST(ScriptPassword, ShortStoredPasswordIsReadSafely) {
  qx::PropertySet set;
  qx::ResetSummaryInfo(&set, "a", "b");
  set.FindSection(qx::kFmtidSummaryInformation)->SetValue(qx::kPidsiSecurity, qx::EncodeI4(1));
  // "ab" stored scrambled without terminator and only 2 characters long.
  std::string field = {static_cast<char>('a' + 13), static_cast<char>('b' + 13)};
  // A four-byte little-endian length of 2, then the two field bytes.
  std::string encoded = std::string("\x02\0\0\0", 4) + field;
  ASSERT_TRUE(
      set.FindSection(qx::kFmtidScriptInfo)->Set(qx::kPidScriptPassword, qx::kVtLpstr, encoded));
  EXPECT_EQ("ab", qx::StoredScriptPassword(set));
  EXPECT_TRUE(qx::PasswordMatches(set, "AB"));
}

struct TimeCase {
  uint64_t filetime;
  const char* text;
};

class FiletimeText : public ::testing::TestWithParam<TimeCase> {};

// Zero formats as the bare "0", and whole seconds drop the fraction. Any other fraction keeps all
// seven digits of 100 ns units, trailing zeros included.
TEST_P(FiletimeText, Formats) {
  EXPECT_EQ(GetParam().text, qx::FormatFiletime(GetParam().filetime));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FiletimeText,
    ::testing::Values(TimeCase{0, "0"}, TimeCase{1, "1601-01-01T00:00:00.0000001Z"},
                      TimeCase{116444736000000000ULL, "1970-01-01T00:00:00Z"},
                      // 2000-02-29 12:34:56 (leap day of a century leap year)
                      TimeCase{125963012960000000ULL, "2000-02-29T12:34:56Z"},
                      TimeCase{133801632000000000ULL, "2025-01-01T00:00:00Z"},
                      // parts of a second are kept to the 100 ns unit
                      TimeCase{133801632012345670ULL, "2025-01-01T00:00:01.2345670Z"}));

// Quote and backslash get a backslash. Control bytes and bytes from 0x7F up become uppercase \xHH,
// while "~" stays. Integers print signed, so the I2 bytes give -2, and blobs print as hex of their
// whole encoding including the count.
TEST(PropertyText, StringsAreQuotedAndEscaped) {
  EXPECT_EQ("\"plain\"", qx::QuoteBytes("plain"));
  EXPECT_EQ("\"q\\\"b\\\\\\x0D\\x0A\\x7F\\xE9~\"", qx::QuoteBytes("q\"b\\\r\n\x7F\xE9~"));
  qx::PropertySection sec(qx::kFmtidScriptInfo);
  sec.Set(1, qx::kVtLpstr, qx::EncodeLpstr("a\tb"));
  sec.Set(2, qx::kVtI4, qx::EncodeI4(-7));
  sec.Set(3, qx::kVtFiletime, qx::EncodeFiletime(116444736000000000ULL));
  sec.Set(4, qx::kVtBlob, std::string("\x02\0\0\0\xAB\x01", 6));
  sec.Set(5, qx::kVtI2, std::string("\xFE\xFF", 2));
  EXPECT_EQ("\"a\\x09b\"", qx::FormatPropertyValue(*sec.Find(1)));
  EXPECT_EQ("-7", qx::FormatPropertyValue(*sec.Find(2)));
  EXPECT_EQ("1970-01-01T00:00:00Z", qx::FormatPropertyValue(*sec.Find(3)));
  EXPECT_EQ("0x02000000AB01", qx::FormatPropertyValue(*sec.Find(4)));
  EXPECT_EQ("-2", qx::FormatPropertyValue(*sec.Find(5)));
}

}  // namespace
