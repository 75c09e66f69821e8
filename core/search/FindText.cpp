/*
 * Maps find options to and from settings keys, turns dialog text into pattern text, expands
 * replacement text, walks lines for a scope and replaces the matches on one line. ScanLines clips
 * each line to a ScanStep of start columns and a limit. ReplaceInLine takes that step, finds
 * matches with Search and builds each new text with ExpandReplacement. The hooks decide per match
 * and per overlong line, and commit stores each changed line before the walk goes on.
 */
#include "core/search/FindText.h"

#include <cstring>

namespace qx {

const std::vector<FindOptionKey>& FindOptionKeys() {
  // Reading and writing both go through this table in this order; kFindInSelection has no entry,
  // so it is never read or written.
  static const std::vector<FindOptionKey> keys = {
      {kFindPattern, "MatchPattern"},
      {kFindWholeWord, "MatchWord"},
      {kFindMatchCase, "MatchCase"},
      {kFindWrap, "Wrap"},
  };
  return keys;
}

unsigned ReadFindOptions(const std::function<int(const char* key)>& read) {
  unsigned options = 0;
  for (const FindOptionKey& k : FindOptionKeys()) {
    // Only bit 0 of a stored value counts: 3 sets the option, 2 does not.
    if (read(k.key) & 1) options |= k.bit;
  }
  return options;
}

std::vector<std::pair<const char*, int>> ChangedFindOptionKeys(unsigned before, unsigned after) {
  std::vector<std::pair<const char*, int>> out;
  for (const FindOptionKey& k : FindOptionKeys()) {
    // XOR keeps only the changed bits: before 5 (pattern, case) and after 4 gives just
    // ("MatchPattern", 0).
    if ((before ^ after) & k.bit) out.emplace_back(k.key, (after & k.bit) ? 1 : 0);
  }
  return out;
}

std::string BuildPatternText(std::string_view findText, unsigned options) {
  constexpr size_t kMaxFind = 127, kMaxPattern = 255;
  if (findText.size() > kMaxFind) findText = findText.substr(0, kMaxFind);
  const bool whole = (options & kFindWholeWord) != 0;
  const bool pattern = (options & kFindPattern) != 0;
  // Room for the word markers is kept so that a cut text still matches whole words.
  const size_t budget = kMaxPattern - (whole ? 4 : 0);
  std::string body;
  for (size_t i = 0; i < findText.size(); ++i) {
    const char c = findText[i];
    std::string piece;
    if (!pattern) {
      // strchr also finds the terminating NUL, so the check on '\0' keeps a NUL byte from being
      // escaped.
      if (std::strchr("$*+.?[\\]^|", c) && c != '\0') piece.push_back('\\');
      piece.push_back(c);
    } else if (c == '\\' && i + 1 < findText.size()) {
      const char d = findText[++i];
      if (d == 't') {
        piece = "\t";
      } else {
        piece.push_back(c);
        piece.push_back(d);
      }
    } else {
      piece.push_back(c);
    }
    // A piece that does not fit ends the body, so an escape pair is dropped whole: with 250
    // characters in the body and an escaped '.' (2 characters), the body stops at 250 when the
    // budget is 251.
    if (body.size() + piece.size() > budget) break;
    body += piece;
  }
  return whole ? "\\<" + body + "\\>" : body;
}

std::string ExpandReplacement(std::string_view replacement, const CompiledPattern& match,
                              std::string_view line, bool usePattern) {
  if (!usePattern) return std::string(replacement);
  auto groupText = [&](int g) -> std::string_view {
    // Matcher results use -1 as the start of a group that took no part, which gives empty text
    // here.
    int s = match.groupStart[g], e = match.groupEnd[g];
    if (s < 0 || e < s || size_t(e) > line.size()) return {};
    return line.substr(size_t(s), size_t(e - s));
  };
  std::string out;
  for (size_t i = 0; i < replacement.size(); ++i) {
    const char c = replacement[i];
    if (c == '&') {
      out += groupText(0);
    } else if (c == '\\' && i + 1 < replacement.size()) {
      const char d = replacement[++i];
      if (d >= '1' && d <= '9') {
        const int g = d - '0';
        // A reference above the pattern's group count stays the plain digit: "\5" with 2 groups
        // gives "5".
        if (g > match.groups)
          out.push_back(d);
        else
          out += groupText(g);
      } else if (d == 't') {
        out.push_back('\t');
      } else {
        out.push_back(d);
      }
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool ScanLines(uint32_t lineCount, const ScanScope& scope,
               const std::function<int(uint32_t line)>& lineLength,
               const std::function<bool(const ScanStep& step)>& visit) {
  if (lineCount == 0) return true;
  // A start line past the text is clamped to the last line.
  const uint32_t start = scope.startLine < lineCount ? scope.startLine : lineCount - 1;
  auto step = [&](uint32_t line, int first, int last, int limit) {
    // Steps with no start positions are not visited, for example when the start column lies past
    // the line's end.
    if (first > last) return true;
    return visit(ScanStep{line, first, last, limit});
  };
  if (scope.kind == ScanScope::kRegion) {
    const uint32_t end = scope.endLine < lineCount ? scope.endLine : lineCount - 1;
    for (uint32_t line = start; line <= end; ++line) {
      const int length = lineLength(line);
      const int first = line == start ? int(scope.startColumn) : 0;
      int last = length, limit = -1;
      if (line == end) {
        // On the region's last line the end column bounds both the starts and the match's end.
        last = int(scope.endColumn) < length ? int(scope.endColumn) : length;
        limit = last;
      }
      if (!step(line, first, last, limit)) return false;
    }
    return true;
  }
  for (uint32_t line = start; line < lineCount; ++line) {
    const int first = line == start ? int(scope.startColumn) : 0;
    if (!step(line, first, lineLength(line), -1)) return false;
  }
  if (scope.kind == ScanScope::kWrap) {
    for (uint32_t line = 0; line < start; ++line) {
      if (!step(line, 0, lineLength(line), -1)) return false;
    }
    // Last, the start line's part before the start column (the match may
    // still run past it).
    if (scope.startColumn > 0) {
      const int length = lineLength(start);
      // The start column itself was tried in the first step, so this piece ends one column before
      // it.
      int last = int(scope.startColumn) - 1;
      if (last > length) last = length;
      if (!step(start, 0, last, -1)) return false;
    }
  }
  return true;
}

LineReplaceResult ReplaceInLine(CompiledPattern& pattern, std::string* text, const ScanStep& step,
                                ReplaceSettings& settings, const ReplaceHooks& hooks) {
  LineReplaceResult result;
  int pos = step.first, last = step.last, limit = step.limit;
  while (pos <= last) {
    // The range last - pos makes the tried starts pos..last inclusive.
    const int found = Search(pattern, text->data(), int(text->size()), pos, last - pos, limit,
                             nullptr, settings.workLimit);
    if (found == kMatchGaveUp) {
      result.gaveUp = true;
      result.stop = true;
      return result;
    }
    if (found < 0) break;
    result.found = true;
    const int start = pattern.groupStart[0], end = pattern.groupEnd[0];
    // An empty match moves on by one character so that the walk ends.
    const int after = end > start ? end : end + 1;
    if (settings.confirming) {
      switch (hooks.confirm(start, end)) {
        case ReplaceAnswer::kDone:
          result.stop = true;
          return result;
        case ReplaceAnswer::kSkip:
          pos = after;
          continue;
        case ReplaceAnswer::kChangeAll:
          settings.confirming = false;
          break;
        case ReplaceAnswer::kChange:
          break;
      }
    }
    const std::string inserted =
        ExpandReplacement(settings.replacement, pattern, *text, settings.usePattern);
    std::string line = text->substr(0, size_t(start)) + inserted + text->substr(size_t(end));
    if (int(line.size()) > settings.maxLength) {
      switch (hooks.truncate()) {
        case TruncateAnswer::kCancel:
          result.stop = true;
          return result;
        case TruncateAnswer::kNo:
          // Without commit the line is left unchanged and the caller moves on.
          return result;  // this line stays as it is; on with the next
        case TruncateAnswer::kYes:
          line.resize(size_t(settings.maxLength));
          break;
      }
    }
    // Columns after the match shift by delta: 3 characters replaced by 5 move last and limit 2 to
    // the right, each clipped to the new length.
    const int delta = int(inserted.size()) - (end - start);
    const int length = int(line.size());
    last += delta;
    if (last > length) last = length;
    if (limit >= 0) {
      limit += delta;
      if (limit > length) limit = length;
    }
    *text = std::move(line);
    // The caret goes to the limit when one is set, otherwise to the line's end.
    if (!hooks.commit(*text, limit >= 0 ? limit : length)) {
      result.stop = true;
      return result;
    }
    // Scanning resumes after the inserted text, so the replacement is not searched again: start 4
    // with "ab" inserted resumes at 6, or at 7 for an empty match.
    pos = start + int(inserted.size()) + (end > start ? 0 : 1);
  }
  return result;
}

}  // namespace qx
