#include "core/storage/CompoundFileCheck.h"

#include <gtest/gtest.h>

#include "core/storage/tests/CfbBuilder.h"

namespace {

bool Check(const std::string& bytes, std::string* why = nullptr) {
  qx::MemoryByteSource src(bytes.data(), bytes.size());
  std::string error;
  bool ok = qx::CheckCompoundFile(src, &error);
  if (why) *why = error;
  return ok;
}

cfbtest::Built Sample() {
  return cfbtest::Build({{std::string("\005SummaryInformation"), std::string(300, 's')},
                         {"Source", std::string(5000, 'x')},
                         {"Contents", std::string(10, 'c')}});
}

TEST(CompoundFileCheck, AcceptsAWellFormedFile) {
  std::string why;
  EXPECT_TRUE(Check(Sample().bytes, &why)) << why;
  EXPECT_TRUE(Check(cfbtest::Build({}).bytes, &why)) << "an empty root: " << why;
}

struct Damage {
  const char* what;
  // Where to write, relative to: 'H' header, 'F' FAT, 'D' directory, 'M' mini FAT.
  char area;
  size_t offset;
  uint32_t value;
};

class DamagedFiles : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFiles, AreRefused) {
  const Damage& d = GetParam();
  cfbtest::Built b = Sample();
  size_t base = d.area == 'H' ? 0 : d.area == 'F' ? 512 : d.area == 'D' ? 1024 : 1536;
  size_t offset = d.offset;
  if (d.area == 'F' && offset >= 1000) offset = 4 * (b.bigStart[0] + (offset - 1000));
  cfbtest::Put32(b.bytes, base + offset, d.value);
  std::string why;
  EXPECT_FALSE(Check(b.bytes, &why)) << d.what;
  EXPECT_FALSE(why.empty()) << d.what;
}

// Entries: 0 root, 1 summary (mini), 2 Source (big, 10 sectors), 3 Contents (mini).
// For 'F' an offset of 1000 + k means the FAT entry of the k-th sector of Source.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedFiles,
    ::testing::Values(Damage{"bad signature", 'H', 0, 0},
                      Damage{"4096-byte sectors in a version 3 file", 'H', 0x1C, 0x000CFFFE},
                      Damage{"mini stream cutoff", 'H', 0x38, 512},
                      Damage{"FAT sector count 0xFFFFFFFF", 'H', 0x2C, 0xFFFFFFFF},
                      Damage{"FAT sector outside the file", 'H', 0x4C, 70000},
                      Damage{"FAT sector count needing a DIFAT that is absent", 'H', 0x2C, 2},
                      Damage{"directory chain loops on itself", 'F', 4, 1},
                      Damage{"right sibling is the entry itself", 'D', 128 + 0x48, 1},
                      Damage{"last sibling links back to the first", 'D', 3 * 128 + 0x48, 1},
                      Damage{"root's child is the root", 'D', 0x4C, 0},
                      Damage{"left sibling outside the directory", 'D', 2 * 128 + 0x44, 99},
                      Damage{"link to an unused entry", 'D', 3 * 128 + 0x42, 0},
                      Damage{"root entry is not a root", 'D', 0x40, 0x00020016},
                      Damage{"name length beyond its field", 'D', 128 + 0x40, 0x00020080},
                      Damage{"stream chain runs into the FAT sector", 'F', 1000 + 5, 0},
                      Damage{"stream chain leaves the file", 'F', 1000 + 0, 5000},
                      Damage{"stream chain ends early", 'F', 1000 + 3, 0xFFFFFFFE},
                      Damage{"stream size beyond its chain", 'D', 2 * 128 + 0x78, 0xFFFFFFF0},
                      Damage{"big stream starts in the mini stream's sectors", 'D', 2 * 128 + 0x74,
                             3},
                      Damage{"mini chain loops", 'M', 0, 0},
                      Damage{"mini stream start beyond the mini stream", 'D', 128 + 0x74, 1000},
                      Damage{"mini chain leaves the mini FAT", 'M', 4 * 4, 0x00FFFFFF}));

TEST(CompoundFileCheck, SourceChainLoopingBackToItsStartIsRefused) {
  cfbtest::Built b = Sample();
  cfbtest::Put32(b.bytes, 512 + 4 * (b.bigStart[0] + 5), b.bigStart[0]);
  EXPECT_FALSE(Check(b.bytes));
}

TEST(CompoundFileCheck, EveryTruncationAtASectorIsRefused) {
  std::string whole = Sample().bytes;
  for (size_t n = 0; n < whole.size(); n += 512) {
    EXPECT_FALSE(Check(whole.substr(0, n))) << "first " << n << " bytes";
  }
}

}  // namespace
