#pragma once
// A sound compound file and a table of damages to it, shared by the tests of
// the structural check and of the readers that rely on it.
#include <cstdint>
#include <string>

#include "core/storage/tests/CfbBuilder.h"

namespace cfbtest {

// Entries: 0 root, 1 summary (mini), 2 Source (big, 10 sectors), 3 Contents (mini).
inline Built DamageSample() {
  return Build({{std::string("\005SummaryInformation"), std::string(300, 's')},
                {"Source", std::string(5000, 'x')},
                {"Contents", std::string(10, 'c')}});
}

struct Damage {
  const char* what;
  // Where to write, relative to: 'H' header, 'F' FAT, 'D' directory, 'M' mini FAT.
  char area;
  size_t offset;
  uint32_t value;
};

// For 'F' an offset of 1000 + k means the FAT entry of the k-th sector of Source.
const Damage kDamages[] = {
    {"bad signature", 'H', 0, 0},
    {"4096-byte sectors in a version 3 file", 'H', 0x1C, 0x000CFFFE},
    {"mini stream cutoff", 'H', 0x38, 512},
    {"FAT sector count 0xFFFFFFFF", 'H', 0x2C, 0xFFFFFFFF},
    {"FAT sector outside the file", 'H', 0x4C, 70000},
    {"FAT sector count needing a DIFAT that is absent", 'H', 0x2C, 2},
    {"directory chain loops on itself", 'F', 4, 1},
    {"right sibling is the entry itself", 'D', 128 + 0x48, 1},
    {"last sibling links back to the first", 'D', 3 * 128 + 0x48, 1},
    {"root's child is the root", 'D', 0x4C, 0},
    {"left sibling outside the directory", 'D', 2 * 128 + 0x44, 99},
    {"link to an unused entry", 'D', 3 * 128 + 0x42, 0},
    {"root entry is not a root", 'D', 0x40, 0x00020016},
    {"name length beyond its field", 'D', 128 + 0x40, 0x00020080},
    {"stream chain runs into the FAT sector", 'F', 1000 + 5, 0},
    {"stream chain leaves the file", 'F', 1000 + 0, 5000},
    {"stream chain ends early", 'F', 1000 + 3, 0xFFFFFFFE},
    {"stream size beyond its chain", 'D', 2 * 128 + 0x78, 0xFFFFFFF0},
    {"big stream starts in the mini stream's sectors", 'D', 2 * 128 + 0x74, 3},
    {"mini chain loops", 'M', 0, 0},
    {"mini stream start beyond the mini stream", 'D', 128 + 0x74, 1000},
    {"mini chain leaves the mini FAT", 'M', 4 * 4, 0x00FFFFFF},
};

// The sample with one damage applied.
inline std::string Damaged(const Damage& d) {
  Built b = DamageSample();
  size_t base = d.area == 'H' ? 0 : d.area == 'F' ? 512 : d.area == 'D' ? 1024 : 1536;
  size_t offset = d.offset;
  if (d.area == 'F' && offset >= 1000) offset = 4 * (b.bigStart[0] + (offset - 1000));
  Put32(b.bytes, base + offset, d.value);
  return b.bytes;
}

}  // namespace cfbtest
