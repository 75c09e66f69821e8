#include "core/storage/SummaryText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every byte is 1 unit wide, so widths read as character counts.
int CountWidth(std::string_view text) {
  return static_cast<int>(text.size());
}

TEST(ShortenPathToWidth, Cases) {
  struct Case {
    const char* path;
    int width;
    const char* expected;
  } cases[] = {
      // Fits: unchanged, also at exactly the width.
      {"C:\\A\\B\\C\\file", 40, "C:\\A\\B\\C\\file"},
      {"C:\\A\\B\\C\\file", 13, "C:\\A\\B\\C\\file"},
      // Excess 1 + 3 = 4: "\BBB" (4 wide) is the first stretch wide enough.
      {"C:\\A\\BBB\\C\\file", 14, "C:\\A\\...\\C\\file"},
      // Excess 6: "\BBB" is too short, "\BBB\C" (6) is enough.
      {"C:\\A\\BBB\\C\\file", 12, "C:\\A\\...\\file"},
      // No stretch wide enough: up to the second backslash, "..." and the last element.
      {"C:\\A\\B\\C\\a-very-long-file-name.qxs", 10, "C:\\A\\...\\a-very-long-file-name.qxs"},
      // Two backslashes or fewer stay, however wide.
      {"C:\\A\\long-file-name.qxs", 5, "C:\\A\\long-file-name.qxs"},
      {"long-file-name.qxs", 5, "long-file-name.qxs"},
      // A UNC path: the second backslash is the one before the server name.
      {"\\\\server\\share\\dir\\file", 20, "\\\\...\\share\\dir\\file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, qx::ShortenPathToWidth(c.path, c.width, CountWidth)) << c.path;
  }
}

TEST(ShortenPathToWidth, MeasuresWithTheGivenWidths) {
  // "..." is 30 units wide and every other byte 1: the excess includes it.
  auto measure = [](std::string_view text) {
    int w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 3, "...") == 0) {
        w += 30;
        i += 2;
      } else {
        ++w;
      }
    }
    return w;
  };
  // 13 wide in 12: excess 1 + 30 = 31, which no stretch reaches.
  EXPECT_EQ("C:\\A\\...\\file", qx::ShortenPathToWidth("C:\\A\\B\\C\\file", 12, measure));
}

TEST(ShortenPathToWidth, StepsOverTwoByteCharacters) {
  // 0x81 0x5C is one two-byte character whose second byte is a backslash.
  std::string path = "C:\\A\\xx\x81\\y\\B\\file";
  ASSERT_EQ(17u, path.size());
  auto lead = [](unsigned char c) { return c == 0x81; };
  // Excess 1 + 3 = 4: the first stretch wide enough ends at the backslash before B.
  EXPECT_EQ("C:\\A\\...\\B\\file", qx::ShortenPathToWidth(path, 16, CountWidth, lead));
  // Without the lead-byte test the trail byte would count as a backslash.
  EXPECT_EQ("C:\\A\\...\\y\\B\\file", qx::ShortenPathToWidth(path, 16, CountWidth));
}

TEST(FormatDosDateTime, DateSpaceTimeInTheCLocale) {
  struct Case {
    uint16_t date, time;
    const char* expected;
  } cases[] = {
      // 2024-03-15 13:45:30
      {static_cast<uint16_t>((44 << 9) | (3 << 5) | 15),
       static_cast<uint16_t>((13 << 11) | (45 << 5) | 15), "03/15/24 13:45:30"},
      // 1980-01-01 00:00:00, the first DOS date
      {static_cast<uint16_t>((0 << 9) | (1 << 5) | 1), 0, "01/01/80 00:00:00"},
      // 2107-12-31 23:59:58, the last one
      {static_cast<uint16_t>((127 << 9) | (12 << 5) | 31),
       static_cast<uint16_t>((23 << 11) | (59 << 5) | 29), "12/31/07 23:59:58"},
      // Fields out of range give no text.
      {static_cast<uint16_t>((44 << 9) | (0 << 5) | 15), 0, ""},
      {static_cast<uint16_t>((44 << 9) | (13 << 5) | 15), 0, ""},
      {static_cast<uint16_t>((44 << 9) | (3 << 5) | 0), 0, ""},
      {static_cast<uint16_t>((44 << 9) | (3 << 5) | 1), static_cast<uint16_t>(24 << 11), ""},
      {static_cast<uint16_t>((44 << 9) | (3 << 5) | 1), static_cast<uint16_t>(60 << 5), ""},
      {static_cast<uint16_t>((44 << 9) | (3 << 5) | 1), 30, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, qx::FormatDosDateTime(c.date, c.time)) << c.date << " " << c.time;
  }
}

TEST(SummaryFields, ReadAndStoreOnlyWhereStringPropertiesExist) {
  qx::PropertySet set;
  qx::ResetSummaryInfo(&set, "First", "App");
  qx::SummaryFields read = qx::ReadSummaryFields(set);
  EXPECT_EQ("First", read.author);
  EXPECT_EQ("", read.title);
  EXPECT_EQ("", read.comments);

  EXPECT_TRUE(qx::StoreSummaryFields(&set, {"Second", "A title", "Line 1\r\nLine 2"}));
  read = qx::ReadSummaryFields(set);
  EXPECT_EQ("Second", read.author);
  EXPECT_EQ("A title", read.title);
  EXPECT_EQ("Line 1\r\nLine 2", read.comments);
  const qx::PropertySection* si = set.FindSection(qx::kFmtidSummaryInformation);
  EXPECT_EQ(qx::kVtLpstr, si->Find(qx::kPidsiComments)->type());
  EXPECT_EQ(18u, si->entries().size()) << "nothing added";

  // A set whose title is a number and that has no comments: the author is
  // stored, the others are left as they are and nothing is added.
  qx::PropertySet other;
  qx::PropertySection* section = other.AddSection(qx::kFmtidSummaryInformation);
  section->Set(qx::kPidsiAuthor, qx::kVtLpstr, qx::EncodeLpstr("x"));
  section->Set(qx::kPidsiTitle, qx::kVtI4, qx::EncodeI4(7));
  EXPECT_FALSE(qx::StoreSummaryFields(&other, {"Me", "T", "C"}));
  EXPECT_EQ("Me", section->GetString(qx::kPidsiAuthor));
  int32_t title = 0;
  EXPECT_TRUE(section->GetI4(qx::kPidsiTitle, &title));
  EXPECT_EQ(7, title);
  EXPECT_EQ(nullptr, section->Find(qx::kPidsiComments));
  EXPECT_EQ("", qx::ReadSummaryFields(other).title) << "a number reads as empty text";

  // No summary section at all.
  qx::PropertySet empty;
  EXPECT_FALSE(qx::StoreSummaryFields(&empty, {"a", "b", "c"}));
  EXPECT_TRUE(empty.sections().empty());
}

}  // namespace
