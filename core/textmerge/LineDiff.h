#pragma once
// Line differences and three-way merges of texts, for comparing and merging
// scripts under version control. A line is its bytes up to and including its
// LF (so CR LF lines keep their CR); a last line without LF is a line too.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// Splits `text` into lines, each with its terminator; views into `text`.
std::vector<std::string_view> SplitLines(std::string_view text);

// A pair of equal lines: line a of the first text and line b of the second.
struct LineMatch {
  size_t a;
  size_t b;
};

// The longest common subsequence of lines (shortest edit script, computed
// with the greedy algorithm over the differing middle after equal prefixes
// and suffixes are taken off). When the texts differ in more than
// `maxEdits` lines, the middle is treated as replaced as a whole: the result
// is still a correct difference, only not the smallest.
std::vector<LineMatch> MatchLines(const std::vector<std::string_view>& a,
                                  const std::vector<std::string_view>& b, size_t maxEdits = 4000);

// A unified difference with `context` lines of context, headed by "--- "
// `nameA` and "+++ " `nameB`; empty when the texts are equal. A last line
// without LF is followed by "\ No newline at end of file".
std::string UnifiedDiff(std::string_view a, std::string_view b, const std::string& nameA,
                        const std::string& nameB, size_t context = 3);

struct MergeResult {
  std::string text;
  size_t conflicts = 0;
};

struct MergeLabels {
  std::string ours = "ours";
  std::string theirs = "theirs";
  // The end of each marker line ("\r\n" for CR LF texts).
  std::string lineEnd = "\n";
};

// Merges the changes from `base` to `ours` and from `base` to `theirs`.
// Where both sides changed the same lines differently, the result holds
//   <<<<<<< ours-label / our lines / ======= / their lines / >>>>>>> theirs-label
// and the conflict is counted. Changes made the same way on both sides are
// taken once.
MergeResult MergeTexts(std::string_view base, std::string_view ours, std::string_view theirs,
                       const MergeLabels& labels = MergeLabels());

}  // namespace qx
