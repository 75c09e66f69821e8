/*
 * Checks that the property set round trips every stored type with the right padding, and covers
 * section edits, the default summary set and its byte layout, the 4096-byte image limit, refusal
 * of truncated or inconsistent streams, and what a save changes. Images are made either by
 * Serialize or by hand from the Le32 helper. They are read back through Parse, or Rd32 reads them
 * at fixed header offsets, or known fields are overwritten first. Each test builds its own
 * PropertySet, so no state carries between tests.
 */
#include "core/storage/PropertySet.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using qx::ClassId;
using qx::PropertyEntry;
using qx::PropertySection;
using qx::PropertySet;

// Builds a little-endian word with the low byte first, so Le32(3) is 03 00 00 00; hand-made
// streams and counted values are assembled from these.
std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// Reads a little-endian word by shifting in bytes from index at+3 down to at; there is no bounds
// check, so callers keep at+4 within the string.
uint32_t Rd32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
  return v;
}

// Passes the string's bytes to Deserialize; error may stay null when a test only needs the result.
bool Parse(PropertySet* set, const std::string& image, std::string* error = nullptr) {
  return set->Deserialize(reinterpret_cast<const uint8_t*>(image.data()), image.size(), error);
}

// A format and class id that differs from the ids the library names, used wherever a test needs a
// section with no predefined meaning.
const ClassId kOther = ClassId::FromFields(0x01020304, 0x0506, 0x0708,
                                           {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10});

// ---- every type code: encoding, padding, round trip ----

struct TypeCase {
  uint32_t type;
  std::string encoded;  // the value as stored
  // For example a VT_I2 stores 2 bytes but takes 4, because each value is padded to a multiple of
  // 4.
  size_t padded;        // bytes the value takes in the stream, padding included
};

class TypeCodes : public ::testing::TestWithParam<TypeCase> {};

// Stores one property of the given type in a fresh section, checks the serialized bytes of type
// word, value and zero padding, then reads the image back and compares type and encoding.
TEST_P(TypeCodes, RoundTripWithPadding) {
  const TypeCase& c = GetParam();
  PropertySet set;
  PropertySection* sec = set.AddSection(kOther);
  ASSERT_TRUE(sec->Set(7, c.type, c.encoded)) << "type " << c.type;
  std::string image;
  ASSERT_TRUE(set.Serialize(&image));
  // Header 28 + one table entry 20 + section header 8 + one property entry 8.
  const size_t propAt = 28 + 20 + 8 + 8;
  // The value starts after its 4-byte type word, so the image ends exactly at propAt + 4 + padded;
  // with padded 12 for a five-byte VT_LPSTR the image is 80 bytes.
  ASSERT_EQ(propAt + 4 + c.padded, image.size()) << "type " << c.type;
  EXPECT_EQ(c.type, Rd32(image, propAt));
  EXPECT_EQ(c.encoded, image.substr(propAt + 4, c.encoded.size()));
  for (size_t i = propAt + 4 + c.encoded.size(); i < image.size(); ++i) {
    EXPECT_EQ(0, image[i]) << "padding byte " << i << " of type " << c.type;
  }
  // The single section begins at 48 (28-byte header plus one 20-byte table entry) and runs to the
  // end of the image, so its stored size is image.size() - 48.
  EXPECT_EQ(image.size() - 48, Rd32(image, 48)) << "section size";
  PropertySet back;
  ASSERT_TRUE(Parse(&back, image));
  const PropertyEntry* e = back.FindSection(kOther)->Find(7);
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(c.type, e->type());
  EXPECT_EQ(c.encoded, e->encoded());
}

std::string Bytes(size_t n, char fill) {
  return std::string(n, fill);
}

// Counted values: a VT_LPSTR count includes the NUL, so Le32(5) + "abcd\0" is 9 bytes padded to
// 12. Codes 65 to 71 carry a byte count and then that many bytes, so code 70 takes 4 + 5 = 9
// bytes, padded to 12. A vector of VT_EMPTY is only its count.
INSTANTIATE_TEST_SUITE_P(
    Table, TypeCodes,
    ::testing::Values(
        TypeCase{qx::kVtEmpty, "", 0}, TypeCase{qx::kVtI2, Bytes(2, 'a'), 4},
        TypeCase{qx::kVtBool, Bytes(2, '\xFF'), 4}, TypeCase{qx::kVtI4, Bytes(4, 'b'), 4},
        TypeCase{qx::kVtR4, Bytes(4, 'c'), 4}, TypeCase{qx::kVtR8, Bytes(8, 'd'), 8},
        TypeCase{qx::kVtCy, Bytes(8, 'e'), 8}, TypeCase{qx::kVtDate, Bytes(8, 'f'), 8},
        TypeCase{qx::kVtI8, Bytes(8, 'g'), 8}, TypeCase{qx::kVtFiletime, Bytes(8, 'h'), 8},
        TypeCase{qx::kVtBstr, Le32(3) + "ab" + std::string(1, '\0'), 8},
        TypeCase{qx::kVtLpstr, Le32(1) + std::string(1, '\0'), 8},
        TypeCase{qx::kVtLpstr, Le32(4) + "abc" + std::string(1, '\0'), 8},
        TypeCase{qx::kVtLpstr, Le32(5) + "abcd" + std::string(1, '\0'), 12},
        TypeCase{qx::kVtLpwstr, Le32(3) + Bytes(6, 'w'), 12},  // count is in characters
        TypeCase{65, Le32(1) + "x", 8}, TypeCase{66, Le32(0), 4}, TypeCase{67, Le32(2) + "yy", 8},
        TypeCase{68, Le32(3) + "zzz", 8}, TypeCase{69, Le32(4) + "1234", 8},
        TypeCase{70, Le32(5) + "12345", 12}, TypeCase{71, Le32(6) + "123456", 12},
        TypeCase{qx::kVtClsid, Le32(16) + Bytes(16, 'C'), 20},
        // Vectors: element count, then each element encoded as a scalar.
        TypeCase{qx::kVtVector | qx::kVtI2, Le32(3) + Bytes(6, 's'), 12},
        TypeCase{qx::kVtVector | qx::kVtI4, Le32(2) + Bytes(8, 'i'), 12},
        TypeCase{qx::kVtVector | qx::kVtEmpty, Le32(5), 4},
        TypeCase{
            qx::kVtVector | qx::kVtLpstr,
            Le32(2) + Le32(2) + "a" + std::string(1, '\0') + Le32(3) + "bc" + std::string(1, '\0'),
            20},
        TypeCase{qx::kVtVector | qx::kVtLpwstr, Le32(1) + Le32(1) + Bytes(2, 'u'), 12},
        TypeCase{qx::kVtVector | qx::kVtFiletime, Le32(0), 4}));

// Refused codes include ones outside the supported list, codes with the 0x2000 and 0x4000 flags,
// vectors of a refused base type, and all ones; a refused Set must leave no entry behind.
TEST(PropertySetTypes, OtherCodesAreRefused) {
  for (uint32_t type : {1u, 9u, 10u, 12u, 13u, 16u, 17u, 18u, 19u, 21u, 63u, 73u, 0x2003u, 0x4003u,
                        0x1000u | 1u, 0x1000u | 73u, 0xFFFFFFFFu}) {
    PropertySection sec(kOther);
    EXPECT_FALSE(sec.Set(1, type, Le32(0))) << "type " << type;
    EXPECT_EQ(nullptr, sec.Find(1)) << "an unstorable property must not be kept, type " << type;
  }
}

// Set checks the encoding against the type: a fixed-size type needs exactly its width, and a
// counted one needs the count to match the bytes that follow.
TEST(PropertySetTypes, SetRefusesValuesThatDoNotMatchTheirType) {
  PropertySection sec(kOther);
  EXPECT_FALSE(sec.Set(1, qx::kVtI4, "abc"));              // short
  EXPECT_FALSE(sec.Set(1, qx::kVtI4, "abcde"));            // long
  EXPECT_FALSE(sec.Set(1, qx::kVtLpstr, Le32(9) + "ab"));  // count beyond the bytes
  EXPECT_FALSE(sec.Set(1, qx::kVtLpstr, Le32(1) + "ab"));  // trailing bytes
  EXPECT_TRUE(sec.entries().empty());
}

// ---- section operations ----

TEST(PropertySectionOps, GetSetAndSetValue) {
  // Get returns a C string for counted types. GetI4 decodes a VT_I4, and Set on an existing id
  // replaces the entry where it stands.
  PropertySection sec(kOther);
  EXPECT_EQ(nullptr, sec.Get(4));
  ASSERT_TRUE(sec.Set(4, qx::kVtLpstr, qx::EncodeLpstr("Ann")));
  ASSERT_TRUE(sec.Set(2, qx::kVtI4, qx::EncodeI4(-5)));
  EXPECT_STREQ("Ann", sec.Get(4));  // counted type: the bytes after the count
  int32_t v = 0;
  ASSERT_TRUE(sec.GetI4(2, &v));
  EXPECT_EQ(-5, v);

  // Set with a type replaces value and type in place, keeping the order.
  ASSERT_TRUE(sec.Set(4, qx::kVtI4, qx::EncodeI4(9)));
  ASSERT_EQ(2u, sec.entries().size());
  EXPECT_EQ(4u, sec.entries()[0].id());
  EXPECT_EQ(qx::kVtI4, sec.entries()[0].type());

  // Set without a type keeps the type and refuses what does not fit it.
  EXPECT_TRUE(sec.SetValue(2, qx::EncodeI4(11)));
  // SetValue validates the new bytes against the stored type, so an LPSTR encoding for a VT_I4
  // property is refused and the old value 11 stays.
  EXPECT_FALSE(sec.SetValue(2, qx::EncodeLpstr("x")));
  ASSERT_TRUE(sec.GetI4(2, &v));
  EXPECT_EQ(11, v);
  // ... and does nothing for an absent property or one of type VT_EMPTY.
  EXPECT_FALSE(sec.SetValue(99, qx::EncodeI4(1)));
  EXPECT_EQ(nullptr, sec.Find(99));
  // A VT_EMPTY property cannot take a value through SetValue; its type must still read VT_EMPTY
  // afterwards.
  ASSERT_TRUE(sec.Set(3, qx::kVtEmpty, ""));
  EXPECT_FALSE(sec.SetValue(3, ""));
  EXPECT_FALSE(sec.SetValue(3, qx::EncodeI4(1)));
  EXPECT_EQ(qx::kVtEmpty, sec.Find(3)->type());
}

// Le32(3) + "abc" has no NUL but is accepted; Get must still return a terminated "abc", and a zero
// count reads as the empty string.
TEST(PropertySectionOps, LpstrWithoutTerminatorStillReadsAsString) {
  // A file may store a VT_LPSTR whose bytes lack the NUL; the value must still
  // end in memory.
  std::string bytes = Le32(3) + "abc";
  PropertySection sec(kOther);
  ASSERT_TRUE(sec.Set(1, qx::kVtLpstr, bytes));
  EXPECT_STREQ("abc", sec.Get(1));
  ASSERT_TRUE(sec.Set(2, qx::kVtLpstr, Le32(0)));
  EXPECT_STREQ("", sec.Get(2));
}

// Sections keep the order they were added in, and FindSection looks them up by format id.
TEST(PropertySetOps, FindAddAndRemoveSections) {
  PropertySet set;
  EXPECT_EQ(nullptr, set.FindSection(kOther));
  set.AddSection(qx::kFmtidSummaryInformation);
  set.AddSection(kOther);
  ASSERT_EQ(2u, set.sections().size());
  EXPECT_EQ(kOther, set.sections()[1].formatId());
  EXPECT_NE(nullptr, set.FindSection(kOther));
  set.RemoveAllSections();
  EXPECT_TRUE(set.sections().empty());
}

// ---- the initial set and its exact layout ----

TEST(SummaryInfoDefaults, SectionsAndOrderAndValues) {
  // The class id set here is overwritten, because ResetSummaryInfo installs the script storage
  // class id.
  PropertySet set;
  set.setClassId(kOther);
  qx::ResetSummaryInfo(&set, "Jo Writer", "Host App");
  EXPECT_EQ(qx::kClsidScriptStorage, set.classId());
  ASSERT_EQ(2u, set.sections().size());
  const PropertySection& si = set.sections()[0];
  const PropertySection& sc = set.sections()[1];
  EXPECT_EQ(qx::kFmtidSummaryInformation, si.formatId());
  EXPECT_EQ(qx::kFmtidScriptInfo, sc.formatId());
  // ResetSummaryInfo writes the summary properties in this fixed order rather than by id; types
  // 30, 64 and 3 are the standard codes for VT_LPSTR, VT_FILETIME and VT_I4.
  const uint32_t siOrder[] = {4, 2, 6, 8, 18, 9, 12, 11, 13, 19, 3, 5, 7, 17, 10, 14, 15, 16};
  const uint32_t siTypes[] = {30, 30, 30, 30, 30, 30, 64, 64, 64, 3, 30, 30, 30, 30, 64, 3, 3, 3};
  ASSERT_EQ(18u, si.entries().size());
  for (size_t i = 0; i < 18; ++i) {
    EXPECT_EQ(siOrder[i], si.entries()[i].id()) << "position " << i;
    EXPECT_EQ(siTypes[i], si.entries()[i].type()) << "position " << i;
  }
  EXPECT_EQ("Jo Writer", si.GetString(qx::kPidsiAuthor));
  EXPECT_EQ("Host App", si.GetString(qx::kPidsiAppName));
  EXPECT_EQ("1", si.GetString(qx::kPidsiRevNumber));
  EXPECT_EQ("", si.GetString(qx::kPidsiLastAuthor));
  ASSERT_EQ(3u, sc.entries().size());
  EXPECT_EQ(21u, sc.entries()[0].id());
  EXPECT_EQ(20u, sc.entries()[1].id());
  EXPECT_EQ(22u, sc.entries()[2].id());
  EXPECT_EQ("", sc.GetString(qx::kPidScriptPassword));
  int32_t version = 0;
  ASSERT_TRUE(sc.GetI4(qx::kPidScriptVersion, &version));
  // ScriptFormatVersion takes the high 16 bits of the stored version: 0x0200040A >> 16 gives
  // 0x200.
  EXPECT_EQ(0x0200040A, version);
  EXPECT_EQ(0x200, qx::ScriptFormatVersion(set));
}

// The author is cut to 44 characters and the application name to 31, whatever the input length.
TEST(SummaryInfoDefaults, LongAuthorAndAppNameAreCutToTheirBuffers) {
  PropertySet set;
  qx::ResetSummaryInfo(&set, std::string(60, 'a'), std::string(40, 'b'));
  const PropertySection* si = set.FindSection(qx::kFmtidSummaryInformation);
  EXPECT_EQ(std::string(44, 'a'), si->GetString(qx::kPidsiAuthor));
  EXPECT_EQ(std::string(31, 'b'), si->GetString(qx::kPidsiAppName));
}

// Header layout: byte-order mark FE FF, a zero word, originating system at 4 (0x0A05 with 2 in the
// high word gives 0x00020A05), class id at 8, section count at 24, then 20-byte entries at 28 and
// 48 whose offsets sit at 44 and 64.
TEST(SummaryInfoDefaults, SerializedHeaderAndSectionLayout) {
  PropertySet set;
  set.setOriginatingSystem(qx::OriginatingSystemWord(0x0A05));
  qx::ResetSummaryInfo(&set, "", "App");
  std::string image;
  ASSERT_TRUE(set.Serialize(&image));
  EXPECT_EQ('\xFE', image[0]);
  EXPECT_EQ('\xFF', image[1]);
  EXPECT_EQ(0u, static_cast<uint8_t>(image[2]) | static_cast<uint8_t>(image[3]));
  EXPECT_EQ(0x00020A05u, Rd32(image, 4));
  EXPECT_EQ(0, std::memcmp(image.data() + 8, qx::kClsidScriptStorage.bytes.data(), 16));
  EXPECT_EQ(2u, Rd32(image, 24));
  EXPECT_EQ(0, std::memcmp(image.data() + 28, qx::kFmtidSummaryInformation.bytes.data(), 16));
  // The first section directly follows the table; the second directly follows the first.
  uint32_t first = Rd32(image, 44);
  // Two table entries end at 28 + 2 * 20 = 68, where the first section starts.
  EXPECT_EQ(68u, first);
  uint32_t second = Rd32(image, 64);
  EXPECT_EQ(first + Rd32(image, first), second);
  EXPECT_EQ(image.size(), second + Rd32(image, second));
  EXPECT_EQ(18u, Rd32(image, first + 4));
  EXPECT_EQ(3u, Rd32(image, second + 4));
  // Properties follow the table in table order, each 4-aligned.
  uint32_t expectAt = 8 + 8 * 18;
  for (uint32_t k = 0; k < 18; ++k) {
    EXPECT_EQ(expectAt, Rd32(image, first + 12 + 8 * k)) << "property " << k;
    expectAt += 4 + ((set.sections()[0].entries()[k].encoded().size() + 3) & ~3u);
  }
  EXPECT_EQ(expectAt, Rd32(image, first));
  // "App" is stored as count 4 then the bytes with the NUL.
  PropertySet back;
  ASSERT_TRUE(Parse(&back, image));
  std::string again;
  ASSERT_TRUE(back.Serialize(&again));
  EXPECT_EQ(image, again) << "a read set must write back byte for byte";
}

// fixed = 72, so 4023 characters plus the NUL make a 4024-byte counted value, already 4-aligned,
// for a total of exactly 4096. One more character pads to 4028 and the image would be 4100.
TEST(PropertySetLimit, ImageOf4096BytesFitsAndOneMoreDoesNot) {
  // One section with one VT_LPSTR: 28 + 20 + 8 + 8 + 4 + 4 (count) + text.
  const size_t fixed = 28 + 20 + 8 + 8 + 4 + 4;
  PropertySet set;
  PropertySection* sec = set.AddSection(kOther);
  std::string image;
  ASSERT_TRUE(sec->Set(6, qx::kVtLpstr, qx::EncodeLpstr(std::string(4096 - fixed - 1, 'c'))));
  ASSERT_TRUE(set.Serialize(&image));
  EXPECT_EQ(4096u, image.size());
  ASSERT_TRUE(sec->Set(6, qx::kVtLpstr, qx::EncodeLpstr(std::string(4096 - fixed, 'c'))));
  std::string untouched = "keep";
  // A failed Serialize must leave the output string as it was.
  EXPECT_FALSE(set.Serialize(&untouched));
  EXPECT_EQ("keep", untouched) << "a failed serialization must not hand out a partial image";
}

// The default set already holds 18 summary and 3 script properties, so 1024 characters of comments
// still fit in 4096 bytes and 4000 do not.
TEST(PropertySetLimit, LongCommentsInTheDefaultSetFail) {
  PropertySet set;
  qx::ResetSummaryInfo(&set, "a", "b");
  set.FindSection(qx::kFmtidSummaryInformation)
      ->SetValue(qx::kPidsiComments, qx::EncodeLpstr(std::string(1024, 'x')));
  std::string image;
  EXPECT_TRUE(set.Serialize(&image)) << "the dialog's 1024 characters of comments fit";
  set.FindSection(qx::kFmtidSummaryInformation)
      ->SetValue(qx::kPidsiComments, qx::EncodeLpstr(std::string(4000, 'x')));
  EXPECT_FALSE(set.Serialize(&image));
}

// ---- bad streams ----

std::string ValidImage() {
  PropertySet set;
  qx::ResetSummaryInfo(&set, "author", "app");
  std::string image;
  set.Serialize(&image);
  return image;
}

// Cuts the image at every length short of the whole. Each prefix must fail with a message, and the
// set filled beforehand by ResetSummaryInfo must keep its author "keep".
TEST(PropertySetRead, EveryTruncationFailsCleanly) {
  std::string image = ValidImage();
  for (size_t n = 0; n < image.size(); ++n) {
    PropertySet set;
    qx::ResetSummaryInfo(&set, "keep", "me");
    std::string prefix = image.substr(0, n);
    std::string error;
    EXPECT_FALSE(Parse(&set, prefix, &error)) << "prefix of " << n << " bytes";
    EXPECT_FALSE(error.empty());
    EXPECT_EQ("keep", set.FindSection(qx::kFmtidSummaryInformation)->GetString(qx::kPidsiAuthor))
        << "a failed read must leave the set as it was";
  }
}

// One overwritten header or section field that contradicts the rest of a valid image.
struct Lie {
  const char* what;
  size_t offset;  // where to overwrite 4 bytes (relative to the second section when `inScript`)
  bool inScript;
  uint32_t value;
};

class LyingStreams : public ::testing::TestWithParam<Lie> {};

TEST_P(LyingStreams, FailWithoutTrustingTheField) {
  const Lie& lie = GetParam();
  std::string image = ValidImage();
  // The second section's offset is stored at 64 in the header; script-section offsets are relative
  // to it.
  size_t base = lie.inScript ? Rd32(image, 64) : 0;
  std::string v = Le32(lie.value);
  image.replace(base + lie.offset, 4, v);
  PropertySet set;
  EXPECT_FALSE(Parse(&set, image)) << lie.what;
}

// The script section holds: 21 VT_LPSTR "" (at 32), 20 VT_I4, 22 VT_I4.
INSTANTIATE_TEST_SUITE_P(
    Table, LyingStreams,
    ::testing::Values(Lie{"section count 0xFFFFFFFF", 24, false, 0xFFFFFFFFu},
                      Lie{"section count 3 with two table entries", 24, false, 3},
                      Lie{"section offset past the end", 44, false, 0x7FFFFFF0u},
                      Lie{"second section placed on the header", 64, false, 0},
                      Lie{"section size past the end", 0, true, 0x10000},
                      Lie{"section size below its header", 0, true, 4},
                      Lie{"property count 0x40000000", 4, true, 0x40000000u},
                      Lie{"property offset past the section", 12, true, 0x1000},
                      Lie{"VT_LPSTR count 0xFFFFFFFF", 36, true, 0xFFFFFFFFu},
                      Lie{"VT_LPSTR count one past the section", 36, true, 21},
                      Lie{"unknown type code 9", 32, true, 9},
                      Lie{"unknown type code VT_ARRAY|VT_I4", 32, true, 0x2003}));

// Header with zero class id, one section of format id 0x11 at offset 48. The section holds one
// property, id 5 at offset 16, of vector type with count 0x80000000 followed by two words. The
// size is patched in afterwards; each such count must be refused.
TEST(PropertySetRead, HugeVectorCountsAreRefusedWithoutAllocating) {
  // A hand-made stream: one section with one property of vector type and an
  // element count of 2^31; each element type is tried.
  for (uint32_t base :
       {qx::kVtI2, qx::kVtI4, qx::kVtR8, qx::kVtLpstr, qx::kVtLpwstr, qx::kVtBlob}) {
    std::string s = std::string("\xFE\xFF\0\0", 4) + Le32(0x20000) + std::string(16, '\0') +
                    Le32(1) + std::string(16, '\x11') + Le32(48);
    std::string sec = Le32(0) + Le32(1) + Le32(5) + Le32(16) + Le32(qx::kVtVector | base) +
                      Le32(0x80000000u) + Le32(1) + Le32(2);
    sec.replace(0, 4, Le32(static_cast<uint32_t>(sec.size())));
    s += sec;
    PropertySet set;
    EXPECT_FALSE(Parse(&set, s)) << "vector of type " << base;
  }
}

// The table lists id 9 at offset 32 before id 3 at offset 24. The value at 24 is VT_I4 77, and the
// one at 32 is VT_LPSTR count 2 with "z\0" plus 2 padding bytes. The entries must come back in
// table order, and the class id and originating system must be kept.
TEST(PropertySetRead, PropertiesKeepFileOrderAndHeaderFields) {
  std::string s = std::string("\xFE\xFF\x01\0", 4) + Le32(0x00020105) +
                  std::string(reinterpret_cast<const char*>(kOther.bytes.data()), 16) + Le32(1) +
                  std::string(16, '\x22') + Le32(48);
  // Table lists id 9 first though its value lies behind id 3's.
  std::string sec = Le32(0) + Le32(2) + Le32(9) + Le32(32) + Le32(3) + Le32(24) + Le32(qx::kVtI4) +
                    Le32(77) + Le32(qx::kVtLpstr) + Le32(2) + "z" + std::string(3, '\0');
  sec.replace(0, 4, Le32(static_cast<uint32_t>(sec.size())));
  s += sec;
  PropertySet set;
  ASSERT_TRUE(Parse(&set, s));
  EXPECT_EQ(kOther, set.classId());
  EXPECT_EQ(0x00020105u, set.originatingSystem());
  ASSERT_EQ(1u, set.sections().size());
  const auto& entries = set.sections()[0].entries();
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ(9u, entries[0].id());
  EXPECT_STREQ("z", entries[0].Data());
  EXPECT_EQ(3u, entries[1].id());
}

// ---- the changes of a save ----

TEST(SaveUpdate, RevisionTimesAuthorAndVersion) {
  // A save of a new file sets revision "1", sets both creation and last-save time to the given
  // 1000, and records author and application. It also raises the stored script version from
  // 0x0100040A to one whose high word is 0x200.
  PropertySet set;
  qx::ResetSummaryInfo(&set, "first", "old app");
  PropertySection* si = set.FindSection(qx::kFmtidSummaryInformation);
  PropertySection* sc = set.FindSection(qx::kFmtidScriptInfo);
  sc->SetValue(qx::kPidScriptVersion, qx::EncodeI4(0x0100040A));
  qx::UpdateSummaryForSave(&set, true, 1000, "saver", "new app");
  uint64_t t = 0;
  EXPECT_EQ("1", si->GetString(qx::kPidsiRevNumber));
  ASSERT_TRUE(si->GetFiletime(qx::kPidsiCreateDtm, &t));
  EXPECT_EQ(1000u, t);
  ASSERT_TRUE(si->GetFiletime(qx::kPidsiLastSaveDtm, &t));
  EXPECT_EQ(1000u, t);
  EXPECT_EQ("saver", si->GetString(qx::kPidsiLastAuthor));
  EXPECT_EQ("new app", si->GetString(qx::kPidsiAppName));
  EXPECT_EQ(0x200, qx::ScriptFormatVersion(set));

  // Two later in-place saves raise the revision from 1 to 3 and move only the last-save time.
  qx::UpdateSummaryForSave(&set, false, 2000, "saver", "new app");
  qx::UpdateSummaryForSave(&set, false, 3000, "saver", "new app");
  EXPECT_EQ("3", si->GetString(qx::kPidsiRevNumber));
  ASSERT_TRUE(si->GetFiletime(qx::kPidsiCreateDtm, &t));
  EXPECT_EQ(1000u, t) << "an in-place save keeps the creation time";
  ASSERT_TRUE(si->GetFiletime(qx::kPidsiLastSaveDtm, &t));
  EXPECT_EQ(3000u, t);
}

// Only RevNumber exists, holding "x7", which counts as 0 and becomes "1". Every other absent
// property stays absent except LastAuthor, and no script section is created.
TEST(SaveUpdate, AbsentPropertiesStayAbsentExceptLastAuthor) {
  PropertySet set;
  PropertySection* si = set.AddSection(qx::kFmtidSummaryInformation);
  si->Set(qx::kPidsiRevNumber, qx::kVtLpstr, qx::EncodeLpstr("x7"));
  qx::UpdateSummaryForSave(&set, false, 5, "me", "app");
  EXPECT_EQ("1", si->GetString(qx::kPidsiRevNumber)) << "a non-number reads as 0";
  EXPECT_EQ(nullptr, si->Find(qx::kPidsiAppName));
  EXPECT_EQ(nullptr, si->Find(qx::kPidsiLastSaveDtm));
  EXPECT_EQ(nullptr, si->Find(qx::kPidsiCreateDtm));
  EXPECT_EQ("me", si->GetString(qx::kPidsiLastAuthor));
  EXPECT_EQ(nullptr, set.FindSection(qx::kFmtidScriptInfo));
}

// A revision too large for 32 bits is clamped to 2147483647 rather than wrapping, and " 41" with a
// leading space parses as 41 and becomes 42.
TEST(SaveUpdate, RevisionNumberDoesNotOverflow) {
  PropertySet set;
  PropertySection* si = set.AddSection(qx::kFmtidSummaryInformation);
  si->Set(qx::kPidsiRevNumber, qx::kVtLpstr, qx::EncodeLpstr("99999999999999999999"));
  qx::UpdateSummaryForSave(&set, false, 5, "", "");
  EXPECT_EQ("2147483647", si->GetString(qx::kPidsiRevNumber));
  si->Set(qx::kPidsiRevNumber, qx::kVtLpstr, qx::EncodeLpstr(" 41"));
  qx::UpdateSummaryForSave(&set, false, 5, "", "");
  EXPECT_EQ("42", si->GetString(qx::kPidsiRevNumber));
}

}  // namespace
