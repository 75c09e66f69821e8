#pragma once
// A portable reader and writer of compound files, for the streams directly
// under the root storage (all a script file has). The reader runs
// CheckCompoundFile first, so a damaged file is refused before any chain is
// followed. The writer builds a version 3 file (512-byte sectors): streams
// under 4096 bytes in the mini stream, the others in regular sectors, the
// directory as a balanced red-black tree in the platform's name order.
#include <cstdint>
#include <string>
#include <vector>

#include "core/storage/CompoundFileCheck.h"
#include "core/storage/PropertySet.h"

namespace qx {

struct CompoundStream {
  // The name's UTF-16 code units as bytes when all are below 256 (as every
  // name of a script file is); other units read as '?'.
  std::string name;
  std::string data;
};

struct CompoundImage {
  ClassId rootClassId;
  std::vector<CompoundStream> streams;  // directly under the root, in directory order
  // Storages under the root are not read; their names are listed here.
  std::vector<std::string> storages;

  // The stream of that name (compared ignoring the case of ASCII letters, as
  // the platform compares element names); null when absent.
  const CompoundStream* Find(const std::string& name) const;
  CompoundStream* Find(const std::string& name);
};

// Reads the root's class id and every stream directly under the root. False
// (with the reason in `error`) for a file that is not a sound compound file.
bool ReadCompoundFile(ByteSource& source, CompoundImage* out, std::string* error);

// The bytes of a compound file holding `image`'s streams under a root with its
// class id (storages are not written). Names must be at most 31 characters
// and unique ignoring case; false otherwise.
bool BuildCompoundFile(const CompoundImage& image, std::string* bytes);

// The first 8 bytes of every compound file.
bool HasCompoundSignature(const void* data, size_t size);

}  // namespace qx
