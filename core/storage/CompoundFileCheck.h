#pragma once
// A structural check of a compound file before it is handed to the platform's
// compound-file service, which may loop for ever on a damaged file (a cycle in
// the directory tree or in a sector chain). The check reads the header, the
// allocation tables and the directory, and follows every chain and the whole
// directory tree once, with each sector and each directory entry visited at
// most once: its time is linear in the size of those tables.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qx {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly `size` bytes at `offset`; false when that is not possible.
  virtual bool ReadAt(uint64_t offset, void* buffer, size_t size) = 0;
};

class MemoryByteSource : public ByteSource {
 public:
  MemoryByteSource(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buffer, size_t size) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// True when the file's header, allocation tables, directory tree and the
// sector chains of all its streams are consistent: every sector and mini
// sector index lies inside the file or the mini stream, no chain has a cycle
// or shares a sector with another, every chain is long enough for its
// stream's size, and the directory is a tree whose links stay inside it.
// Otherwise false, with the reason in `error`.
bool CheckCompoundFile(ByteSource& source, std::string* error);

}  // namespace qx
