// Three-way merges and diffs of arbitrary texts (the input split in three at
// 0xFF bytes, lines at LF): a merge with one side unchanged gives the other
// side, without conflicts; a merge of a text with itself gives it back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/textmerge/LineDiff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in(reinterpret_cast<const char*>(data), size);
  std::string part[3];
  int k = 0;
  for (char c : in) {
    if (static_cast<unsigned char>(c) == 0xFF && k < 2) {
      ++k;
    } else {
      part[k].push_back(c);
    }
  }
  qx::MergeResult r = qx::MergeTexts(part[0], part[1], part[2]);
  if (part[0] == part[1] && (r.text != part[2] || r.conflicts)) std::abort();
  if (part[0] == part[2] && (r.text != part[1] || r.conflicts)) std::abort();
  qx::MergeResult same = qx::MergeTexts(part[0], part[0], part[0]);
  if (same.text != part[0]) std::abort();
  qx::UnifiedDiff(part[0], part[1], "a", "b");
  return 0;
}
