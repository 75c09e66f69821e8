/*
 * Finds the keyword to look up on one line: a one-line selection, clamped to the line and trimmed
 * of leading non-word characters, or else the run of word characters around the caret.
 */
#include "core/helpword/HelpKeyword.h"

#include <algorithm>

namespace qx {

bool IsHelpWordChar(char c) {
  // A byte at or above 0x80 falls outside every range, so it is never a word character.
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '_' ||
         c == '$';
}

std::string HelpKeyword(const std::string& line, bool oneLineSelection, size_t startColumn,
                        size_t endColumn) {
  const size_t n = line.size();
  if (oneLineSelection && startColumn != endColumn) {
    size_t from = std::min(std::min(startColumn, endColumn), n);
    size_t to = std::min(std::max(startColumn, endColumn), n);
    while (from < to && !IsHelpWordChar(line[from])) ++from;
    return line.substr(from, to - from);
  }
  // With the caret at 9 in "x = Left$(s, 2)", start steps back to 4 while end stays at 9, which
  // gives "Left$".
  size_t caret = std::min(endColumn, n);
  size_t start = caret;
  while (start > 0 && IsHelpWordChar(line[start - 1])) --start;
  size_t end = caret;
  while (end < n && IsHelpWordChar(line[end])) ++end;
  return line.substr(start, end - start);
}

}  // namespace qx
