/*
 * Reads a .bmp file held in a byte string and the picture placement it needs. U32 and U16 decode
 * little-endian fields for the two bitmap functions, and callers must range-check every offset
 * before calling them. ReadPackedDib keeps the block after the 14-byte file header. PackedDibSize
 * reads width and height from that block. FitPicture computes where a picture of that size goes
 * inside a target area.
 */
#include "core/dialog/Picture.h"

#include "core/dialog/DialogUnits.h"

namespace qx::dlg {

namespace {
// Each byte goes through unsigned char before widening, so bytes of 0x80 and above are not
// sign-extended; bytes at, at+1, at+2 and at+3 must exist.
uint32_t U32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               static_cast<unsigned char>(b[at + 1]) << 8);
}
}  // namespace

bool ReadPackedDib(const std::string& file, std::string& dib) {
  dib.clear();
  const size_t kFileHeader = 14;
  if (file.size() < kFileHeader || file[0] != 'B' || file[1] != 'M') return false;
  uint32_t fileSize = U32(file, 2);
  // The header's size must cover at least the bitmap header's size field, and the
  // file must really hold that many bytes (a short file is refused rather than read
  // past its end).
  if (fileSize < kFileHeader + 4 || fileSize > file.size()) return false;
  // fileSize is at least 18 here, so the block holds at least 4 bytes and the header-size read
  // below stays inside it.
  std::string block = file.substr(kFileHeader, fileSize - kFileHeader);
  uint32_t headerSize = U32(block, 0);
  // Size 12 is the core header; any other size must be at least 16, which is why PackedDibSize can
  // then read width at 4 and height at 8.
  if (headerSize != 12 && headerSize < 16) return false;
  if (headerSize > block.size()) return false;
  dib = std::move(block);
  return true;
}

bool PackedDibSize(const std::string& dib, int& width, int& height) {
  if (dib.size() < 4) return false;
  uint32_t headerSize = U32(dib, 0);
  if (headerSize == 12) {
    if (dib.size() < 12) return false;
    width = U16(dib, 4);
    height = U16(dib, 6);
    return true;
  }
  if (headerSize < 16 || dib.size() < 12) return false;
  width = static_cast<int32_t>(U32(dib, 4));
  int32_t h = static_cast<int32_t>(U32(dib, 8));
  // A negative height is stored for top-down bitmaps; -INT32_MIN does not fit in int32_t, so that
  // one value becomes INT32_MAX, while -100 gives 100.
  height = h < 0 ? (h == INT32_MIN ? INT32_MAX : -h) : h;
  return true;
}

PixelRect FitPicture(int picW, int picH, int areaW, int areaH) {
  if (picW <= 0 || picH <= 0 || areaW <= 0 || areaH <= 0) return PixelRect{};
  PixelRect r;
  // Compares the aspect ratios picW/picH and areaW/areaH by cross-multiplying in 64 bits, with no
  // division or overflow: a 100x200 picture in a 300x300 area gives 30000 < 60000, so the picture
  // is height-bound.
  if (static_cast<int64_t>(picW) * areaH < static_cast<int64_t>(picH) * areaW) {
    // Narrower than the area: full height.
    r.height = areaH;
    r.width = ScaleClamped(picW, areaH, picH);
    r.x = (areaW - r.width) / 2;
  } else {
    r.width = areaW;
    r.height = ScaleClamped(picH, areaW, picW);
    r.y = (areaH - r.height) / 2;
  }
  return r;
}

}  // namespace qx::dlg
