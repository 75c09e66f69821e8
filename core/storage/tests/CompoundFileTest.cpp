/*
 * Tests ReadCompoundFile and BuildCompoundFile against each other and against the test builder:
 * exact round trips over many stream layouts, a directory kept in name order as a balanced
 * red-black tree, refusal of names the format cannot store, of damaged files and of truncations.
 * The ScriptImage tests then encode a property set and text into streams, write and read them as a
 * compound file, and check DecodeScriptImage's version, password and missing-stream rules.
 */
#include "core/storage/CompoundFile.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/storage/ScriptImage.h"
#include "core/storage/ScriptProperties.h"
#include "core/storage/tests/CfbBuilder.h"
#include "core/storage/tests/DamagedCompoundFiles.h"

namespace {

// The reason is copied out only when the caller passes a place for it; a success leaves whatever
// error text the reader produced.
bool Read(const std::string& bytes, qx::CompoundImage* image, std::string* why = nullptr) {
  qx::MemoryByteSource src(bytes.data(), bytes.size());
  std::string error;
  bool ok = qx::ReadCompoundFile(src, image, &error);
  if (why) *why = error;
  return ok;
}

// Deterministic bytes that differ by seed and position; for i = 0 and seed 1 the byte is 17. The i
// / 7 term shifts bytes 256 or 512 positions apart by at least 36, so a sector read from the wrong
// place shows up as a mismatch.
std::string Pattern(size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed * 17 + i / 7) & 0xFF);
  return s;
}

TEST(CompoundFile, ReadsTheStreamsOfAnotherWriter) {
  cfbtest::Built b = cfbtest::DamageSample();
  qx::CompoundImage image;
  std::string why;
  ASSERT_TRUE(Read(b.bytes, &image, &why)) << why;
  ASSERT_EQ(3u, image.streams.size());
  // Find matches the whole name ignoring case, so a prefix such as "Sourc" finds nothing.
  ASSERT_NE(nullptr, image.Find("source"));  // names compare ignoring case
  EXPECT_EQ(std::string(5000, 'x'), image.Find("Source")->data);
  EXPECT_EQ(std::string(10, 'c'), image.Find("CONTENTS")->data);
  EXPECT_EQ(std::string(300, 's'), image.Find("\005SummaryInformation")->data);
  EXPECT_EQ(nullptr, image.Find("Sourc"));
}

// Sizes around the mini-stream cutoff and the sector size, many streams (a
// deeper directory tree) and a text large enough to need a DIFAT.
struct Layout {
  const char* what;
  std::vector<size_t> sizes;
};

class WrittenFiles : public ::testing::TestWithParam<Layout> {};

TEST_P(WrittenFiles, ReadBackExactlyAndPassTheCheck) {
  qx::CompoundImage in;
  in.rootClassId = qx::kClsidScriptStorage;
  // 7919 leaves 919 modulo 1000, which shares no factor with 1000, so the names are distinct for
  // up to 1000 streams: S0, S919, S838 and so on.
  for (size_t i = 0; i < GetParam().sizes.size(); ++i)
    in.streams.push_back({"S" + std::to_string(i * 7919 % 1000), Pattern(GetParam().sizes[i], i)});
  std::string bytes;
  ASSERT_TRUE(qx::BuildCompoundFile(in, &bytes));
  // The writer always emits whole 512-byte sectors.
  EXPECT_EQ(0u, bytes.size() % 512);
  qx::CompoundImage out;
  std::string why;
  ASSERT_TRUE(Read(bytes, &out, &why)) << GetParam().what << ": " << why;
  // The root entry's class id must survive the round trip as well as the streams.
  EXPECT_EQ(qx::kClsidScriptStorage, out.rootClassId);
  ASSERT_EQ(in.streams.size(), out.streams.size());
  for (const qx::CompoundStream& s : in.streams) {
    const qx::CompoundStream* got = out.Find(s.name);
    ASSERT_NE(nullptr, got) << s.name;
    EXPECT_TRUE(got->data == s.data) << GetParam().what << ": stream " << s.name;
  }
}

// 8 MiB is 16384 sectors; at 128 FAT entries per sector that needs 128 FAT sectors, more than the
// header's 109 slots, which forces a DIFAT.
INSTANTIATE_TEST_SUITE_P(
    Table, WrittenFiles,
    ::testing::Values(Layout{"no streams", {}}, Layout{"one empty stream", {0}},
                      Layout{"mini and big", {1, 63, 64, 65, 4095, 4096, 4097, 512, 513}},
                      Layout{"many streams", std::vector<size_t>(40, 100)},
                      Layout{"over 109 FAT sectors (a DIFAT)", {8u << 20, 300}}));

TEST(CompoundFile, DirectoryIsInNameOrderAndBalanced) {
  // Names are ordered by length first, then ignoring case.
  qx::CompoundImage in;
  // Each stream's data is its own name, so a misattached stream would also be caught.
  for (const char* n : {"bb", "a", "Source", "c", "AA", "\005SummaryInformation", "zz"})
    in.streams.push_back({n, n});
  std::string bytes;
  ASSERT_TRUE(qx::BuildCompoundFile(in, &bytes));
  qx::CompoundImage out;
  ASSERT_TRUE(Read(bytes, &out));
  std::vector<std::string> names;
  for (const qx::CompoundStream& s : out.streams) names.push_back(s.name);
  // Shorter names come first: length 1 (a, c), length 2 (AA, bb, zz, compared ignoring case), then
  // Source (6) and the 20-character summary name.
  EXPECT_EQ(
      (std::vector<std::string>{"a", "c", "AA", "bb", "zz", "Source", "\005SummaryInformation"}),
      names);
  // Every path from the root entry's child to a missing link passes the same
  // number of black entries, and no red entry has a red child.
  auto entry = [&bytes](uint32_t id) { return bytes.data() + 1024 + 128 * id; };  // dir is sector 1
  // A little-endian 32-bit read, as the directory fields are stored.
  auto u32 = [](const char* p) {
    return static_cast<uint32_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8 |
                                 static_cast<uint8_t>(p[2]) << 16 |
                                 static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24);
  };
  std::vector<int> blackHeights;
  // Left sibling at 0x44, right sibling at 0x48, colour byte at 0x43 where 0 is red; each missing
  // link (0xFFFFFFFF) records the number of black entries on its path.
  std::function<void(uint32_t, int, bool)> walk = [&](uint32_t id, int blacks, bool parentRed) {
    if (id == 0xFFFFFFFF) {
      blackHeights.push_back(blacks);
      return;
    }
    bool red = entry(id)[0x43] == 0;
    EXPECT_FALSE(red && parentRed) << "red entry " << id << " under a red entry";
    walk(u32(entry(id) + 0x44), blacks + (red ? 0 : 1), red);
    walk(u32(entry(id) + 0x48), blacks + (red ? 0 : 1), red);
  };
  // The walk starts from the root entry's child link at 0x4C, the top of the stream tree.
  walk(u32(entry(0) + 0x4C), 0, false);
  ASSERT_FALSE(blackHeights.empty());
  for (int h : blackHeights) EXPECT_EQ(blackHeights[0], h);
}

TEST(CompoundFile, RefusesNamesItCannotStore) {
  std::string bytes;
  qx::CompoundImage tooLong;
  // 32 characters plus the terminator need 66 bytes, more than the 64-byte name field of a
  // directory entry.
  tooLong.streams.push_back({std::string(32, 'n'), "x"});
  EXPECT_FALSE(qx::BuildCompoundFile(tooLong, &bytes));
  qx::CompoundImage twice;
  twice.streams.push_back({"Source", "x"});
  // Names equal ignoring case count as duplicates.
  twice.streams.push_back({"SOURCE", "y"});
  EXPECT_FALSE(qx::BuildCompoundFile(twice, &bytes));
}

class DamagedForReader : public ::testing::TestWithParam<cfbtest::Damage> {};

TEST_P(DamagedForReader, AreRefusedWithAReason) {
  qx::CompoundImage image;
  std::string why;
  EXPECT_FALSE(Read(cfbtest::Damaged(GetParam()), &image, &why)) << GetParam().what;
  EXPECT_FALSE(why.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedForReader, ::testing::ValuesIn(cfbtest::kDamages));

TEST(CompoundFile, EveryTruncationIsRefusedOrReadWithinBounds) {
  qx::CompoundImage in;
  in.streams.push_back({"Source", Pattern(9000, 1)});
  in.streams.push_back({"small", Pattern(100, 2)});
  std::string whole;
  ASSERT_TRUE(qx::BuildCompoundFile(in, &whole));
  // A file cut inside its last sector reads that sector's missing end as
  // zeros (as the structural check allows); any shorter file is refused.
  for (size_t n = 0; n < whole.size(); n += 100) {
    qx::CompoundImage out;
    bool ok = Read(whole.substr(0, n), &out);
    // With a full sector or more missing the reader must refuse.
    if (n + 512 <= whole.size()) {
      EXPECT_FALSE(ok) << "first " << n << " bytes";
    } else if (ok) {
      ASSERT_NE(nullptr, out.Find("Source"));
      std::string data = out.Find("Source")->data;
      ASSERT_EQ(9000u, data.size());
      // With 300 bytes cut, for example, the first 8700 bytes of Source must still match and the
      // rest were read as zeros.
      size_t kept = data.size() - (whole.size() - n);  // Source ends the file
      EXPECT_EQ(in.streams[0].data.substr(0, kept), data.substr(0, kept));
    }
  }
}

// ---- script files as streams ----

qx::PropertySet NewSet() {
  qx::PropertySet set;
  qx::ResetSummaryInfo(&set, "Ann", "Host");
  return set;
}

TEST(ScriptImage, RoundTripsTextAndPropertiesInBothFormats) {
  // A tab, a byte above 0x7F and the missing final CR LF all have to come back byte for byte.
  const std::string text = "Sub Main\r\n\tPrint \"\xE9\"\r\nEnd Sub";  // no final CR LF
  // The high 16 bits (0x0200 or 0x0100) are the version content.version reports; the version picks
  // the stream, Source for 2 and Contents for 1.
  for (int32_t version : {0x0200040A, 0x0100040A}) {
    qx::PropertySet set = NewSet();
    set.FindSection(qx::kFmtidScriptInfo)->SetValue(qx::kPidScriptVersion, qx::EncodeI4(version));
    qx::CompoundImage image;
    ASSERT_TRUE(qx::EncodeScriptImage(set, text, &image));
    const qx::CompoundStream* stream = image.Find(version == 0x0200040A ? "Source" : "Contents");
    ASSERT_NE(nullptr, stream);
    // A version-2 stream stores its bytes complemented, so the text's first byte S appears as
    // ~'S'; version 1 keeps it as it is.
    EXPECT_EQ(version == 0x0200040A ? std::string(1, static_cast<char>(~'S')) : std::string("S"),
              stream->data.substr(0, 1));
    std::string bytes;
    ASSERT_TRUE(qx::BuildCompoundFile(image, &bytes));
    qx::CompoundImage back;
    ASSERT_TRUE(Read(bytes, &back));
    qx::ScriptContent content;
    ASSERT_EQ(qx::ScriptImageError::None, qx::DecodeScriptImage(&back, nullptr, &content));
    EXPECT_EQ(text, content.text);
    EXPECT_EQ(version >> 16, content.version);
    std::string a, b;
    // The decoded property set must serialize to exactly the same bytes as the one encoded.
    ASSERT_TRUE(set.Serialize(&a));
    ASSERT_TRUE(content.set.Serialize(&b));
    EXPECT_EQ(a, b);
  }
}

TEST(ScriptImage, RefusalsMatchTheEditorsRules) {
  struct Case {
    const char* what;
    int32_t version;
    const char* password;  // stored password, or null
    const char* typed;     // null: none given
    qx::ScriptImageError expected;
  } cases[] = {
      {"newer", 0x0300040A, nullptr, nullptr, qx::ScriptImageError::NewerVersion},
      {"older", 0x0150040A, nullptr, nullptr, qx::ScriptImageError::OlderVersion},
      {"below 1.00", 0x00FF040A, nullptr, nullptr, qx::ScriptImageError::OlderVersion},
      {"protected, none given", 0x0200040A, "Key", nullptr,
       qx::ScriptImageError::IncorrectPassword},
      {"protected, wrong", 0x0200040A, "Key", "nope", qx::ScriptImageError::IncorrectPassword},
      {"protected, other case", 0x0200040A, "Key", "kEY", qx::ScriptImageError::None},
  };
  for (const Case& c : cases) {
    qx::PropertySet set = NewSet();
    set.FindSection(qx::kFmtidScriptInfo)->SetValue(qx::kPidScriptVersion, qx::EncodeI4(c.version));
    // The random source always returns 65, so the scrambled field is the same on every run.
    if (c.password) qx::SetScriptPassword(&set, c.password, [] { return 65u; });
    qx::CompoundImage image;
    ASSERT_TRUE(qx::EncodeScriptImage(set, "x\r\n", &image));
    // Both text streams, so only the rules decide.
    image.streams.push_back({"Contents", "x\r\n"});
    // A null typed pointer means no password was given at all, unlike an empty one.
    std::string typed = c.typed ? c.typed : "";
    qx::ScriptContent content;
    EXPECT_EQ(c.expected, qx::DecodeScriptImage(&image, c.typed ? &typed : nullptr, &content))
        << c.what;
    if (c.expected != qx::ScriptImageError::None) {
      // A refused decode must not hand back the text.
      EXPECT_TRUE(content.text.empty()) << c.what;
    }
  }
  qx::CompoundImage noSummary;
  noSummary.streams.push_back({"Source", "x"});
  qx::ScriptContent content;
  // Without the summary stream the decode reports MissingStream.
  EXPECT_EQ(qx::ScriptImageError::MissingStream,
            qx::DecodeScriptImage(&noSummary, nullptr, &content));
  qx::CompoundImage badSummary = noSummary;
  // Forty 0xFF bytes are not a readable property set, which gives FailedToOpen rather than
  // MissingStream.
  badSummary.streams.push_back({"\005SummaryInformation", std::string(40, '\xFF')});
  EXPECT_EQ(qx::ScriptImageError::FailedToOpen,
            qx::DecodeScriptImage(&badSummary, nullptr, &content));
  std::string image;
  // A well-formed set holding only the summary section, without the script section, decodes as
  // Unrecognized.
  qx::PropertySet onlySummary;
  onlySummary.RemoveAllSections();
  onlySummary.AddSection(qx::kFmtidSummaryInformation);
  ASSERT_TRUE(onlySummary.Serialize(&image));
  qx::CompoundImage unrecognized = noSummary;
  unrecognized.streams.push_back({"\005SummaryInformation", image});
  EXPECT_EQ(qx::ScriptImageError::Unrecognized,
            qx::DecodeScriptImage(&unrecognized, nullptr, &content));
}

}  // namespace
