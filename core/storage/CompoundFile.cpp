/*
 * Reads and writes a container file that stores named streams in fixed-size sectors located
 * through tables of sector links. ReadCompoundFile runs CheckCompoundFile first, then a Reader
 * loads the link table from the header and its extension sectors, reads the directory and the mini
 * table through that table, and collects the root's direct children in tree order: streams with
 * their data, and storages by name only. BuildCompoundFile lays out a new file of 512-byte sectors
 * in a fixed order (link-table sectors, extension sectors, directory, mini table, mini stream,
 * then large streams), each as one contiguous run, so data can be copied straight into place.
 * Streams under kMiniCutoff bytes go into 64-byte pieces of the mini stream, the rest get their
 * own sector chains, and every stream becomes a child of the root in a balanced name tree.
 */
#include "core/storage/CompoundFile.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

// Reserved link values: kEnd closes a chain, kFree marks an unused slot, and kFatSector and
// kDifatSector mark sectors that hold the tables themselves. kNoStream is the empty directory
// link.
constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint32_t kSector = 512;
constexpr uint32_t kMiniSector = 64;
// A stream whose size is below kMiniCutoff is kept in mini sectors. The reader's ReadStream and
// the writer use the same test, size >= kMiniCutoff, for the large path.
constexpr uint32_t kMiniCutoff = 4096;
constexpr uint32_t kPerSector = kSector / 4;

const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Little-endian reads and writes, the byte order of every field in the file.
uint16_t Rd16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Rd32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Wr16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Wr32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Folds only ASCII letters, so bytes of 128 and above must match exactly.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

// The directory's order of names: shorter first, then by the upper-cased
// code units.
bool NameBefore(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(AsciiUpper(a[i]));
    unsigned char y = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (x != y) return x < y;
  }
  return false;
}

// Reads a file that CheckCompoundFile has accepted: every chain is known to
// stay inside the file and to be free of cycles.
class Reader {
 public:
  explicit Reader(ByteSource& src) : src_(src) {}

  // The header holds the first 109 link-table sector numbers. Any further ones come from a chain
  // of extension sectors, each with per - 1 numbers and the next link in its last slot, which is
  // 127 numbers per 512-byte sector.
  bool Run(CompoundImage* out, std::string* error) {
    uint8_t h[512];
    if (!src_.ReadAt(0, h, sizeof h)) return Fail(error, "file shorter than a header");
    major_ = Rd16(h + 0x1A);
    // The header field is a shift, so 9 gives 512 bytes. The writer stores 9.
    sectorSize_ = 1u << Rd16(h + 0x1E);
    uint32_t numFat = Rd32(h + 0x2C);
    std::vector<uint32_t> fatSectors;
    for (uint32_t i = 0; i < 109 && fatSectors.size() < numFat; ++i)
      fatSectors.push_back(Rd32(h + 0x4C + 4 * i));
    std::vector<uint8_t> buf(sectorSize_);
    uint32_t difat = Rd32(h + 0x44);
    const uint32_t per = sectorSize_ / 4;
    while (fatSectors.size() < numFat) {
      if (!ReadSector(difat, buf.data())) return Fail(error, "bad DIFAT sector");
      for (uint32_t k = 0; k + 1 < per && fatSectors.size() < numFat; ++k)
        fatSectors.push_back(Rd32(buf.data() + 4 * k));
      difat = Rd32(buf.data() + 4 * (per - 1));
    }
    for (uint32_t s : fatSectors) {
      if (!ReadSector(s, buf.data())) return Fail(error, "bad FAT sector");
      for (uint32_t k = 0; k < per; ++k) fat_.push_back(Rd32(buf.data() + 4 * k));
    }
    std::string dir;
    // UINT64_MAX means no size limit: the whole directory chain is read.
    if (!ReadChain(Rd32(h + 0x30), UINT64_MAX, &dir)) return Fail(error, "bad directory");
    std::string miniFat;
    // The mini table is read only when its sector count is nonzero and its start is not kEnd.
    // Otherwise it stays empty, and any small stream then fails in ReadStream because no mini
    // sector number is below zero entries.
    if (Rd32(h + 0x40) != 0 && Rd32(h + 0x3C) != kEnd &&
        !ReadChain(Rd32(h + 0x3C), UINT64_MAX, &miniFat))
      return Fail(error, "bad mini FAT");
    for (size_t i = 0; i + 4 <= miniFat.size(); i += 4)
      miniFat_.push_back(Rd32(reinterpret_cast<const uint8_t*>(miniFat.data()) + i));
    // Each directory entry is 128 bytes. dir_ points into the local string dir, so Entry is valid
    // only during this call.
    entries_ = dir.size() / 128;
    dir_ = reinterpret_cast<const uint8_t*>(dir.data());
    if (entries_ == 0) return Fail(error, "no root entry");
    const uint8_t* root = Entry(0);
    std::memcpy(out->rootClassId.bytes.data(), root + 0x50, 16);
    // The root entry's start and size describe the mini stream, which must be read to exactly that
    // size.
    if (Size(root) > 0 && !ReadChain(Rd32(root + 0x74), Size(root), &mini_))
      return Fail(error, "bad mini stream");

    // The root's children in order: an in-order walk of its tree, with an
    // explicit stack and a visit mark so no link can make it loop.
    std::vector<bool> seen(entries_, false);
    std::vector<uint32_t> stack;
    // The child link is at 0x4C, the left link at 0x44 and the right link at 0x48. The walk goes
    // left while pushing, pops and visits an entry, then goes right, so entries come out in tree
    // order.
    uint32_t at = Rd32(root + 0x4C);
    out->streams.clear();
    out->storages.clear();
    while (at != kNoStream || !stack.empty()) {
      while (at != kNoStream) {
        // A link that is out of range or that reaches an entry already seen fails the read instead
        // of looping.
        if (at >= entries_ || seen[at]) return Fail(error, "bad directory link");
        seen[at] = true;
        stack.push_back(at);
        at = Rd32(Entry(at) + 0x44);
      }
      uint32_t id = stack.back();
      stack.pop_back();
      const uint8_t* e = Entry(id);
      std::string name = Name(e);
      // Type 2 is collected with its data and type 1 by name only; any other type is skipped.
      // Entries below a storage are never visited.
      if (e[0x42] == 2) {
        CompoundStream s;
        s.name = name;
        if (!ReadStream(e, &s.data)) return Fail(error, "bad stream chain");
        out->streams.push_back(std::move(s));
      } else if (e[0x42] == 1) {
        out->storages.push_back(name);
      }
      at = Rd32(e + 0x48);
    }
    return true;
  }

 private:
  static bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
  }

  const uint8_t* Entry(size_t id) const { return dir_ + id * 128; }

  // Version 3 files use only the low 32 bits of the size field.
  uint64_t Size(const uint8_t* e) const {
    uint64_t low = Rd32(e + 0x78);
    return major_ == 3 ? low : low | (static_cast<uint64_t>(Rd32(e + 0x7C)) << 32);
  }

  // The length field counts bytes including the terminator. For example, "Root Entry" stores 22,
  // which gives 11 units, and 10 once the zero is dropped. The count is capped at 32 units, and a
  // unit above 255 becomes '?'.
  static std::string Name(const uint8_t* e) {
    size_t units = Rd16(e + 0x40) / 2;
    if (units > 32) units = 32;
    if (units > 0) --units;  // the terminating zero
    std::string name;
    for (size_t i = 0; i < units; ++i) {
      uint16_t u = Rd16(e + 2 * i);
      name.push_back(u < 256 ? static_cast<char>(u) : '?');
    }
    return name;
  }

  // Sector n starts at (n + 1) * sectorSize_ because the header fills the first slot. A short last
  // sector is read as far as the file goes, and the rest of the buffer is zero-filled.
  bool ReadSector(uint32_t n, uint8_t* out) {
    uint64_t at = (static_cast<uint64_t>(n) + 1) * sectorSize_;
    uint64_t size = src_.Size();
    if (at >= size) return false;
    size_t len = static_cast<size_t>(size - at < sectorSize_ ? size - at : sectorSize_);
    std::memset(out, 0, sectorSize_);
    return src_.ReadAt(at, out, len);
  }

  // Appends the chain's sectors, up to `limit` bytes.
  bool ReadChain(uint32_t start, uint64_t limit, std::string* out) {
    std::vector<uint8_t> buf(sectorSize_);
    uint64_t steps = 0;
    for (uint32_t s = start; s != kEnd && out->size() < limit; s = fat_[s]) {
      if (s >= fat_.size() || ++steps > fat_.size()) return false;
      if (!ReadSector(s, buf.data())) return false;
      uint64_t want = limit - out->size();
      out->append(reinterpret_cast<const char*>(buf.data()),
                  static_cast<size_t>(want < sectorSize_ ? want : sectorSize_));
    }
    return limit == UINT64_MAX || out->size() == limit;
  }

  // Small streams are read from mini_ in 64-byte pieces, where mini sector s begins at s * 64. The
  // final piece may be shorter if mini_ ends early, and the total must still reach the entry's
  // size.
  bool ReadStream(const uint8_t* e, std::string* out) {
    uint64_t size = Size(e);
    out->clear();
    if (size == 0) return true;
    if (size >= kMiniCutoff) {
      out->reserve(static_cast<size_t>(size));
      return ReadChain(Rd32(e + 0x74), size, out);
    }
    uint64_t steps = 0;
    for (uint32_t s = Rd32(e + 0x74); s != kEnd && out->size() < size; s = miniFat_[s]) {
      if (s >= miniFat_.size() || ++steps > miniFat_.size()) return false;
      uint64_t at = static_cast<uint64_t>(s) * kMiniSector;
      if (at >= mini_.size()) return false;
      uint64_t want = size - out->size();
      uint64_t have = mini_.size() - at < kMiniSector ? mini_.size() - at : kMiniSector;
      out->append(mini_, static_cast<size_t>(at), static_cast<size_t>(want < have ? want : have));
    }
    return out->size() == size;
  }

  ByteSource& src_;
  uint16_t major_ = 3;
  uint32_t sectorSize_ = 512;
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> miniFat_;
  const uint8_t* dir_ = nullptr;
  size_t entries_ = 0;
  std::string mini_;
};

// ---- writing ----

struct DirNode {
  std::string name;
  uint8_t type;  // 5 root, 2 stream
  uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
  bool red = false;
  uint32_t start = kEnd;
  uint64_t size = 0;
};

// Links the sorted entries [lo, hi) as a tree split at the middle; returns its
// root. Entries at the tree's deepest level are red, the others black, which
// gives every path the same number of black entries.
uint32_t LinkBalanced(std::vector<DirNode>& nodes, const std::vector<uint32_t>& order, size_t lo,
                      size_t hi, int depth, int deepest) {
  // Example with five sorted entries: mid 2 becomes the root, then entries 1 and 4 sit at depth 1,
  // and entries 0 and 3 sit at depth 2. TreeDepth(5) is 2, so entries 0 and 3 are red.
  if (lo >= hi) return kNoStream;
  size_t mid = lo + (hi - lo) / 2;
  uint32_t id = order[mid];
  nodes[id].left = LinkBalanced(nodes, order, lo, mid, depth + 1, deepest);
  nodes[id].right = LinkBalanced(nodes, order, mid + 1, hi, depth + 1, deepest);
  nodes[id].red = depth == deepest && deepest > 0;
  return id;
}

// Examples: 5 gives 2, 1 gives 0, and 0 gives -1. A lone entry therefore stays black, through the
// deepest > 0 test.
int TreeDepth(size_t count) {  // depth of the deepest entry of a middle-split tree
  int depth = -1;
  while (count > 0) {
    ++depth;
    count = count / 2;  // the larger half has count / 2 entries after taking the middle
  }
  return depth;
}

}  // namespace

// Returns the first stream whose name matches without regard to ASCII case, or nullptr.
const CompoundStream* CompoundImage::Find(const std::string& name) const {
  for (const CompoundStream& s : streams)
    if (SameNameIgnoringCase(s.name, name)) return &s;
  return nullptr;
}

CompoundStream* CompoundImage::Find(const std::string& name) {
  return const_cast<CompoundStream*>(static_cast<const CompoundImage*>(this)->Find(name));
}

bool HasCompoundSignature(const void* data, size_t size) {
  return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

bool ReadCompoundFile(ByteSource& source, CompoundImage* out, std::string* error) {
  if (!CheckCompoundFile(source, error)) return false;
  Reader reader(source);
  return reader.Run(out, error);
}

// Names must be 1 to 31 bytes and distinct without regard to case. Otherwise the build fails
// before *bytes is touched.
bool BuildCompoundFile(const CompoundImage& image, std::string* bytes) {
  const size_t n = image.streams.size();
  for (size_t i = 0; i < n; ++i) {
    const std::string& name = image.streams[i].name;
    if (name.empty() || name.size() > 31) return false;
    for (size_t k = 0; k < i; ++k)
      if (SameNameIgnoringCase(image.streams[k].name, name)) return false;
  }

  // The mini stream and its FAT.
  std::vector<DirNode> nodes(n + 1);
  nodes[0].name = "Root Entry";
  nodes[0].type = 5;
  std::vector<uint32_t> miniFat;
  uint64_t miniBytes = 0;
  for (size_t i = 0; i < n; ++i) {
    const std::string& d = image.streams[i].data;
    nodes[i + 1].name = image.streams[i].name;
    nodes[i + 1].type = 2;
    nodes[i + 1].size = d.size();
    // Empty streams keep start kEnd and size 0, and large ones get a sector chain later. Only
    // small streams take mini sectors here.
    if (d.empty() || d.size() >= kMiniCutoff) continue;
    uint32_t first = static_cast<uint32_t>(miniFat.size());
    // Example: a 130-byte stream needs (130 + 63) / 64 = 3 mini sectors. If the mini table already
    // had 2 entries, it gets entries 3, 4 and kEnd, and its start is 2.
    uint32_t count = static_cast<uint32_t>((d.size() + kMiniSector - 1) / kMiniSector);
    for (uint32_t k = 0; k < count; ++k) miniFat.push_back(k + 1 < count ? first + k + 1 : kEnd);
    nodes[i + 1].start = first;
    miniBytes += static_cast<uint64_t>(count) * kMiniSector;
  }
  auto sectorsFor = [](uint64_t size) {
    return static_cast<uint64_t>((size + kSector - 1) / kSector);
  };
  // Four 128-byte entries per sector. Three streams plus the root give 512 bytes, which is one
  // sector.
  uint64_t dirSectors = sectorsFor((n + 1) * 128);
  uint64_t miniFatSectors = sectorsFor(miniFat.size() * 4);
  uint64_t miniStreamSectors = sectorsFor(miniBytes);
  uint64_t bigSectors = 0;
  for (const CompoundStream& s : image.streams)
    if (s.data.size() >= kMiniCutoff) bigSectors += sectorsFor(s.data.size());
  uint64_t content = dirSectors + miniFatSectors + miniStreamSectors + bigSectors;
  // FAT and DIFAT sectors cover themselves too: grow them until they fit.
  uint64_t fatSectors = 1, difatSectors = 0;
  for (;;) {
    uint64_t total = content + fatSectors + difatSectors;
    uint64_t needFat = (total + kPerSector - 1) / kPerSector;
    // Each extension sector holds kPerSector - 1 table sector numbers. For example, needFat 300
    // leaves 191 beyond the header, and (191 + 126) / 127 = 2.
    uint64_t needDifat = needFat > 109 ? (needFat - 109 + kPerSector - 2) / (kPerSector - 1) : 0;
    if (needFat <= fatSectors && needDifat <= difatSectors) break;
    fatSectors = std::max(fatSectors, needFat);
    difatSectors = std::max(difatSectors, needDifat);
  }
  uint64_t total = fatSectors + difatSectors + content;
  // The total must stay below the reserved link values.
  if (total >= 0xFFFFFFFAull) return false;

  std::vector<uint32_t> fat(static_cast<size_t>(fatSectors * kPerSector), kFree);
  uint32_t next = 0;
  // Hands out the next count sectors as one consecutive chain and returns its first sector, or
  // kEnd when count is zero.
  auto chain = [&fat, &next](uint64_t count) {
    uint32_t first = count ? next : kEnd;
    for (uint64_t k = 0; k < count; ++k, ++next) fat[next] = k + 1 < count ? next + 1 : kEnd;
    return first;
  };
  // Table sectors come first, so they are sectors 0 to fatSectors - 1. The header list and the
  // extension sectors rely on this.
  for (uint64_t k = 0; k < fatSectors; ++k) fat[next++] = kFatSector;
  uint32_t firstDifat = difatSectors ? next : kEnd;
  for (uint64_t k = 0; k < difatSectors; ++k) fat[next++] = kDifatSector;
  uint32_t firstDir = chain(dirSectors);
  uint32_t firstMiniFat = chain(miniFatSectors);
  nodes[0].start = chain(miniStreamSectors);
  nodes[0].size = miniBytes;
  for (size_t i = 0; i < n; ++i) {
    const std::string& d = image.streams[i].data;
    if (d.size() >= kMiniCutoff) nodes[i + 1].start = chain(sectorsFor(d.size()));
  }

  // The directory tree: all streams are children of the root.
  std::vector<uint32_t> order;
  for (size_t i = 0; i < n; ++i) order.push_back(static_cast<uint32_t>(i + 1));
  std::sort(order.begin(), order.end(),
            [&nodes](uint32_t a, uint32_t b) { return NameBefore(nodes[a].name, nodes[b].name); });
  nodes[0].child = LinkBalanced(nodes, order, 0, order.size(), 0, TreeDepth(order.size()));

  std::string& out = *bytes;
  // One extra sector holds the header, and everything starts zeroed.
  out.assign(static_cast<size_t>((total + 1) * kSector), '\0');
  uint8_t* base = reinterpret_cast<uint8_t*>(&out[0]);
  auto sector = [base](uint64_t s) { return base + (s + 1) * kSector; };

  // Header.
  std::memcpy(base, kSignature, 8);
  Wr16(base + 0x18, 0x3E);
  Wr16(base + 0x1A, 3);
  Wr16(base + 0x1C, 0xFFFE);
  // 9 is the sector shift that Run reads, giving 512. 6 pairs with kMiniSector, since 1 << 6 is
  // 64.
  Wr16(base + 0x1E, 9);
  Wr16(base + 0x20, 6);
  Wr32(base + 0x2C, static_cast<uint32_t>(fatSectors));
  Wr32(base + 0x30, firstDir);
  Wr32(base + 0x38, kMiniCutoff);
  Wr32(base + 0x3C, miniFatSectors ? firstMiniFat : kEnd);
  Wr32(base + 0x40, static_cast<uint32_t>(miniFatSectors));
  Wr32(base + 0x44, firstDifat);
  Wr32(base + 0x48, static_cast<uint32_t>(difatSectors));
  // Since the table sectors are 0 upward, the header lists their own numbers and marks the rest
  // free.
  for (uint32_t i = 0; i < 109; ++i) Wr32(base + 0x4C + 4 * i, i < fatSectors ? i : kFree);
  // DIFAT sectors: the FAT sectors after the first 109, then the next link.
  for (uint64_t d = 0; d < difatSectors; ++d) {
    uint8_t* p = sector(firstDifat + d);
    for (uint32_t k = 0; k + 1 < kPerSector; ++k) {
      uint64_t fatIndex = 109 + d * (kPerSector - 1) + k;
      Wr32(p + 4 * k, fatIndex < fatSectors ? static_cast<uint32_t>(fatIndex) : kFree);
    }
    Wr32(p + 4 * (kPerSector - 1),
         d + 1 < difatSectors ? static_cast<uint32_t>(firstDifat + d + 1) : kEnd);
  }
  // Table entry k lands in table sector k / kPerSector, which is also its sector number.
  for (size_t k = 0; k < fat.size(); ++k)
    Wr32(sector(k / kPerSector) + 4 * (k % kPerSector), fat[k]);

  // Directory entries; unused ones keep their links at "none".
  for (uint64_t e = 0; e < dirSectors * 4; ++e) {
    uint8_t* p = sector(firstDir + e / 4) + 128 * (e % 4);
    Wr32(p + 0x44, kNoStream);
    Wr32(p + 0x48, kNoStream);
    Wr32(p + 0x4C, kNoStream);
    if (e > n) continue;
    const DirNode& node = nodes[static_cast<size_t>(e)];
    for (size_t i = 0; i < node.name.size(); ++i)
      Wr16(p + 2 * i, static_cast<uint8_t>(node.name[i]));
    Wr16(p + 0x40, static_cast<uint16_t>(2 * (node.name.size() + 1)));
    p[0x42] = node.type;
    // 0 marks red and 1 marks black.
    p[0x43] = node.red ? 0 : 1;
    Wr32(p + 0x44, node.left);
    Wr32(p + 0x48, node.right);
    Wr32(p + 0x4C, node.child);
    if (e == 0) std::memcpy(p + 0x50, image.rootClassId.bytes.data(), 16);
    Wr32(p + 0x74, node.start);
    // Only the low 32 bits of the size are written, and version 3 readers read only those.
    Wr32(p + 0x78, static_cast<uint32_t>(node.size));
  }

  // Mini FAT, mini stream, big streams.
  for (size_t k = 0; k < miniFat.size(); ++k)
    Wr32(sector(firstMiniFat + k / kPerSector) + 4 * (k % kPerSector), miniFat[k]);
  for (size_t i = 0; i < n; ++i) {
    const std::string& d = image.streams[i].data;
    if (d.empty()) continue;
    if (d.size() < kMiniCutoff) {
      uint64_t at = static_cast<uint64_t>(nodes[i + 1].start) * kMiniSector;
      // The mini stream's chain is one consecutive run, so mini sector offsets map straight into
      // its sectors.
      uint8_t* p = sector(nodes[0].start) + at;  // the mini stream's sectors are contiguous
      std::memcpy(p, d.data(), d.size());
    } else {
      std::memcpy(sector(nodes[i + 1].start), d.data(), d.size());  // contiguous chain
    }
  }
  return true;
}

}  // namespace qx
