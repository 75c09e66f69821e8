#pragma once
// The keyword F1 looks up in the help: the selected text when the selection
// lies within one line, else the word around the caret. Word characters are
// letters, digits, "_" and "$", so "Left$" is one keyword.
#include <cstddef>
#include <string>

namespace qx {

bool IsHelpWordChar(char c);

// `line` is the text of the selection's (or caret's) line; columns count from 0
// and may lie past the end of the line. With a selection on one line
// (startColumn != endColumn) the selected text from its first word character
// on is the keyword; otherwise the word around `endColumn`. Empty when there
// is no word there.
std::string HelpKeyword(const std::string& line, bool oneLineSelection, size_t startColumn,
                        size_t endColumn);

}  // namespace qx
