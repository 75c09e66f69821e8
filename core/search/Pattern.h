#pragma once
// The pattern language of the source editor's find and replace: a one-pass
// compiler to byte code, a backtracking matcher that remembers the
// (instruction, position) states it has already explored (so a search is
// polynomial and never gives up on a line of the editor), and the search over
// start positions with its literal scan, first-character and start-position
// filters.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// Byte-code instructions. Jump offsets are 16 bits, high byte first, and
// count from the first byte of the instruction that holds them.
enum PatternOp : uint8_t {
  kOpEnd = 0,            // the match succeeded
  kOpLiteral = 1,        // count, count characters
  kOpAny = 2,            // any character but LF and CR
  kOpLineStart = 3,      // the text's start, or after an LF that is not at its end
  kOpLineEnd = 4,        // the text's end, or before a CR
  kOpWordStart = 5,      // "\<"
  kOpWordEnd = 6,        // "\>"
  kOpClass = 7,          // first byte index, byte count, bitmap bytes
  kOpNotClass = 8,       // as kOpClass, never LF or CR
  kOpGroupStart = 9,     // group number 1..9
  kOpGroupEnd = 10,      // group number 1..9
  kOpPlus = 12,          // offset: jump over the loop head into the body
  kOpLoopHead = 13,      // offset to the loop exit: retry point there, run the body
  kOpAlternative = 14,   // offset to the next alternative: retry point there
  kOpLoopBack = 15,      // offset to the loop head
  kOpLoopBackOnce = 16,  // offset to the loop head; the loop keeps one retry point
  kOpJump = 17,          // offset
};

// Compile errors; the numbers are those the dialogs map to their messages.
enum PatternError : int {
  kPatternOk = 0,
  kPatternMissingBracket = 1,  // "Missing ']' in pattern"
  kPatternNoMemory = 2,
  kPatternTooComplex = 3,    // "Pattern too complex"
  kPatternMissingParen = 4,  // "Missing '\\)' in pattern"
};

// Start flags: where a match can begin at all.
enum PatternStart : uint8_t {
  kStartAnywhere = 0,
  kStartLineStart = 1,
  kStartLineEnd = 2,
  kStartWordStart = 4,
  kStartWordEnd = 8,
};

constexpr int kPatternGroups = 10;  // group 0 (the whole match) and groups 1..9

struct CompiledPattern {
  std::vector<uint8_t> code;    // ends with kOpEnd
  bool foldCase = false;        // compare through the case-folding table
  uint8_t firstChars[32] = {};  // characters (folded) that can begin a match
  uint8_t startFlags = kStartAnywhere;
  int groups = 0;  // recorded groups in the pattern (at most 9)
  // A literal every match contains (folded when foldCase), found with a byte
  // scan before the matcher runs; empty when the pattern has none. With
  // literalOffset >= 0 it always lies that many characters after the match's
  // start, so its occurrences give the start positions to try.
  std::string literal;
  int literalOffset = -1;
  int literalRare = 0;  // index of the literal's byte that the scan looks for
  // The instructions where paths of the matcher can meet (loop heads,
  // alternatives and the targets of jumps and retry points): index + 1, or 0.
  std::vector<uint16_t> joinSlot;
  int joinCount = 0;
  // Filled by each successful match: start -1 and end 0 for a group that did
  // not take part.
  int groupStart[kPatternGroups];
  int groupEnd[kPatternGroups];

  CompiledPattern() { ClearGroups(); }
  void ClearGroups() {
    for (int i = 0; i < kPatternGroups; ++i) {
      groupStart[i] = -1;
      groupEnd[i] = 0;
    }
  }
  bool CanBegin(uint8_t c) const { return (firstChars[c >> 3] >> (c & 7)) & 1; }
};

struct CompileResult {
  std::unique_ptr<CompiledPattern> pattern;  // null on error
  PatternError error = kPatternOk;
};

// Compiles a pattern; with foldCase the letters a..z and A..Z compare equal.
CompileResult CompilePattern(std::string_view text, bool foldCase);

// Matcher results beside a length or an offset.
constexpr int kMatchNone = -1;
constexpr int kMatchGaveUp = -2;   // a guard below was reached, or out of memory
constexpr int kMatchAborted = -3;  // the abort callback returned true

// The matcher explores each (join instruction, position) state at most once,
// so its work and its retry points grow with the pattern's size times the
// text's length and every match is found. What is left are guards against
// runaway input, far above what a line of the editor (511 characters) needs:
// retry points kept at once,
constexpr size_t kMaxRetryPoints = size_t(1) << 22;
// instructions executed for one start position,
constexpr uint64_t kDefaultWorkLimit = uint64_t(1) << 26;
// and bits of the explored-state map (join instructions x positions).
constexpr uint64_t kMaxExploredBits = uint64_t(1) << 28;

// Matches at `position`: the text is text[0..length) (line starts and ends,
// word edges), and the match may not run past `limit` (<= length). Returns
// the match's length and fills the group offsets, or a negative value.
// `workLimit` bounds the instructions executed (a guard; kMatchGaveUp).
int MatchAt(CompiledPattern& pattern, const char* text, int length, int position, int limit = -1,
            uint64_t workLimit = kDefaultWorkLimit);

// Tries start positions start, start+1, ... start+range (start-1, ... for a
// negative range; positions outside 0..length are skipped). Positions that
// cannot begin a match are filtered out before the abort callback and the
// matcher run. Returns the first position where a match starts, kMatchNone,
// kMatchGaveUp or kMatchAborted. `limit` (-1: length) bounds the match's end.
// `workLimit` applies to each start position on its own.
int Search(CompiledPattern& pattern, const char* text, int length, int start, int range,
           int limit = -1, const std::function<bool()>& abort = nullptr,
           uint64_t workLimit = kDefaultWorkLimit);

// "\<" and "\>" treat these as word characters: "#", "$", "%", digits, letters.
bool IsPatternWordChar(uint8_t c);

}  // namespace qx
