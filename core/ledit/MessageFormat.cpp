/*
 * Expands a printf-like format into a string of at most 255 characters, taking args in order for
 * %d, %s and %S, and stops once no room is left.
 */
#include "core/ledit/MessageFormat.h"

#include <algorithm>
#include <cstdio>

namespace qx {

std::string FormatControlMessage(const char* format, const std::vector<FormatArg>& args) {
  constexpr size_t kSize = 256;  // result buffer, zero included
  std::string out;
  size_t next = 0;
  auto room = [&]() { return kSize - 1 - out.size(); };
  for (const char* p = format ? format : ""; *p && room() > 0; ++p) {
    if (*p != '%') {
      out.push_back(*p);
      continue;
    }
    // A lone % at the end writes nothing, and %% writes one %.
    char c = *++p;
    if (c == 0) break;
    if (c == 'd') {
      long n = 0;
      if (next < args.size()) {
        n = args[next].isString ? 0 : args[next].number;
        ++next;
      }
      // A %d still consumes its argument when there is too little room to write it.
      if (kSize - out.size() >= 11) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "%ld", n);
        out.append(buf, std::min(std::string(buf).size(), room()));
      }
    } else if (c == 's' || c == 'S') {
      const char* s = "";
      if (next < args.size()) {
        if (args[next].isString && args[next].text) s = args[next].text;
        ++next;
      }
      for (; *s && room() > 0; ++s) out.push_back(*s);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace qx
