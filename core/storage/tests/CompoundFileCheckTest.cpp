/*
 * Tests CheckCompoundFile on the builder's files: a well-formed sample and a file whose root has
 * no streams must pass, while each entry of the damage table, a big-stream chain looping back to
 * its start and each truncation at a sector boundary must fail. The Check helper wraps the bytes
 * in a MemoryByteSource and hands back the error text only when asked.
 */
#include "core/storage/CompoundFileCheck.h"

#include <gtest/gtest.h>

#include "core/storage/tests/CfbBuilder.h"
#include "core/storage/tests/DamagedCompoundFiles.h"

namespace {

bool Check(const std::string& bytes, std::string* why = nullptr) {
  qx::MemoryByteSource src(bytes.data(), bytes.size());
  std::string error;
  bool ok = qx::CheckCompoundFile(src, &error);
  if (why) *why = error;
  return ok;
}

TEST(CompoundFileCheck, AcceptsAWellFormedFile) {
  std::string why;
  EXPECT_TRUE(Check(cfbtest::DamageSample().bytes, &why)) << why;
  EXPECT_TRUE(Check(cfbtest::Build({}).bytes, &why)) << "an empty root: " << why;
}

class DamagedFiles : public ::testing::TestWithParam<cfbtest::Damage> {};

TEST_P(DamagedFiles, AreRefused) {
  const cfbtest::Damage& d = GetParam();
  std::string why;
  EXPECT_FALSE(Check(cfbtest::Damaged(d), &why)) << d.what;
  EXPECT_FALSE(why.empty()) << d.what;
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFiles, ::testing::ValuesIn(cfbtest::kDamages));

TEST(CompoundFileCheck, SourceChainLoopingBackToItsStartIsRefused) {
  cfbtest::Built b = cfbtest::DamageSample();
  // The FAT starts at byte 512 with four bytes per sector, so this rewrites the next-sector link
  // of the first big stream's sixth sector to point at that stream's first sector, closing its
  // chain into a loop.
  cfbtest::Put32(b.bytes, 512 + 4 * (b.bigStart[0] + 5), b.bigStart[0]);
  EXPECT_FALSE(Check(b.bytes));
}

TEST(CompoundFileCheck, EveryTruncationAtASectorIsRefused) {
  std::string whole = cfbtest::DamageSample().bytes;
  // Lengths 0, 512, 1024 and so on up to, but not including, the whole file, so even an empty
  // input and a lone header are covered.
  for (size_t n = 0; n < whole.size(); n += 512) {
    EXPECT_FALSE(Check(whole.substr(0, n))) << "first " << n << " bytes";
  }
}

}  // namespace
