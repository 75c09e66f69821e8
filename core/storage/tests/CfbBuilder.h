#pragma once
// A small compound-file writer for tests (version 3, 512-byte sectors,
// streams under the root only): streams under 4096 bytes in the mini stream,
// the others in regular sectors. The layout is fixed so tests can damage
// chosen fields: sector 0 is the FAT, sector 1 the directory, sector 2 the
// mini FAT, then the mini stream, then the big streams.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cfbtest {

struct Built {
  std::string bytes;
  size_t fatOffset = 512;          // sector 0
  size_t directoryOffset = 1024;   // sector 1: entry i at directoryOffset + 128 * i
  std::vector<uint32_t> bigStart;  // first sector of each big stream, in stream order
};

inline void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
inline void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}

// Streams are entered into the directory in the given order as a chain of
// right siblings (the caller passes them in the file format's name order).
inline Built Build(const std::vector<std::pair<std::string, std::string>>& streams) {
  const uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kNo = 0xFFFFFFFF;
  std::string mini;
  std::vector<uint32_t> miniFat, miniStart(streams.size(), kEnd);
  for (size_t i = 0; i < streams.size(); ++i) {
    const std::string& d = streams[i].second;
    if (d.size() >= 4096 || d.empty()) continue;
    uint32_t first = static_cast<uint32_t>(mini.size() / 64);
    uint32_t count = static_cast<uint32_t>((d.size() + 63) / 64);
    miniStart[i] = first;
    for (uint32_t k = 0; k < count; ++k) miniFat.push_back(k + 1 < count ? first + k + 1 : kEnd);
    mini += d;
    mini.resize((mini.size() + 63) / 64 * 64, '\0');
  }
  uint32_t miniSectors = static_cast<uint32_t>((mini.size() + 511) / 512);
  std::vector<uint32_t> fat(128, kFree);
  fat[0] = 0xFFFFFFFD;  // the FAT itself
  fat[1] = kEnd;        // directory (4 entries at most)
  fat[2] = kEnd;        // mini FAT (128 mini sectors at most)
  uint32_t next = 3;
  uint32_t miniStreamStart = miniSectors ? next : kEnd;
  for (uint32_t k = 0; k < miniSectors; ++k)
    fat[next + k] = k + 1 < miniSectors ? next + k + 1 : kEnd;
  next += miniSectors;
  Built b;
  std::vector<uint32_t> bigStartByIndex(streams.size(), kEnd);
  for (size_t i = 0; i < streams.size(); ++i) {
    const std::string& d = streams[i].second;
    if (d.size() < 4096) continue;
    uint32_t count = static_cast<uint32_t>((d.size() + 511) / 512);
    bigStartByIndex[i] = next;
    b.bigStart.push_back(next);
    for (uint32_t k = 0; k < count; ++k) fat[next + k] = k + 1 < count ? next + k + 1 : kEnd;
    next += count;
  }
  std::string& s = b.bytes;
  s.assign(512 * (1 + next), '\0');
  const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (int i = 0; i < 8; ++i) s[i] = static_cast<char>(sig[i]);
  Put16(s, 0x18, 0x3E);
  Put16(s, 0x1A, 3);
  Put16(s, 0x1C, 0xFFFE);
  Put16(s, 0x1E, 9);
  Put16(s, 0x20, 6);
  Put32(s, 0x2C, 1);  // FAT sectors
  Put32(s, 0x30, 1);  // first directory sector
  Put32(s, 0x38, 4096);
  Put32(s, 0x3C, miniFat.empty() ? kEnd : 2);
  Put32(s, 0x40, miniFat.empty() ? 0 : 1);
  Put32(s, 0x44, kEnd);
  Put32(s, 0x48, 0);
  for (int i = 0; i < 109; ++i) Put32(s, 0x4C + 4 * i, i == 0 ? 0 : kFree);
  for (size_t i = 0; i < fat.size(); ++i) Put32(s, 512 + 4 * i, fat[i]);
  auto entry = [&s](size_t id, const std::string& name, uint8_t type, uint32_t right,
                    uint32_t child, uint32_t start, uint32_t size) {
    size_t at = 1024 + 128 * id;
    for (size_t k = 0; k < name.size(); ++k) s[at + 2 * k] = name[k];
    Put16(s, at + 0x40, static_cast<uint16_t>(2 * (name.size() + 1)));
    s[at + 0x42] = static_cast<char>(type);
    s[at + 0x43] = 1;  // black
    Put32(s, at + 0x44, 0xFFFFFFFF);
    Put32(s, at + 0x48, right);
    Put32(s, at + 0x4C, child);
    Put32(s, at + 0x74, start);
    Put32(s, at + 0x78, size);
  };
  entry(0, "Root Entry", 5, kNo, streams.empty() ? kNo : 1, miniStreamStart,
        static_cast<uint32_t>(mini.size()));
  for (size_t i = 0; i < streams.size() && i < 3; ++i) {
    const std::string& d = streams[i].second;
    uint32_t start = d.size() >= 4096 ? bigStartByIndex[i] : miniStart[i];
    entry(i + 1, streams[i].first, 2, i + 1 < streams.size() ? static_cast<uint32_t>(i + 2) : kNo,
          kNo, start, static_cast<uint32_t>(d.size()));
  }
  for (size_t id = streams.size() + 1; id < 4; ++id) {
    size_t at = 1024 + 128 * id;
    Put32(s, at + 0x44, kNo);
    Put32(s, at + 0x48, kNo);
    Put32(s, at + 0x4C, kNo);
  }
  for (size_t i = 0; i < 128; ++i) Put32(s, 1536 + 4 * i, i < miniFat.size() ? miniFat[i] : kFree);
  std::copy(mini.begin(), mini.end(), s.begin() + 512 * 4);
  for (size_t i = 0; i < streams.size(); ++i) {
    if (bigStartByIndex[i] == kEnd) continue;
    const std::string& d = streams[i].second;
    std::copy(d.begin(), d.end(), s.begin() + 512 * (1 + bigStartByIndex[i]));
  }
  return b;
}

}  // namespace cfbtest
