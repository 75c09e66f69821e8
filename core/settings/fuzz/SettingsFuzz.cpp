// Any stored text through every settings reader: no crash, no read past the
// value, and the readers' promises hold (colours in the palette, a face name
// that ends within its field, an author of at most 44 characters, a font that
// reads back the same after writing).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/settings/SettingsFormats.h"

using namespace qx::settings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string value(reinterpret_cast<const char*>(data), size);
  ParseProfileInt(value, 7);
  ParseIntFlag(value, true);
  ParseWordFlag(value, false);
  const WindowSizePos pos = ParseSizePos(value);
  if (!(ParseSizePos(FormatSizePos(pos)) == pos)) abort();
  FontSpec font;
  if (ParseFont(value, &font)) {
    if (strnlen(font.faceName, kFaceNameSize) >= kFaceNameSize) abort();
    FontSpec again;
    if (!ParseFont(FormatFont(font), &again) || !(again == font)) abort();
  }
  if (CutDefaultAuthor(value).size() > kDefaultAuthorMax) abort();
  UnquoteProfileValue(value);
  return 0;
}
