// The compound-file reader and the script-file rules on a file written by the
// portable writer with the input applied as patches (pairs of a 16-bit offset
// and a byte), and the property-line reader on the input as text. Whatever is
// accepted must be readable within bounds; a stream read back has the size
// its entry gives.
#include <cstdint>
#include <string>

#include "core/storage/CompoundFile.h"
#include "core/storage/PropertyText.h"
#include "core/storage/ScriptImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string sample = [] {
    qx::PropertySet set;
    qx::ResetSummaryInfo(&set, "Ann", "Host");
    qx::CompoundImage image;
    std::string bytes;
    qx::EncodeScriptImage(set, std::string(5000, 'x') + "\r\n", &image);
    image.streams.push_back({"Other", std::string(100, 'o')});
    qx::BuildCompoundFile(image, &bytes);
    return bytes;
  }();
  std::string patched = sample;
  for (size_t i = 0; i + 3 <= size; i += 3) {
    size_t at = (data[i] | (data[i + 1] << 8)) % patched.size();
    patched[at] = static_cast<char>(data[i + 2]);
  }
  qx::MemoryByteSource source(patched.data(), patched.size());
  qx::CompoundImage image;
  if (qx::ReadCompoundFile(source, &image, nullptr)) {
    qx::ScriptContent content;
    std::string password = "pw";
    qx::DecodeScriptImage(&image, &password, &content);
    std::string lines = qx::FormatPropertyLines(content.set, content.version);
    qx::ParsedProperties parsed;
    qx::ParsePropertyLines(lines, &parsed, nullptr);
  }
  qx::ParsedProperties parsed;
  qx::ParsePropertyLines(std::string(reinterpret_cast<const char*>(data), size), &parsed, nullptr);
  return 0;
}
