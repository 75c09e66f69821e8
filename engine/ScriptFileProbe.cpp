/*
 * Decides whether a path names a compound script file by reading the file's first 512 bytes and
 * the root directory entry they point to. ProbeScriptFile turns path and open failures into
 * kNotFound or kUnreadable, opens the file for shared reading, and hands the handle with
 * ReadFromHandle to ProbeCompoundBytes. ProbeCompoundBytes reads only through the callback it is
 * given, so it can also be fed bytes from another source. Its checks run in order (signature, full
 * header, header fields, root entry type, root class identifier), and the first that fails decides
 * the result.
 */
#include "engine/ScriptFileProbe.h"

#include <windows.h>

#include <cstring>

namespace qxeng {

const uint8_t kScriptStorageClsid[16] = {0x40, 0xED, 0x62, 0x66, 0xC7, 0x0D, 0x1B, 0x10,
                                         0xA6, 0x66, 0x04, 0x02, 0x1C, 0x00, 0x70, 0x02};

namespace {

const uint8_t kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Reads at an absolute offset. A failed seek or read gives 0, which callers treat as too short. A
// read that runs past the end of the file gives only the bytes that were there.
size_t ReadFromHandle(void* file, uint64_t offset, uint8_t* out, size_t size) {
  HANDLE h = static_cast<HANDLE>(file);
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(h, position, nullptr, FILE_BEGIN)) return 0;
  DWORD read = 0;
  if (!ReadFile(h, out, static_cast<DWORD>(size), &read, nullptr)) return 0;
  return read;
}

}  // namespace

ProbeResult ProbeCompoundBytes(void* file, ReadAtFn readAt) {
  uint8_t header[512];
  const size_t got = readAt(file, 0, header, sizeof header);
  if (got < sizeof kCompoundSignature ||
      memcmp(header, kCompoundSignature, sizeof kCompoundSignature) != 0) {
    return ProbeResult::kNotCompound;
  }
  // A file that has the signature but is shorter than one header is a compound file that cannot be
  // read further, not a plain file.
  if (got < sizeof header) return ProbeResult::kUnrecognised;
  // Header: byte order at 0x1C, sector shift at 0x1E, first directory sector at 0x30.
  const uint16_t byteOrder = U16(header + 0x1C);
  const uint16_t sectorShift = U16(header + 0x1E);
  const uint32_t firstDirectorySector = U32(header + 0x30);
  if (byteOrder != 0xFFFE || (sectorShift != 9 && sectorShift != 12) ||
      firstDirectorySector >= 0xFFFFFFFAu) {
    return ProbeResult::kUnrecognised;
  }
  // The root entry is the first 128-byte entry of the first directory sector.
  const uint64_t rootOffset = (static_cast<uint64_t>(firstDirectorySector) + 1) << sectorShift;
  uint8_t root[128];
  if (readAt(file, rootOffset, root, sizeof root) != sizeof root) {
    return ProbeResult::kUnrecognised;
  }
  const uint8_t objectType = root[0x42];
  if (objectType != 5) return ProbeResult::kUnrecognised;  // not a root storage entry
  if (memcmp(root + 0x50, kScriptStorageClsid, sizeof kScriptStorageClsid) != 0) {
    return ProbeResult::kUnrecognised;
  }
  return ProbeResult::kScriptFile;
}

ProbeResult ProbeScriptFile(const char* path) {
  if (path == nullptr || path[0] == '\0') return ProbeResult::kNotFound;
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH || error == ERROR_INVALID_DRIVE) {
      return ProbeResult::kNotFound;
    }
    return ProbeResult::kUnreadable;
  }
  // A directory counts as no file, so callers get the same answer as for a missing path.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ProbeResult::kNotFound;
  // Both read and write sharing are allowed, so a script that is open elsewhere can still be
  // probed. The handle is closed again after the probe.
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
               ? ProbeResult::kNotFound
               : ProbeResult::kUnreadable;
  }
  const ProbeResult result = ProbeCompoundBytes(file, ReadFromHandle);
  CloseHandle(file);
  return result;
}

}  // namespace qxeng
