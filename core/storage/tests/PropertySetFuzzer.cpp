// Feeds arbitrary bytes to the property set reader; whatever it accepts must
// write back and read again to the same set.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/storage/PropertySet.h"
#include "core/storage/ScriptProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::PropertySet set;
  if (!set.Deserialize(data, size)) return 0;
  for (const qx::PropertySection& sec : set.sections()) {
    for (const qx::PropertyEntry& e : sec.entries()) qx::FormatPropertyValue(e);
  }
  qx::StoredScriptPassword(set);
  std::string image;
  if (set.Serialize(&image)) {
    qx::PropertySet again;
    if (!again.Deserialize(reinterpret_cast<const uint8_t*>(image.data()), image.size())) abort();
    std::string image2;
    if (!again.Serialize(&image2) || image2 != image) abort();
  }
  return 0;
}
