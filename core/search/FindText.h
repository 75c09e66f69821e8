#pragma once
// Find and replace around the pattern matcher: the find-options word and its
// settings keys, the dialog text turned into a pattern, replacement text with
// group references, the line scanner (from the caret, wrapping, or over a
// region) and the replacement of the matches on one line.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/search/Pattern.h"

namespace qx {

// Bits of the find-options word.
enum FindOption : unsigned {
  kFindPattern = 1,       // use pattern matching
  kFindWholeWord = 2,     // whole words only
  kFindMatchCase = 4,     // match case
  kFindWrap = 8,          // wrap around the end of the text
  kFindInSelection = 16,  // replace in the selected region only (not stored)
};

constexpr char kFindOptionsSection[] = "QX Find Change Options";

struct FindOptionKey {
  unsigned bit;
  const char* key;
};
// The stored bits and their keys: "MatchPattern", "MatchWord", "MatchCase", "Wrap".
const std::vector<FindOptionKey>& FindOptionKeys();
// The word from the keys' values (bit n is the value & 1); `read` gets a key's
// integer value (default 0).
unsigned ReadFindOptions(const std::function<int(const char* key)>& read);
// The keys to write when the word changes from `before` to `after`: only
// those whose bit changed, as 0 or 1.
std::vector<std::pair<const char*, int>> ChangedFindOptionKeys(unsigned before, unsigned after);

// The find text (its first 127 characters) as a pattern of at most 255
// characters: "\<" and "\>" around it for whole words; without pattern
// matching the characters $ * + . ? [ \ ] ^ | escaped; with it "\t" becomes a
// tab. Escape pairs are never split when the text is cut.
std::string BuildPatternText(std::string_view findText, unsigned options);

// The text that replaces a match: with pattern matching "&" is the match,
// "\1".."\9" a group's text (empty when it did not take part, the digit when
// the pattern has no such group), "\t" a tab and "\c" the character c; without
// it the replacement itself.
std::string ExpandReplacement(std::string_view replacement, const CompiledPattern& match,
                              std::string_view line, bool usePattern);

// One step of the line scanner: start positions first..last (inclusive) are
// tried on `line`; a match may not run past `limit` (-1: the line's end).
struct ScanStep {
  uint32_t line;
  int first;
  int last;
  int limit;
};

struct ScanScope {
  uint32_t startLine = 0, startColumn = 0;
  uint32_t endLine = 0, endColumn = 0;  // the region's end (region scope only)
  enum Kind { kFromCaret, kWrap, kRegion } kind = kFromCaret;
};

// Visits the lines of a scope: `lineLength(line)` gives a line's current
// length (lines may change during the walk), `visit` returns false to stop.
// Returns false when a visit stopped the walk.
bool ScanLines(uint32_t lineCount, const ScanScope& scope,
               const std::function<int(uint32_t line)>& lineLength,
               const std::function<bool(const ScanStep& step)>& visit);

// Answers of the per-match confirmation.
enum class ReplaceAnswer { kChange, kSkip, kChangeAll, kDone };
// Answers of the truncation question.
enum class TruncateAnswer { kYes, kNo, kCancel };

struct ReplaceHooks {
  // Asked for each match while confirming (start and end columns).
  std::function<ReplaceAnswer(int start, int end)> confirm;
  // Asked when a change would make the line longer than the maximum.
  std::function<TruncateAnswer()> truncate;
  // Stores the changed line with the caret column after it; false stops the run.
  std::function<bool(const std::string& text, int caretColumn)> commit;
};

struct ReplaceSettings {
  std::string_view replacement;
  bool usePattern = false;
  int maxLength = 511;                     // longest line the control holds
  bool confirming = false;                 // updated: "Change All" ends the confirmation
  uint64_t workLimit = kDefaultWorkLimit;  // the matcher's guard per start position
};

struct LineReplaceResult {
  bool found = false;   // a match was found (changed or skipped)
  bool stop = false;    // the run ends ("Done", Cancel or a failed commit)
  bool gaveUp = false;  // the matcher's guard was reached: the run ends here
};

// Replaces the matches of one scanner step in `text` (updated as it changes).
LineReplaceResult ReplaceInLine(CompiledPattern& pattern, std::string* text, const ScanStep& step,
                                ReplaceSettings& settings, const ReplaceHooks& hooks);

}  // namespace qx
