// The compound-file check on arbitrary bytes, and on a well-formed file with
// the input applied as patches (pairs of a 16-bit offset and a byte), which
// reaches the deeper checks. The check must end, whatever it answers.
#include <cstdint>
#include <string>

#include "core/storage/CompoundFileCheck.h"
#include "core/storage/tests/CfbBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::MemoryByteSource raw(data, size);
  qx::CheckCompoundFile(raw, nullptr);
  static const std::string sample =
      cfbtest::Build({{std::string("\005SummaryInformation"), std::string(300, 's')},
                      {"Source", std::string(5000, 'x')},
                      {"Contents", std::string(10, 'c')}})
          .bytes;
  std::string patched = sample;
  for (size_t i = 0; i + 3 <= size; i += 3) {
    size_t at = (data[i] | (data[i + 1] << 8)) % patched.size();
    patched[at] = static_cast<char>(data[i + 2]);
  }
  qx::MemoryByteSource mutated(patched.data(), patched.size());
  qx::CheckCompoundFile(mutated, nullptr);
  return 0;
}
