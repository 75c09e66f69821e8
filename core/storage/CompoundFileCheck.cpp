/*
 * Checks a compound file's structure before any other reader follows its chains. A Checker reads
 * the header, then the FAT through the header's and the DIFAT's lists of FAT sectors, then the
 * directory chain and the mini FAT, and finally walks the directory tree, checking each stream's
 * chain against its size. Every regular sector reached by any of these chains is marked in one
 * shared bitmap and every mini sector in a second one, so a cycle or two chains sharing a sector
 * fail on the second visit. The steps must run in this order, since each reads tables the earlier
 * ones filled.
 */
#include "core/storage/CompoundFileCheck.h"

#include <cstring>
#include <vector>

namespace qx {

bool MemoryByteSource::ReadAt(uint64_t offset, void* buffer, size_t size) {
  // The test is written as size > size_ - offset so that offset + size cannot wrap around.
  if (offset > size_ || size > size_ - offset) return false;
  std::memcpy(buffer, data_ + offset, size);
  return true;
}

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;

// Little-endian reads, the byte order that the header's 0xFFFE mark requires.
uint16_t Rd16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Rd32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

class Checker {
 public:
  Checker(ByteSource& source, std::string* error) : src_(source), error_(error) {}

  // Stops at the first failing step; `error` then holds that step's reason.
  bool Run() {
    if (!ReadHeader()) return false;
    if (!LoadFat()) return false;
    if (!LoadDirectory()) return false;
    if (!LoadMiniFat()) return false;
    return CheckTree();
  }

 private:
  bool Fail(const char* why) {
    if (error_) *error_ = why;
    return false;
  }

  // Reads sector `n` (zero-filling a last sector that the file cuts short).
  bool ReadSector(uint32_t n, uint8_t* out) {
    // Sector n starts after the header, which takes one sector's space: with 512-byte sectors,
    // sector 0 is at 512 and sector 3 at 2048.
    uint64_t at = (static_cast<uint64_t>(n) + 1) * sectorSize_;
    uint64_t size = src_.Size();
    if (at >= size) return false;
    // Only the bytes the file has are read; the memset leaves the rest of the sector zero.
    size_t len = static_cast<size_t>(size - at < sectorSize_ ? size - at : sectorSize_);
    std::memset(out, 0, sectorSize_);
    return src_.ReadAt(at, out, len);
  }

  bool ReadHeader() {
    uint8_t h[512];
    if (src_.Size() < 512 || !src_.ReadAt(0, h, 512)) return Fail("file shorter than a header");
    static const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (std::memcmp(h, kSignature, 8) != 0) return Fail("not a compound file");
    uint16_t major = Rd16(h + 0x1A);
    uint16_t shift = Rd16(h + 0x1E);
    if (Rd16(h + 0x1C) != 0xFFFE) return Fail("bad byte order");
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)))
      return Fail("unknown version or sector size");
    // Mini sectors must be 64 bytes (shift 6) and the cutoff 4096; CheckStream and CheckTree rely
    // on both numbers.
    if (Rd16(h + 0x20) != 6) return Fail("bad mini sector size");
    if (Rd32(h + 0x38) != 4096) return Fail("bad mini stream cutoff");
    major_ = major;
    sectorSize_ = 1u << shift;
    uint64_t size = src_.Size();
    if (size <= sectorSize_) return Fail("file has no sectors");
    // Whole or partial sectors after the header: a 1600-byte file with 512-byte sectors gives
    // (1088 + 511) / 512 = 3, the last one cut short. The cap keeps every special chain value at
    // or above sectorCount_, so none can pass as a sector index.
    uint64_t sectors = (size - sectorSize_ + sectorSize_ - 1) / sectorSize_;
    sectorCount_ = static_cast<uint32_t>(sectors > kMaxRegularSector ? kMaxRegularSector : sectors);
    numFat_ = Rd32(h + 0x2C);
    firstDir_ = Rd32(h + 0x30);
    firstMiniFat_ = Rd32(h + 0x3C);
    numMiniFat_ = Rd32(h + 0x40);
    firstDifat_ = Rd32(h + 0x44);
    numDifat_ = Rd32(h + 0x48);
    for (int i = 0; i < 109; ++i) headerDifat_[i] = Rd32(h + 0x4C + 4 * i);
    // used_ is shared by every chain and table that follows, so the DIFAT, FAT, directory, mini
    // FAT, mini stream and streams may not overlap.
    used_.assign(sectorCount_, false);
    return true;
  }

  bool Claim(uint32_t sector) {
    if (sector >= sectorCount_) return Fail("sector outside the file");
    if (used_[sector]) return Fail("sector used twice (a cycle or shared chain)");
    used_[sector] = true;
    return true;
  }

  bool LoadFat() {
    // Requiring numFat_ <= sectorCount_ bounds the reserve and resize below by the file's own
    // size.
    if (numFat_ == 0 || numFat_ > sectorCount_) return Fail("bad number of FAT sectors");
    std::vector<uint32_t> fatSectors;
    fatSectors.reserve(numFat_);
    // The header holds up to 109 FAT sector numbers; the rest come from the DIFAT chain.
    for (uint32_t i = 0; i < 109 && fatSectors.size() < numFat_; ++i)
      fatSectors.push_back(headerDifat_[i]);
    uint32_t difat = firstDifat_;
    std::vector<uint8_t> buf(sectorSize_);
    // Each DIFAT sector holds sectorSize_/4 - 1 FAT sector numbers (127 for 512-byte sectors) and,
    // in its last slot, the number of the next DIFAT sector.
    const uint32_t perDifat = sectorSize_ / 4 - 1;
    for (uint32_t d = 0; fatSectors.size() < numFat_; ++d) {
      // Fails when the header's DIFAT count or the DIFAT chain ends before numFat_ FAT sector
      // numbers are collected.
      if (d >= numDifat_ || difat == kEndOfChain) return Fail("DIFAT shorter than the FAT");
      if (!Claim(difat) || !ReadSector(difat, buf.data())) return Fail("bad DIFAT sector");
      for (uint32_t k = 0; k < perDifat && fatSectors.size() < numFat_; ++k)
        fatSectors.push_back(Rd32(buf.data() + 4 * k));
      difat = Rd32(buf.data() + 4 * perDifat);
    }
    fat_.resize(static_cast<size_t>(numFat_) * (sectorSize_ / 4));
    for (uint32_t i = 0; i < numFat_; ++i) {
      // A listed value such as kNoStream lies at or beyond sectorCount_ and fails Claim, as does a
      // FAT sector listed twice.
      if (!Claim(fatSectors[i]) || !ReadSector(fatSectors[i], buf.data()))
        return Fail("bad FAT sector");
      for (uint32_t k = 0; k < sectorSize_ / 4; ++k)
        fat_[static_cast<size_t>(i) * (sectorSize_ / 4) + k] = Rd32(buf.data() + 4 * k);
    }
    return true;
  }

  // Follows a regular chain, claiming its sectors; `chain` gets them in order.
  bool WalkChain(uint32_t start, std::vector<uint32_t>* chain) {
    // Each step claims its sector first, so a chain that loops back meets a claimed sector and
    // fails; a chain thus visits at most sectorCount_ sectors, and special values other than end
    // of chain fail the bound.
    for (uint32_t s = start; s != kEndOfChain;) {
      if (s >= fat_.size()) return Fail("chain leaves the FAT");
      if (!Claim(s)) return false;
      if (chain) chain->push_back(s);
      s = fat_[s];
    }
    return true;
  }

  bool LoadDirectory() {
    std::vector<uint32_t> chain;
    if (firstDir_ == kEndOfChain) return Fail("no directory");
    if (!WalkChain(firstDir_, &chain)) return false;
    dir_.resize(chain.size() * static_cast<size_t>(sectorSize_));
    for (size_t i = 0; i < chain.size(); ++i) {
      if (!ReadSector(chain[i], &dir_[i * sectorSize_])) return Fail("directory outside the file");
    }
    // Entries are 128 bytes, four per 512-byte sector, numbered by their position along the chain.
    entryCount_ = static_cast<uint32_t>(dir_.size() / 128);
    return true;
  }

  bool LoadMiniFat() {
    // A file without a mini FAT passes here; any mini stream it has then fails in CheckStream,
    // since miniFat_ stays empty.
    if (numMiniFat_ == 0 || firstMiniFat_ == kEndOfChain) return true;
    std::vector<uint32_t> chain;
    if (!WalkChain(firstMiniFat_, &chain)) return false;
    std::vector<uint8_t> buf(sectorSize_);
    for (uint32_t s : chain) {
      if (!ReadSector(s, buf.data())) return Fail("mini FAT outside the file");
      for (uint32_t k = 0; k < sectorSize_ / 4; ++k) miniFat_.push_back(Rd32(buf.data() + 4 * k));
    }
    return true;
  }

  const uint8_t* Entry(uint32_t id) const { return &dir_[static_cast<size_t>(id) * 128]; }

  uint64_t StreamSize(const uint8_t* e) const {
    uint64_t low = Rd32(e + 0x78);
    // Version 3 sizes use only the low 32 bits; the high word is ignored there.
    return major_ == 3 ? low : low | (static_cast<uint64_t>(Rd32(e + 0x7C)) << 32);
  }

  bool CheckStream(const uint8_t* e) {
    uint64_t size = StreamSize(e);
    uint32_t start = Rd32(e + 0x74);
    if (size == 0) return true;
    // Sizes under the 4096-byte cutoff live in 64-byte mini sectors: a 100-byte stream needs (100
    // + 63) / 64 = 2.
    if (size < 4096) {
      uint64_t needed = (size + 63) / 64;
      uint64_t count = 0;
      // count grows once per step, ending as the chain's length; a chain longer than needed is
      // accepted, a shorter one fails.
      for (uint32_t s = start; s != kEndOfChain; ++count) {
        // The miniSectorCount_ bound keeps the chain inside the mini stream's actual length, not
        // just inside the mini FAT.
        if (s >= miniFat_.size() || s >= miniSectorCount_)
          return Fail("mini chain leaves the mini stream");
        if (miniUsed_[s]) return Fail("mini sector used twice");
        miniUsed_[s] = true;
        s = miniFat_[s];
      }
      return count >= needed ? true : Fail("mini chain shorter than its stream");
    }
    std::vector<uint32_t> chain;
    if (!WalkChain(start, &chain)) return false;
    // A 5000-byte stream with 512-byte sectors needs (5000 + 511) / 512 = 10 sectors.
    uint64_t needed = (size + sectorSize_ - 1) / sectorSize_;
    return chain.size() >= needed ? true : Fail("chain shorter than its stream");
  }

  bool CheckTree() {
    // Entry 0 must be the root entry (type 5).
    if (entryCount_ == 0 || Entry(0)[0x42] != 5) return Fail("no root entry");
    // The mini stream is the root entry's chain.
    const uint8_t* root = Entry(0);
    uint64_t miniSize = StreamSize(root);
    if (miniSize > 0) {
      std::vector<uint32_t> chain;
      if (!WalkChain(Rd32(root + 0x74), &chain)) return false;
      if (chain.size() < (miniSize + sectorSize_ - 1) / sectorSize_)
        return Fail("mini stream chain too short");
      // When miniSize is 0, miniSectorCount_ stays 0 and any mini chain fails its bound.
      miniSectorCount_ = static_cast<uint32_t>((miniSize + 63) / 64);
    }
    miniUsed_.assign(miniSectorCount_, false);
    // Visiting each entry at most once rejects cycles and shared subtrees and keeps the walk
    // linear in the directory's size.
    std::vector<bool> seen(entryCount_, false);
    seen[0] = true;
    // storages holds storages whose children are still to be walked; pending is a stack over the
    // current storage's sibling tree.
    std::vector<uint32_t> storages{0};
    std::vector<uint32_t> pending;
    while (!storages.empty()) {
      uint32_t storage = storages.back();
      storages.pop_back();
      // A storage's child link is the root of a tree of its children joined by left and right
      // sibling links.
      pending.push_back(Rd32(Entry(storage) + 0x4C));  // child
      while (!pending.empty()) {
        uint32_t id = pending.back();
        pending.pop_back();
        // An absent link is skipped without marking anything as seen.
        if (id == kNoStream) continue;
        if (id >= entryCount_) return Fail("directory link outside the directory");
        if (seen[id]) return Fail("directory entry reached twice");
        seen[id] = true;
        const uint8_t* e = Entry(id);
        uint16_t nameBytes = Rd16(e + 0x40);
        // Name lengths count bytes of UTF-16 units, so they must be even and at most 64.
        if (nameBytes > 64 || nameBytes % 2) return Fail("bad entry name length");
        uint8_t type = e[0x42];
        // Storages are queued so their own children are walked later; streams are checked at once.
        if (type == 1) {
          storages.push_back(id);
        } else if (type == 2) {
          if (!CheckStream(e)) return false;
        } else {
          // Unused entries, and a root entry reached through a link, fail here.
          return Fail("directory link to an entry that is not a stream or storage");
        }
        pending.push_back(Rd32(e + 0x44));  // left sibling
        pending.push_back(Rd32(e + 0x48));  // right sibling
      }
    }
    return true;
  }

  ByteSource& src_;
  std::string* error_;
  uint16_t major_ = 3;
  uint32_t sectorSize_ = 512;
  uint32_t sectorCount_ = 0;
  uint32_t numFat_ = 0, firstDir_ = 0, firstMiniFat_ = 0, numMiniFat_ = 0;
  uint32_t firstDifat_ = 0, numDifat_ = 0;
  // The FAT sector numbers kept in the header itself.
  uint32_t headerDifat_[109] = {};
  std::vector<bool> used_;  // sectors already in a chain or table
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> miniFat_;
  std::vector<uint8_t> dir_;
  uint32_t entryCount_ = 0;
  // Mini sectors in the mini stream, from the root entry's size; every mini chain must stay below
  // it.
  uint32_t miniSectorCount_ = 0;
  std::vector<bool> miniUsed_;
};

}  // namespace

bool CheckCompoundFile(ByteSource& source, std::string* error) {
  Checker checker(source, error);
  return checker.Run();
}

}  // namespace qx
