#include "core/search/Pattern.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <string>

#include "core/ledit/LeditModel.h"

namespace qx {
namespace {

constexpr int kMaxOpenGroups = 10;
constexpr size_t kMaxCode = 0x7FFF;  // jump offsets are signed 16-bit

// ---------------------------------------------------------------- parse tree

struct Node;
using Sequence = std::vector<Node>;
using Alternation = std::vector<Sequence>;

struct Node {
  enum Kind { kChar, kAny, kClass, kGroup, kLineStart, kLineEnd, kWordStart, kWordEnd };
  explicit Node(Kind k) : kind(k) {}
  Kind kind;
  uint8_t ch = 0;
  bool negated = false;
  uint8_t bits[32] = {};
  int group = 0;  // 1, 2, ... in the order of the "\("
  Alternation alternatives;
  bool repeat = false;  // "*" or "+" in the quantifier run
  bool skip = false;    // "*" or "?" in the quantifier run
  bool Quantified() const { return repeat || skip; }
};

void SetBit(uint8_t* bits, uint8_t c) {
  bits[c >> 3] |= uint8_t(1u << (c & 7));
}

class Parser {
 public:
  Parser(std::string_view text, const uint8_t* fold) : text_(text), fold_(fold) {}

  int Groups() const { return groupCount_ < 9 ? groupCount_ : 9; }

  PatternError Parse(Alternation* out) {
    PatternError e = ParseAlternation(out, true);
    if (e != kPatternOk) return e;
    // Only "\)" stops the top level before the end.
    if (i_ < text_.size()) return kPatternMissingParen;
    return kPatternOk;
  }

 private:
  bool AtCloseGroup() const {
    return i_ + 1 < text_.size() && text_[i_] == '\\' && text_[i_ + 1] == ')';
  }

  PatternError ParseAlternation(Alternation* out, bool topLevel) {
    // A branch opened by the pattern start or by "|" may begin with "^".
    bool caretAllowed = topLevel;
    for (;;) {
      out->emplace_back();
      PatternError e = ParseSequence(&out->back(), caretAllowed);
      if (e != kPatternOk) return e;
      if (i_ < text_.size() && text_[i_] == '|') {
        ++i_;
        caretAllowed = true;
        continue;
      }
      return kPatternOk;
    }
  }

  void AddChar(Sequence* seq, uint8_t c) {
    Node n{Node::kChar};
    n.ch = fold_ ? fold_[c] : c;
    seq->push_back(std::move(n));
  }

  PatternError ParseSequence(Sequence* seq, bool caretAllowed) {
    // Whether the last item can take a quantifier.
    bool quantifiable = false;
    if (caretAllowed && i_ < text_.size() && text_[i_] == '^') {
      ++i_;
      seq->push_back(Node(Node::kLineStart));
    }
    while (i_ < text_.size()) {
      const uint8_t c = uint8_t(text_[i_]);
      if (c == '|' || AtCloseGroup()) return kPatternOk;
      if (c == '*' || c == '+' || c == '?') {
        if (!quantifiable) {
          ++i_;
          AddChar(seq, c);
          quantifiable = true;
          continue;
        }
        Node& last = seq->back();
        while (i_ < text_.size() && (text_[i_] == '*' || text_[i_] == '+' || text_[i_] == '?')) {
          if (text_[i_] != '?') last.repeat = true;
          if (text_[i_] != '+') last.skip = true;
          ++i_;
        }
        quantifiable = false;
        continue;
      }
      if (c == '$' && i_ + 1 == text_.size()) {
        ++i_;
        seq->push_back(Node(Node::kLineEnd));
        quantifiable = false;
        continue;
      }
      if (c == '.') {
        ++i_;
        seq->push_back(Node(Node::kAny));
        quantifiable = true;
        continue;
      }
      if (c == '[') {
        PatternError e = ParseClass(seq);
        if (e != kPatternOk) return e;
        quantifiable = true;
        continue;
      }
      if (c == '\\' && i_ + 1 < text_.size()) {
        const uint8_t d = uint8_t(text_[i_ + 1]);
        i_ += 2;
        if (d == '(') {
          PatternError e = ParseGroup(seq);
          if (e != kPatternOk) return e;
          quantifiable = true;
        } else if (d == '<' || d == '>') {
          seq->push_back(Node(d == '<' ? Node::kWordStart : Node::kWordEnd));
          quantifiable = false;
        } else {
          AddChar(seq, d);
          quantifiable = true;
        }
        continue;
      }
      // An ordinary character (also "^" and "$" where they have no meaning,
      // and a backslash at the very end).
      ++i_;
      AddChar(seq, c);
      quantifiable = true;
    }
    return kPatternOk;
  }

  PatternError ParseClass(Sequence* seq) {
    Node n{Node::kClass};
    size_t j = i_ + 1;
    if (j < text_.size() && text_[j] == '^') {
      n.negated = true;
      ++j;
    }
    const size_t first = j;
    // A "]" right after "[" or "[^" is a member.
    size_t close = std::string_view::npos;
    for (size_t k = first; k < text_.size(); ++k) {
      if (text_[k] == ']' && k != first) {
        close = k;
        break;
      }
    }
    if (close == std::string_view::npos) return kPatternMissingBracket;
    for (size_t k = first; k < close; ++k) {
      uint8_t a = uint8_t(text_[k]);
      // "-" between two members adds the range, in either order; a "-" first
      // or just before the "]" is a member.
      if (k + 2 < close && text_[k + 1] == '-') {
        uint8_t b = uint8_t(text_[k + 2]);
        uint8_t lo = a < b ? a : b, hi = a < b ? b : a;
        for (unsigned x = lo; x <= hi; ++x) SetBit(n.bits, fold_ ? fold_[x] : uint8_t(x));
        k += 2;
        continue;
      }
      SetBit(n.bits, fold_ ? fold_[a] : a);
    }
    i_ = close + 1;
    seq->push_back(std::move(n));
    return kPatternOk;
  }

  PatternError ParseGroup(Sequence* seq) {
    if (openGroups_ >= kMaxOpenGroups) return kPatternTooComplex;
    Node n{Node::kGroup};
    n.group = ++groupCount_;
    ++openGroups_;
    PatternError e = ParseAlternation(&n.alternatives, false);
    if (e != kPatternOk) return e;
    if (!AtCloseGroup()) return kPatternMissingParen;
    i_ += 2;
    --openGroups_;
    seq->push_back(std::move(n));
    return kPatternOk;
  }

  std::string_view text_;
  const uint8_t* fold_;
  size_t i_ = 0;
  int openGroups_ = 0;
  int groupCount_ = 0;
};

// ---------------------------------------------------------------- code generation

int ReadOffset(const std::vector<uint8_t>& code, size_t at) {
  return int(int16_t(uint16_t(code[at] << 8 | code[at + 1])));
}

class Emitter {
 public:
  explicit Emitter(std::vector<uint8_t>* code) : code_(*code) {}
  bool tooLong = false;

  void EmitAlternation(const Alternation& alts) {
    std::vector<size_t> jumps;
    for (size_t a = 0; a < alts.size(); ++a) {
      const bool last = a + 1 == alts.size();
      size_t alt = 0;
      if (!last) alt = Op(kOpAlternative, 0);
      EmitSequence(alts[a]);
      if (!last) {
        jumps.push_back(Op(kOpJump, 0));
        Patch(alt, code_.size());
      }
    }
    for (size_t j : jumps) Patch(j, code_.size());
  }

 private:
  size_t Op(uint8_t op, int offset) {
    size_t at = code_.size();
    code_.push_back(op);
    code_.push_back(uint8_t((offset >> 8) & 0xFF));
    code_.push_back(uint8_t(offset & 0xFF));
    return at;
  }
  void Patch(size_t at, size_t target) {
    long off = long(target) - long(at);
    if (off > 0x7FFF || off < -0x8000) tooLong = true;
    code_[at + 1] = uint8_t((off >> 8) & 0xFF);
    code_[at + 2] = uint8_t(off & 0xFF);
  }

  void EmitSequence(const Sequence& seq) {
    for (size_t k = 0; k < seq.size();) {
      const Node& n = seq[k];
      if (n.kind == Node::kChar && !n.Quantified()) {
        // A run of unquantified characters, at most 255 to a run.
        size_t end = k;
        while (end < seq.size() && end - k < 255 && seq[end].kind == Node::kChar &&
               !seq[end].Quantified())
          ++end;
        code_.push_back(kOpLiteral);
        code_.push_back(uint8_t(end - k));
        for (size_t m = k; m < end; ++m) code_.push_back(seq[m].ch);
        k = end;
        continue;
      }
      EmitItem(n);
      ++k;
    }
  }

  void EmitItem(const Node& n) {
    if (!n.Quantified()) {
      EmitAtom(n);
      return;
    }
    if (n.repeat) {
      size_t plus = 0;
      if (!n.skip) plus = Op(kOpPlus, 6);  // over the loop head into the body
      (void)plus;
      size_t head = Op(kOpLoopHead, 0);
      EmitAtom(n);
      size_t back = Op(kOpLoopBack, 0);
      Patch(back, head);
      Patch(head, code_.size());
    } else {
      size_t head = Op(kOpLoopHead, 0);
      EmitAtom(n);
      Patch(head, code_.size());
    }
  }

  void EmitAtom(const Node& n) {
    switch (n.kind) {
      case Node::kChar:
        code_.push_back(kOpLiteral);
        code_.push_back(1);
        code_.push_back(n.ch);
        break;
      case Node::kAny:
        code_.push_back(kOpAny);
        break;
      case Node::kLineStart:
        code_.push_back(kOpLineStart);
        break;
      case Node::kLineEnd:
        code_.push_back(kOpLineEnd);
        break;
      case Node::kWordStart:
        code_.push_back(kOpWordStart);
        break;
      case Node::kWordEnd:
        code_.push_back(kOpWordEnd);
        break;
      case Node::kClass: {
        int lo = 0, hi = 31;
        while (lo < 32 && n.bits[lo] == 0) ++lo;
        while (hi > lo && n.bits[hi] == 0) --hi;
        if (lo == 32) lo = hi = 0;  // cannot happen: a class has a member
        code_.push_back(n.negated ? kOpNotClass : kOpClass);
        code_.push_back(uint8_t(lo));
        code_.push_back(uint8_t(hi - lo + 1));
        for (int b = lo; b <= hi; ++b) code_.push_back(n.bits[b]);
        break;
      }
      case Node::kGroup:
        if (n.group <= 9) {
          code_.push_back(kOpGroupStart);
          code_.push_back(uint8_t(n.group));
        }
        EmitAlternation(n.alternatives);
        if (n.group <= 9) {
          code_.push_back(kOpGroupEnd);
          code_.push_back(uint8_t(n.group));
        }
        break;
    }
  }

  std::vector<uint8_t>& code_;
};

// ---------------------------------------------------------------- analysis

size_t InstructionSize(const std::vector<uint8_t>& code, size_t pc) {
  switch (code[pc]) {
    case kOpLiteral:
      return 2 + code[pc + 1];
    case kOpClass:
    case kOpNotClass:
      return 3 + code[pc + 2];
    case kOpGroupStart:
    case kOpGroupEnd:
      return 2;
    case kOpPlus:
    case kOpLoopHead:
    case kOpAlternative:
    case kOpLoopBack:
    case kOpLoopBackOnce:
    case kOpJump:
      return 3;
    default:
      return 1;
  }
}

bool ClassHas(const std::vector<uint8_t>& code, size_t pc, uint8_t c) {
  const int first = code[pc + 1], count = code[pc + 2];
  const int byte = c >> 3;
  bool in = byte >= first && byte < first + count && ((code[pc + 3 + byte - first] >> (c & 7)) & 1);
  if (code[pc] == kOpNotClass) return !in && c != '\n' && c != '\r';
  return in;
}

class Analyser {
 public:
  explicit Analyser(CompiledPattern& p) : p_(p), code_(p.code) {}

  void Run() {
    std::vector<bool> seen(code_.size(), false);
    First(0, seen);
    std::vector<bool> seen2(code_.size(), false);
    Leading(0, seen2);
    if (leading_ == (1u << kOpLineStart))
      p_.startFlags = kStartLineStart;
    else if (leading_ == (1u << kOpLineEnd))
      p_.startFlags = kStartLineEnd;
    else if (leading_ == (1u << kOpWordStart))
      p_.startFlags = kStartWordStart;
    else if (leading_ == (1u << kOpWordEnd))
      p_.startFlags = kStartWordEnd;
    MarkSingleRetryLoops();
    MarkJoins();
  }

 private:
  // The characters that can begin a match, following every branch.
  void First(size_t start, std::vector<bool>& seen) {
    std::vector<size_t> work{start};
    while (!work.empty()) {
      size_t pc = work.back();
      work.pop_back();
      while (pc < code_.size() && !seen[pc]) {
        seen[pc] = true;
        const uint8_t op = code_[pc];
        if (op == kOpEnd) break;
        if (op == kOpLiteral) {
          SetBit(p_.firstChars, code_[pc + 2]);
          break;
        }
        if (op == kOpAny || op == kOpClass || op == kOpNotClass) {
          for (unsigned c = 0; c < 256; ++c) {
            bool in = op == kOpAny ? (c != '\n' && c != '\r') : ClassHas(code_, pc, uint8_t(c));
            if (in) SetBit(p_.firstChars, uint8_t(c));
          }
          break;
        }
        if (op == kOpPlus || op == kOpJump || op == kOpLoopBack || op == kOpLoopBackOnce) {
          pc = size_t(long(pc) + ReadOffset(code_, pc + 1));
          continue;
        }
        if (op == kOpLoopHead || op == kOpAlternative) {
          work.push_back(size_t(long(pc) + ReadOffset(code_, pc + 1)));
          pc += 3;
          continue;
        }
        pc += InstructionSize(code_, pc);  // zero-width instructions
      }
    }
  }

  // The set of instructions that a match can begin with, ignoring group
  // records and control flow.
  void Leading(size_t start, std::vector<bool>& seen) {
    std::vector<size_t> work{start};
    while (!work.empty()) {
      size_t pc = work.back();
      work.pop_back();
      while (pc < code_.size() && !seen[pc]) {
        seen[pc] = true;
        const uint8_t op = code_[pc];
        if (op == kOpGroupStart || op == kOpGroupEnd) {
          pc += 2;
          continue;
        }
        if (op == kOpPlus || op == kOpJump || op == kOpLoopBack || op == kOpLoopBackOnce) {
          pc = size_t(long(pc) + ReadOffset(code_, pc + 1));
          continue;
        }
        if (op == kOpLoopHead || op == kOpAlternative) {
          work.push_back(size_t(long(pc) + ReadOffset(code_, pc + 1)));
          pc += 3;
          continue;
        }
        leading_ |= 1u << (op < 31 ? op : 31);
        break;
      }
    }
  }

  // Whether the code from pc on always succeeds (only group ends and jumps
  // stand between it and the end).
  bool ReachesEnd(size_t pc) const {
    for (int guard = 0; guard < 1000 && pc < code_.size(); ++guard) {
      const uint8_t op = code_[pc];
      if (op == kOpEnd) return true;
      if (op == kOpGroupEnd)
        pc += 2;
      else if (op == kOpJump)
        pc = size_t(long(pc) + ReadOffset(code_, pc + 1));
      else
        return false;
    }
    return false;
  }

  // A loop that is the last thing in the pattern, or whose body is one
  // character or class that cannot match the first character of the literal
  // after the loop, gains nothing from its older retry points: its loop-back
  // becomes kOpLoopBackOnce.
  void MarkSingleRetryLoops() {
    for (size_t pc = 0; pc < code_.size() && code_[pc] != kOpEnd;
         pc += InstructionSize(code_, pc)) {
      if (code_[pc] != kOpLoopBack) continue;
      const size_t head = size_t(long(pc) + ReadOffset(code_, pc + 1));
      const size_t exit = size_t(long(head) + ReadOffset(code_, head + 1));
      const size_t body = head + 3;
      bool once = ReachesEnd(exit);
      if (!once && exit < code_.size() && code_[exit] == kOpLiteral) {
        const uint8_t next = code_[exit + 2];
        const uint8_t op = code_[body];
        if (op == kOpLiteral && code_[body + 1] == 1 && body + 3 == pc) {
          once = code_[body + 2] != next;
        } else if ((op == kOpClass || op == kOpNotClass) &&
                   body + InstructionSize(code_, body) == pc) {
          once = !ClassHas(code_, body, next);
        }
      }
      if (once) code_[pc] = kOpLoopBackOnce;
    }
  }

  // The instructions where paths meet: loop heads and alternatives (entered
  // again by loop-backs and retries) and every target of a jump or a retry
  // point. The matcher checks its explored states only there.
  void MarkJoins() {
    std::vector<bool> join(code_.size(), false);
    for (size_t pc = 0; pc < code_.size() && code_[pc] != kOpEnd;
         pc += InstructionSize(code_, pc)) {
      const uint8_t op = code_[pc];
      if (op == kOpLoopHead || op == kOpAlternative) join[pc] = true;
      if (op == kOpPlus || op == kOpLoopHead || op == kOpAlternative || op == kOpJump ||
          op == kOpLoopBack || op == kOpLoopBackOnce) {
        const long target = long(pc) + ReadOffset(code_, pc + 1);
        if (target >= 0 && size_t(target) < code_.size()) join[size_t(target)] = true;
      }
    }
    p_.joinSlot.assign(code_.size(), 0);
    int count = 0;
    for (size_t pc = 0; pc < code_.size(); ++pc)
      if (join[pc]) p_.joinSlot[pc] = uint16_t(++count);
    p_.joinCount = count;
  }

  CompiledPattern& p_;
  std::vector<uint8_t>& code_;
  uint32_t leading_ = 0;
};

// ---------------------------------------------------------------- required literal

// How often a byte turns up in script text, roughly: the literal scan looks
// for the byte of the literal that is least likely, so that it stops at few
// places that are not a match.
int ByteCommonness(uint8_t c, bool fold) {
  static const char kLetters[] = "etaoinsrhldcumfpgwybvkxjqz";  // most common first
  if (c == ' ' || c == '\t') return 100;
  uint8_t lower = c >= 'A' && c <= 'Z' ? uint8_t(c - 'A' + 'a') : c;
  if (lower >= 'a' && lower <= 'z') {
    const int rank = int(std::strchr(kLetters, lower) - kLetters);
    int score = 90 - rank * 3;  // 90 .. 15
    // Both cases are scanned for when folding; capitals alone are rarer.
    if (!fold && c >= 'A' && c <= 'Z') score -= 15;
    return score;
  }
  if (c >= '0' && c <= '9') return 30;
  if (std::strchr("()=,.\"'_", c) && c != 0) return 50;
  return 10;
}

// Looks for the literal runs a match must contain: in the one branch of the
// whole pattern, unquantified characters side by side (zero-width items and
// single-branch groups do not break a run). Of these the longest is kept, with
// its distance from the match's start when every item before it has a fixed
// length.
class LiteralFinder {
 public:
  explicit LiteralFinder(bool fold) : fold_(fold) {}

  void Walk(const Alternation& alts) {
    if (alts.size() != 1) {
      EndRun();
      fixed_ = false;
      return;
    }
    for (const Node& n : alts[0]) Visit(n);
  }

  void Finish(CompiledPattern* p) {
    EndRun();
    if (best_.empty()) return;
    p->literal = best_;
    p->literalOffset = bestOffset_;
    int rare = 0;
    for (size_t k = 1; k < best_.size(); ++k)
      if (ByteCommonness(uint8_t(best_[k]), fold_) < ByteCommonness(uint8_t(best_[rare]), fold_))
        rare = int(k);
    p->literalRare = rare;
  }

 private:
  void Visit(const Node& n) {
    if (n.Quantified()) {
      EndRun();
      fixed_ = false;
      return;
    }
    switch (n.kind) {
      case Node::kChar:
        if (run_.empty()) runOffset_ = fixed_ ? offset_ : -1;
        run_.push_back(char(n.ch));
        ++offset_;
        break;
      case Node::kAny:
      case Node::kClass:
        EndRun();
        ++offset_;
        break;
      case Node::kGroup:
        Walk(n.alternatives);
        break;
      default:
        break;  // zero-width
    }
  }

  void EndRun() {
    if (run_.size() > best_.size()) {
      best_ = run_;
      bestOffset_ = runOffset_;
    }
    run_.clear();
  }

  bool fold_;
  bool fixed_ = true;
  int offset_ = 0;
  std::string run_;
  int runOffset_ = -1;
  std::string best_;
  int bestOffset_ = -1;
};

// ---------------------------------------------------------------- matcher

struct RetryPoint {
  uint32_t pc;
  int pos;
  uint32_t trail;  // height of the group trail when the point was saved
};

struct TrailEntry {
  uint8_t slot;  // group * 2 + (end ? 1 : 0)
  int old;
};

// The backtracking interpreter. The language has no back-references, so
// whether the rest of the program succeeds from an instruction at a position
// does not depend on how that state was reached: once a state was explored
// without success it fails again. The matcher keeps one bit per (join
// instruction, position) - the places where paths meet - and drops a path
// that arrives at an explored state. Each state is explored once, which
// bounds the work by the pattern's size times the text's length; the bits
// stay valid across the start positions of one search (they depend neither on
// the start nor on the groups), and the first match found is the one plain
// backtracking would find, with the same groups. A loop iteration that
// consumed nothing comes back to its loop head at an explored state and ends
// there, so empty iterations cannot repeat forever.
class Matcher {
 public:
  Matcher(CompiledPattern& p, const char* text, int length, int limit)
      : p_(p),
        code_(p.code),
        text_(reinterpret_cast<const uint8_t*>(text)),
        length_(length),
        limit_(limit),
        fold_(p.foldCase ? CaseFoldTable() : nullptr) {}

  int Run(int position, uint64_t workLimit) {
    stack_.clear();
    trail_.clear();
    int groups[2 * kPatternGroups];
    for (int g = 0; g < kPatternGroups; ++g) {
      groups[2 * g] = -1;
      groups[2 * g + 1] = 0;
    }
    uint64_t budget = workLimit;
    size_t pc = 0;
    int pos = position;
    bool viaOnce = false;  // arrived at a loop head from kOpLoopBackOnce
    for (;;) {
      if (budget == 0) return kMatchGaveUp;
      --budget;
      bool ok = true;
      const uint8_t op = pc < code_.size() ? code_[pc] : uint8_t(kOpEnd);
      const bool once = viaOnce;
      viaOnce = false;
      if (pc < p_.joinSlot.size() && p_.joinSlot[pc] != 0) {
        const int seen = Explore(p_.joinSlot[pc] - 1, pos);
        if (seen < 0) return kMatchGaveUp;
        if (seen) ok = false;
      }
      if (ok) {
        switch (op) {
          case kOpEnd:
            groups[0] = position;
            groups[1] = pos;
            for (int g = 0; g < kPatternGroups; ++g) {
              p_.groupStart[g] = groups[2 * g];
              p_.groupEnd[g] = groups[2 * g] < 0 ? 0 : groups[2 * g + 1];
            }
            return pos - position;
          case kOpLiteral: {
            const int n = code_[pc + 1];
            if (pos + n > limit_) {
              ok = false;
              break;
            }
            for (int k = 0; k < n && ok; ++k) ok = Fold(text_[pos + k]) == code_[pc + 2 + k];
            if (ok) {
              pos += n;
              pc += 2 + size_t(n);
            }
            break;
          }
          case kOpAny:
            ok = pos < limit_ && text_[pos] != '\n' && text_[pos] != '\r';
            if (ok) {
              ++pos;
              ++pc;
            }
            break;
          case kOpLineStart:
            ok = pos == 0 || (text_[pos - 1] == '\n' && pos != length_);
            ++pc;
            break;
          case kOpLineEnd:
            ok = pos == length_ || text_[pos] == '\r';
            ++pc;
            break;
          case kOpWordStart:
            ok = pos == 0 || (pos < length_ && IsPatternWordChar(text_[pos]) &&
                              !IsPatternWordChar(text_[pos - 1]));
            ++pc;
            break;
          case kOpWordEnd:
            ok = pos > 0 && IsPatternWordChar(text_[pos - 1]) &&
                 (pos == length_ || !IsPatternWordChar(text_[pos]));
            ++pc;
            break;
          case kOpClass:
          case kOpNotClass:
            ok = pos < limit_ && ClassHas(code_, pc, Fold(text_[pos]));
            if (ok) {
              ++pos;
              pc += InstructionSize(code_, pc);
            }
            break;
          case kOpGroupStart:
          case kOpGroupEnd: {
            const int slot = 2 * code_[pc + 1] + (op == kOpGroupEnd ? 1 : 0);
            trail_.push_back(TrailEntry{uint8_t(slot), groups[slot]});
            groups[slot] = pos;
            pc += 2;
            break;
          }
          case kOpPlus:
          case kOpJump:
          case kOpLoopBack:
          case kOpLoopBackOnce:
            viaOnce = op == kOpLoopBackOnce;
            pc = size_t(long(pc) + ReadOffset(code_, pc + 1));
            break;
          case kOpLoopHead:
          case kOpAlternative: {
            const uint32_t target = uint32_t(long(pc) + ReadOffset(code_, pc + 1));
            if (op == kOpLoopHead && once && !stack_.empty() && stack_.back().pc == target) {
              // The loop's older retry points cannot help: keep only the newest.
              stack_.back().pos = pos;
              stack_.back().trail = uint32_t(trail_.size());
            } else {
              if (stack_.size() >= kMaxRetryPoints) return kMatchGaveUp;
              stack_.push_back(RetryPoint{target, pos, uint32_t(trail_.size())});
            }
            pc += 3;
            break;
          }
          default:
            return kMatchGaveUp;  // not produced by the compiler
        }
      }
      if (ok) continue;
      if (stack_.empty()) return kMatchNone;
      const RetryPoint r = stack_.back();
      stack_.pop_back();
      while (trail_.size() > r.trail) {
        groups[trail_.back().slot] = trail_.back().old;
        trail_.pop_back();
      }
      pc = r.pc;
      pos = r.pos;
    }
  }

 private:
  uint8_t Fold(uint8_t c) const { return fold_ ? fold_[c] : c; }

  // Marks (join, pos) explored: 1 when it already was, 0 when it is new, -1
  // when the map would be too large.
  int Explore(int join, int pos) {
    const size_t width = size_t(limit_) + 1;
    if (explored_.empty()) {
      const uint64_t bits = uint64_t(p_.joinCount) * width;
      if (bits > kMaxExploredBits) return -1;
      explored_.assign(size_t((bits + 63) / 64), 0);
    }
    const size_t bit = size_t(join) * width + size_t(pos);
    uint64_t& word = explored_[bit >> 6];
    const uint64_t mask = uint64_t(1) << (bit & 63);
    if (word & mask) return 1;
    word |= mask;
    return 0;
  }

  CompiledPattern& p_;
  const std::vector<uint8_t>& code_;
  const uint8_t* text_;
  int length_, limit_;
  const uint8_t* fold_;
  std::vector<RetryPoint> stack_;
  std::vector<TrailEntry> trail_;
  std::vector<uint64_t> explored_;
};

bool StartAllowed(const CompiledPattern& p, const uint8_t* fold, const uint8_t* t, int length,
                  int pos) {
  switch (p.startFlags) {
    case kStartLineStart:
      return pos == 0 || (t[pos - 1] == '\n' && pos != length);
    case kStartLineEnd:
      return pos == length || t[pos] == '\r';
    case kStartWordStart:
      return pos < length && IsPatternWordChar(t[pos]) &&
             (pos == 0 || !IsPatternWordChar(t[pos - 1]));
    case kStartWordEnd:
      return pos > 0 && IsPatternWordChar(t[pos - 1]) &&
             (pos == length || !IsPatternWordChar(t[pos]));
    default:
      return pos < length && p.CanBegin(fold ? fold[t[pos]] : t[pos]);
  }
}

// The first byte in [a, end) that is `lower` or its capital (a letter), one
// machine word at a time: a byte ORed with 0x20 equals `lower` for both cases
// (and for a few punctuation bytes, which the caller's comparison rejects).
const uint8_t* FindEitherCase(const uint8_t* a, const uint8_t* end, uint8_t lower) {
  using Word = size_t;
  constexpr Word kOnes = ~Word(0) / 0xFF;  // 0x0101...
  constexpr Word kHighs = kOnes * 0x80;
  const Word pattern = kOnes * lower;
  const Word caseBits = kOnes * 0x20;
  while (end - a >= ptrdiff_t(sizeof(Word))) {
    Word w;
    std::memcpy(&w, a, sizeof w);
    const Word x = (w | caseBits) ^ pattern;  // a zero byte where a candidate is
    if ((x - kOnes) & ~x & kHighs) break;
    a += sizeof(Word);
  }
  for (; a < end; ++a)
    if ((*a | 0x20) == lower) return a;
  return nullptr;
}

// The first occurrence of the pattern's literal that starts in [from, last]
// and ends by `end`, or -1. The scan looks for the literal's least common
// byte (memchr, or both cases of a letter in one pass when folding), then
// compares the whole literal through the folding table.
int FindLiteral(const CompiledPattern& p, const uint8_t* fold, const uint8_t* t, int from, int last,
                int end) {
  const std::string& lit = p.literal;
  const int n = int(lit.size());
  const int rare = p.literalRare;
  if (from < 0) from = 0;
  if (last > end - n) last = end - n;
  if (from > last) return -1;
  const uint8_t want = uint8_t(lit[size_t(rare)]);
  const bool eitherCase = fold && want >= 'A' && want <= 'Z';
  const uint8_t lower = uint8_t(want | 0x20);
  const uint8_t* scanEnd = t + last + rare + 1;  // the rare byte of a start <= last
  const uint8_t* a = t + from + rare;
  // Where memchr is vectorised, two of its passes (one per case) beat the
  // word-at-a-time loop; the Windows C runtime's memchr goes a byte at a time.
#ifdef _WIN32
  constexpr bool kTwoPasses = false;
#else
  constexpr bool kTwoPasses = true;
#endif
  const uint8_t* nextLower = nullptr;
  const uint8_t* nextUpper = nullptr;
  while (a < scanEnd) {
    const uint8_t* hit;
    if (!eitherCase) {
      hit = static_cast<const uint8_t*>(std::memchr(a, want, size_t(scanEnd - a)));
    } else if (!kTwoPasses) {
      hit = FindEitherCase(a, scanEnd, lower);
    } else {
      // The next of each case at or after `a`, each pass resumed where it stopped.
      if (nextLower != scanEnd && (!nextLower || nextLower < a)) {
        nextLower = static_cast<const uint8_t*>(std::memchr(a, lower, size_t(scanEnd - a)));
        if (!nextLower) nextLower = scanEnd;
      }
      if (nextUpper != scanEnd && (!nextUpper || nextUpper < a)) {
        nextUpper = static_cast<const uint8_t*>(std::memchr(a, want, size_t(scanEnd - a)));
        if (!nextUpper) nextUpper = scanEnd;
      }
      hit = nextLower < nextUpper ? nextLower : nextUpper;
      if (hit == scanEnd) hit = nullptr;
    }
    if (!hit) return -1;
    const int start = int(hit - t) - rare;
    bool same = true;
    if (fold) {
      for (int k = 0; k < n && same; ++k) same = fold[t[start + k]] == uint8_t(lit[size_t(k)]);
    } else {
      same = std::memcmp(t + start, lit.data(), size_t(n)) == 0;
    }
    if (same) return start;
    a = hit + 1;
  }
  return -1;
}

}  // namespace

bool IsPatternWordChar(uint8_t c) {
  return c == '#' || c == '$' || c == '%' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
         (c >= 'A' && c <= 'Z');
}

CompileResult CompilePattern(std::string_view text, bool foldCase) {
  CompileResult result;
  try {
    const uint8_t* fold = foldCase ? CaseFoldTable() : nullptr;
    Alternation tree;
    Parser parser(text, fold);
    PatternError e = parser.Parse(&tree);
    if (e != kPatternOk) {
      result.error = e;
      return result;
    }
    auto p = std::make_unique<CompiledPattern>();
    p->foldCase = foldCase;
    p->groups = parser.Groups();
    Emitter emitter(&p->code);
    emitter.EmitAlternation(tree);
    p->code.push_back(kOpEnd);
    if (emitter.tooLong || p->code.size() > kMaxCode) {
      result.error = kPatternTooComplex;
      return result;
    }
    Analyser(*p).Run();
    LiteralFinder literals(foldCase);
    literals.Walk(tree);
    literals.Finish(p.get());
    result.pattern = std::move(p);
  } catch (const std::bad_alloc&) {
    result.pattern.reset();
    result.error = kPatternNoMemory;
  }
  return result;
}

int MatchAt(CompiledPattern& pattern, const char* text, int length, int position, int limit,
            uint64_t workLimit) {
  if (!text || length < 0 || position < 0 || position > length) return kMatchNone;
  if (limit < 0 || limit > length) limit = length;
  if (position > limit) return kMatchNone;
  try {
    Matcher m(pattern, text, length, limit);
    return m.Run(position, workLimit);
  } catch (const std::bad_alloc&) {
    return kMatchGaveUp;
  }
}

int Search(CompiledPattern& pattern, const char* text, int length, int start, int range, int limit,
           const std::function<bool()>& abort, uint64_t workLimit) {
  if (!text || length < 0) return kMatchNone;
  if (limit < 0 || limit > length) limit = length;
  const auto* t = reinterpret_cast<const uint8_t*>(text);
  const uint8_t* fold = pattern.foldCase ? CaseFoldTable() : nullptr;
  // The positions to try, clipped to 0..limit (a match starting past the
  // limit would run past it).
  const int64_t end = int64_t(start) + range;
  const int step = range < 0 ? -1 : 1;
  int64_t from = start, to = end;
  if (step > 0) {
    from = from < 0 ? 0 : from;
    to = to > limit ? limit : to;
  } else {
    from = from > limit ? limit : from;
    to = to < 0 ? 0 : to;
  }
  if (step > 0 ? from > to : from < to) return kMatchNone;
  const bool hasLiteral = !pattern.literal.empty();
  // Every match lies between the lowest start position and the limit, so
  // without the literal there it has no match at all.
  const int low = int(step > 0 ? from : to);
  int literalAt = -1;
  if (hasLiteral) {
    literalAt = FindLiteral(pattern, fold, t, low, limit, limit);
    if (literalAt < 0) return kMatchNone;
  }
  try {
    std::unique_ptr<Matcher> m;
    auto tryAt = [&](int pos) {
      if (!StartAllowed(pattern, fold, t, length, pos)) return kMatchNone;
      if (abort && abort()) return kMatchAborted;
      if (!m) m = std::make_unique<Matcher>(pattern, text, length, limit);
      return m->Run(pos, workLimit);
    };
    if (step > 0 && hasLiteral && pattern.literalOffset >= 0) {
      // The literal lies at a fixed distance from the match's start: its
      // occurrences are the only start positions worth trying.
      const int offset = pattern.literalOffset;
      for (int at = FindLiteral(pattern, fold, t, int(from) + offset, int(to) + offset, limit);
           at >= 0; at = FindLiteral(pattern, fold, t, at + 1, int(to) + offset, limit)) {
        const int r = tryAt(at - offset);
        if (r >= 0) return at - offset;
        if (r != kMatchNone) return r;
      }
      return kMatchNone;
    }
    for (int64_t pos = from; step > 0 ? pos <= to : pos >= to; pos += step) {
      if (step > 0 && hasLiteral && literalAt < pos) {
        // A match starting here contains an occurrence at or after it.
        literalAt = FindLiteral(pattern, fold, t, int(pos), limit, limit);
        if (literalAt < 0) return kMatchNone;
      }
      const int r = tryAt(int(pos));
      if (r >= 0) return int(pos);
      if (r != kMatchNone) return r;
    }
  } catch (const std::bad_alloc&) {
    return kMatchGaveUp;
  }
  return kMatchNone;
}

}  // namespace qx
