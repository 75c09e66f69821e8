#pragma once
// Tells a compound script file from a plain text file by reading the
// compound-file header and the class identifier of its root storage.
#include <cstddef>
#include <cstdint>

namespace qxeng {

// The root class identifier of a script file, {6662ED40-0DC7-101B-A666-04021C007002},
// in the byte order it has on disk.
extern const uint8_t kScriptStorageClsid[16];

enum class ProbeResult {
  kScriptFile,    // a compound file whose root has the script class id
  kNotFound,      // no such file
  kNotCompound,   // no compound-file signature: a plain file
  kUnrecognised,  // a compound file of another class, or a damaged header
  kUnreadable,    // exists but cannot be opened (access denied, shared)
};

// Decides from the bytes of a file. `header` holds the first bytes of the
// file (at least 512 when the file is that long); `readAt` reads `size` bytes
// at a file offset into `out` and returns how many it read.
using ReadAtFn = size_t (*)(void* file, uint64_t offset, uint8_t* out, size_t size);
ProbeResult ProbeCompoundBytes(void* file, ReadAtFn readAt);

// Opens the file by its ANSI path and decides.
ProbeResult ProbeScriptFile(const char* path);

}  // namespace qxeng
