#pragma once
// Portable parts of the picture control: checking a bitmap file and keeping its
// packed device-independent bitmap, and the place a picture is drawn at.
#include <cstdint>
#include <string>

#include "core/dialog/ControlData.h"

namespace qx::dlg {

// From the bytes of a ".bmp" file, the packed device-independent bitmap that
// follows its 14-byte file header (the header's file size minus 14 bytes). False,
// with `dib` empty, when the file does not begin with "BM", is shorter than its
// header says, or when the bitmap's header size (its first 32-bit field) is neither
// 12 nor at least 16 or is larger than the block. Trailing bytes after the size the
// header gives are not taken.
bool ReadPackedDib(const std::string& fileBytes, std::string& dib);

// Width and height of a packed bitmap from its header (the 12-byte core header or
// a longer info header; a negative height means top-down and gives its size).
// False when the block is too short for its header.
bool PackedDibSize(const std::string& dib, int& width, int& height);

// Where a picture of picW x picH is drawn in an area of areaW x areaH: as large as
// fits with its proportions kept, centred in the other direction. Empty when either
// size is not positive.
PixelRect FitPicture(int picW, int picH, int areaW, int areaH);

}  // namespace qx::dlg
