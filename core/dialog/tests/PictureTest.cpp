/*
 * Tests ReadPackedDib, which takes the bitmap part that follows the file header of a BMP file and
 * checks both headers, PackedDibSize, which reads the width and height back from that block, and
 * FitPicture, which fits a picture into an area. The files are built byte by byte from
 * little-endian fields, so every header value in a case is set exactly.
 */
#include <gtest/gtest.h>

#include "core/dialog/Picture.h"

namespace {

using namespace qx::dlg;

// Writes v as four bytes, lowest byte first.
std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A file header claiming `fileSize` bytes, then a bitmap header of `headerSize`
// with width 3 and height -2 (top-down), padded to `total` bytes of file.
std::string BmpFile(uint32_t fileSize, uint32_t headerSize, size_t total,
                    const char* magic = "BM") {
  // The 14-byte file header: magic, claimed file size, a zero field and a data offset of 54.
  std::string f = std::string(magic, 2) + Le32(fileSize) + Le32(0) + Le32(54);
  // -2 is stored in two's complement, so the height in the file is negative.
  f += Le32(headerSize) + Le32(3) + Le32(static_cast<uint32_t>(-2));
  f.resize(total, '\x7f');
  return f;
}

TEST(PictureFile, PackedBitmapFollowsTheFileHeader) {
  std::string dib;
  ASSERT_TRUE(ReadPackedDib(BmpFile(70, 40, 70), dib));
  // 70 - 14 = 56: the block is the claimed file size minus the file header.
  EXPECT_EQ(56u, dib.size());
  int w = 0, h = 0;
  ASSERT_TRUE(PackedDibSize(dib, w, h));
  EXPECT_EQ(3, w);
  // A top-down height of -2 is reported as 2.
  EXPECT_EQ(2, h);
  // Bytes after the size the header gives are not taken.
  ASSERT_TRUE(ReadPackedDib(BmpFile(70, 40, 100), dib));
  EXPECT_EQ(56u, dib.size());
  // The core header (12 bytes) holds 16-bit sizes.
  std::string core =
      "BM" + Le32(40) + Le32(0) + Le32(26) + Le32(12) + std::string("\x05\x00\x07\x00", 4);
  core.resize(40, '\0');
  ASSERT_TRUE(ReadPackedDib(core, dib));
  ASSERT_TRUE(PackedDibSize(dib, w, h));
  EXPECT_EQ(5, w);
  EXPECT_EQ(7, h);
}

TEST(PictureFile, BadFilesGiveNoPicture) {
  struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"not BM", BmpFile(70, 40, 70, "MB")},
      {"shorter than the header says", BmpFile(1000, 40, 70)},
      {"size below the header", BmpFile(16, 40, 70)},
      {"bitmap header size 13", BmpFile(70, 13, 70)},
      {"bitmap header size 0", BmpFile(70, 0, 70)},
      {"bitmap header larger than the block", BmpFile(70, 200, 70)},
      {"empty", ""},
      {"only BM", "BM"},
  };
  for (const auto& c : cases) {
    // The output starts non-empty, so each case also checks that a failed read clears it.
    std::string dib = "old";
    EXPECT_FALSE(ReadPackedDib(c.file, dib)) << c.what;
    EXPECT_TRUE(dib.empty()) << c.what;
  }
  int w, h;
  EXPECT_FALSE(PackedDibSize("", w, h));
  // A header size of 40 with only two bytes after the size field is rejected.
  EXPECT_FALSE(PackedDibSize(Le32(40) + "xx", w, h));
}

// The picture keeps its proportions and takes the whole width or the whole height, then is centred
// in the other direction. For 10x10 in 30x20 the height decides: 20 wide, x = (30 - 20) / 2 = 5. A
// zero size on either side gives an empty rect.
TEST(PictureFit, LargestFitCentredInTheOtherDirection) {
  struct {
    int pw, ph, aw, ah;
    PixelRect expected;
  } cases[] = {
      {100, 50, 200, 200, {0, 50, 200, 100}},  // wide picture: full width
      {50, 100, 200, 200, {50, 0, 100, 200}},  // tall picture: full height
      {10, 10, 30, 20, {5, 0, 20, 20}},
      {10, 10, 20, 20, {0, 0, 20, 20}},  // same proportions: full width
      {3, 1, 10, 10, {0, 3, 10, 3}},     // 3.33 rounds to 3, centred at (10-3)/2
      {0, 10, 20, 20, {0, 0, 0, 0}},
      {10, 10, 0, 20, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    PixelRect r = FitPicture(c.pw, c.ph, c.aw, c.ah);
    EXPECT_EQ(c.expected.x, r.x) << c.pw << "x" << c.ph << " in " << c.aw << "x" << c.ah;
    EXPECT_EQ(c.expected.y, r.y) << c.pw << "x" << c.ph << " in " << c.aw << "x" << c.ah;
    EXPECT_EQ(c.expected.width, r.width) << c.pw << "x" << c.ph << " in " << c.aw << "x" << c.ah;
    EXPECT_EQ(c.expected.height, r.height) << c.pw << "x" << c.ph << " in " << c.aw << "x" << c.ah;
  }
}

}  // namespace
