/*
 * Tests the line-based text form of a property set. Formatting a set with FormatPropertyLines and
 * parsing it back must give the same serialized image and the same text. A script password appears
 * only as a placeholder, and a malformed line is reported by its line number. FormatSummaryForDiff
 * must give text that does not depend on the stored order of entries. Sample builds one set with
 * standard summary values, raw values of several other types and a section under another class id,
 * so every value kind passes through both directions.
 */
#include "core/storage/PropertyText.h"

#include <gtest/gtest.h>

#include "core/storage/ScriptProperties.h"

namespace {

// Sets are compared by their serialized bytes. A failed Serialize fails the calling test through
// EXPECT_TRUE, but the string is still returned, so the caller's comparison also runs.
std::string Image(const qx::PropertySet& set) {
  std::string image;
  EXPECT_TRUE(set.Serialize(&image));
  return image;
}

qx::PropertySet Sample() {
  qx::PropertySet set;
  qx::ResetSummaryInfo(&set, "Ann \"A\" \\ Writer", "Host");
  // This value is checked later as the hex text "set system 0x00020A05".
  set.setOriginatingSystem(0x00020A05);
  qx::PropertySection* si = set.FindSection(qx::kFmtidSummaryInformation);
  // The explicit length keeps the embedded NUL bytes, which a plain C-string constructor would
  // stop at, so quoting of CR, LF, NUL and high bytes is exercised.
  si->SetValue(qx::kPidsiComments, qx::EncodeLpstr(std::string("two\r\nlines\0\xE9", 13)));
  // This value reappears in the expected line for property 12 with seven fractional digits, so
  // sub-second units must survive both formatting and parsing.
  si->SetValue(qx::kPidsiCreateDtm, qx::EncodeFiletime(133801632012345678ULL));
  si->SetValue(qx::kPidsiLastSaveDtm, qx::EncodeFiletime(125963012960000000ULL));
  si->SetValue(qx::kPidsiRevNumber, qx::EncodeLpstr("17"));
  // Values of other writers: a string without its NUL, a blob, a vector, an
  // I2, an I8, an empty value, and a section of its own.
  si->Set(40, qx::kVtLpstr, std::string("\x03\0\0\0abc", 7));
  si->Set(41, qx::kVtBlob, std::string("\x02\0\0\0\xAB\x01", 6));
  si->Set(42, qx::kVtVector | qx::kVtI4, std::string("\x01\0\0\0\x05\0\0\0", 8));
  si->Set(43, qx::kVtI2, std::string("\xFE\xFF", 2));
  si->Set(44, qx::kVtI8, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 8));
  si->Set(45, qx::kVtEmpty, "");
  // The section is keyed by a class id that is not one of the named ones. Its lines are expected
  // to start with that id in braces.
  qx::ClassId other = qx::ClassId::FromFields(0x01020304, 0x0506, 0x0708,
                                              {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10});
  set.AddSection(other)->Set(7, qx::kVtR8, std::string(8, '\x11'));
  return set;
}

// Text parsed into a set must serialize to the same bytes, and formatting the parsed set again
// must give identical text. For this sample, each direction is therefore the exact inverse of the
// other.
TEST(PropertyLines, ReadBackToTheSameSet) {
  qx::PropertySet set = Sample();
  std::string lines = qx::FormatPropertyLines(set, 0x200);
  qx::ParsedProperties parsed;
  std::string error;
  // On failure, the parser's error and the full text are printed so the rejected line can be
  // found.
  ASSERT_TRUE(qx::ParsePropertyLines(lines, &parsed, &error)) << error << "\n" << lines;
  EXPECT_FALSE(parsed.passwordHidden);
  EXPECT_EQ(Image(set), Image(parsed.set)) << lines;
  EXPECT_EQ(lines, qx::FormatPropertyLines(parsed.set, 0x200));
  EXPECT_NE(std::string::npos, lines.find("set system 0x00020A05\n"));
  EXPECT_NE(std::string::npos, lines.find("summary 12 64 2025-01-01T00:00:01.2345678Z\n"));
  // Property 40 was stored without a terminating NUL. It is written as hex of its whole encoding,
  // count included, instead of as a quoted string, so its exact bytes come back.
  EXPECT_NE(std::string::npos, lines.find("summary 40 30 0x03000000616263\n"));
  EXPECT_NE(std::string::npos, lines.find("{01020304-0506-0708-090A-0B0C0D0E0F10} 7 5 0x"));
}

// The password must be neither in plain form nor scrambled in the text. Parsing the "(protected)"
// placeholder must set passwordHidden and keep the entry first in the script section, so the
// parsed set still counts as protected.
TEST(PropertyLines, APasswordIsNeverWritten) {
  qx::PropertySet set = Sample();
  // The lambda is the random source. A fixed value makes the stored field reproducible.
  qx::SetScriptPassword(&set, "Secret", [] { return 70u; });
  std::string lines = qx::FormatPropertyLines(set, 0x200);
  EXPECT_NE(std::string::npos, lines.find("script 21 30 (protected)\n"));
  EXPECT_EQ(std::string::npos, lines.find("Secret"));
  std::string scrambled = qx::StoredScriptPassword(set);
  EXPECT_EQ(std::string::npos, lines.find("`rpr")) << "scrambled bytes";  // 'S' + 13 ...
  qx::ParsedProperties parsed;
  ASSERT_TRUE(qx::ParsePropertyLines(lines, &parsed, nullptr));
  EXPECT_TRUE(parsed.passwordHidden);
  // Its place is kept: the script section still starts with the password.
  const qx::PropertySection* sc = parsed.set.FindSection(qx::kFmtidScriptInfo);
  ASSERT_NE(nullptr, sc);
  EXPECT_EQ(qx::kPidScriptPassword, sc->entries().front().id());
  EXPECT_TRUE(qx::IsPasswordProtected(parsed.set));
}

// Every input must fail, and the error must begin with the number of the offending line. The cases
// cover an open quote, a bad value after a valid first line, a non-existent date, a duplicate id,
// an unknown type, a count beyond its bytes, an unknown section name, an I2 out of range and
// malformed set lines.
TEST(PropertyLines, BadLinesAreNamed) {
  struct Case {
    const char* text;
    const char* line;
  } cases[] = {
      {"summary 2 30 \"unterminated\n", "line 1"},
      {"script 2.00\nsummary 9 3 12x\n", "line 2"},
      {"summary 12 64 2001-02-29T00:00:00Z\n", "line 1"},  // not a leap year
      {"summary 12 64 2001-01-01T00:00:00.5Z\n", "line 1"},
      {"summary 2 30 \"a\"\nsummary 2 30 \"b\"\n", "line 2"},
      {"summary 2 999 0x00\n", "line 1"},
      {"summary 2 30 0x05000000ab\n", "line 1"},  // count beyond the bytes
      {"somewhere 2 30 \"a\"\n", "line 1"},
      {"summary 43 2 40000\n", "line 1"},
      {"set system 12\n", "line 1"},
      {"set class {nope}\n", "line 1"},
  };
  for (const Case& c : cases) {
    qx::ParsedProperties parsed;
    std::string error;
    EXPECT_FALSE(qx::ParsePropertyLines(c.text, &parsed, &error)) << c.text;
    // find returning 0 means the message starts with the expected "line N".
    EXPECT_EQ(0u, error.find(c.line)) << c.text << " -> " << error;
  }
}

// The text begins with Title and lists named summary fields in a fixed order before numbered
// properties. The password appears only as "Password: set".
TEST(PropertyLines, SummaryForDiffHasAFixedOrderAndNoPassword) {
  qx::PropertySet a = Sample();
  qx::SetScriptPassword(&a, "Secret", [] { return 70u; });
  std::string text = qx::FormatSummaryForDiff(a);
  EXPECT_EQ(0u, text.find("Title: \"\"\n"));
  EXPECT_LT(text.find("Author: "), text.find("Comments: "));
  EXPECT_LT(text.find("Product: \"Host\""), text.find("Property 40: "));
  EXPECT_LT(text.find("Property 40: "), text.find("Property 45: "));
  EXPECT_NE(std::string::npos, text.find("Revision Number: \"17\"\n"));
  EXPECT_NE(std::string::npos, text.find("Format: 2.00\nPassword: set\n"));
  EXPECT_EQ(std::string::npos, text.find("Secret"));
  // The stored order of the properties does not change the text.
  qx::PropertySet b;
  // Removing everything a default set holds leaves b with only the two sections copied below.
  b.RemoveAllSections();
  qx::PropertySection* bs = b.AddSection(qx::kFmtidSummaryInformation);
  const qx::PropertySection* as = a.FindSection(qx::kFmtidSummaryInformation);
  // Copying in reverse gives b the same entries in another stored order, which must not change the
  // text.
  for (auto it = as->entries().rbegin(); it != as->entries().rend(); ++it)
    bs->Set(it->id(), it->type(), it->encoded());
  qx::PropertySection* bsc = b.AddSection(qx::kFmtidScriptInfo);
  for (const qx::PropertyEntry& e : a.FindSection(qx::kFmtidScriptInfo)->entries())
    bsc->Set(e.id(), e.type(), e.encoded());
  EXPECT_EQ(text, qx::FormatSummaryForDiff(b));
}

}  // namespace
