#include "core/storage/TextBlock.h"

namespace qx {

const char* LineBreakBytes(LineBreak kind) {
  switch (kind) {
    case LineBreak::CrLf:
      return "\r\n";
    case LineBreak::Lf:
      return "\n";
    case LineBreak::Cr:
      return "\r";
    case LineBreak::None:
      break;
  }
  return "";
}

// ---- TextBlockSplitter ----

void TextBlockSplitter::Reset() {
  breaks_.clear();
  crMayPair_ = false;
  held_ = false;
  finished_ = false;
}

void TextBlockSplitter::Break(LineBreak kind, std::string* out) {
  if (held_) out->push_back('\n');
  breaks_.push_back(kind);
  held_ = true;
}

void TextBlockSplitter::Feed(const char* data, size_t size, std::string* out) {
  size_t i = 0;
  if (crMayPair_ && size > 0) {
    // The CR that ended the previous piece was the first half of a CR LF.
    crMayPair_ = false;
    if (data[0] == '\n') {
      breaks_.back() = LineBreak::CrLf;
      i = 1;
    }
  }
  while (i < size) {
    // A run of line text is passed on at once.
    size_t j = i;
    while (j < size && data[j] != '\r' && data[j] != '\n') ++j;
    if (j > i) {
      if (held_) {
        out->push_back('\n');
        held_ = false;
      }
      out->append(data + i, j - i);
    }
    if (j >= size) break;
    if (data[j] == '\n') {
      Break(LineBreak::Lf, out);
      i = j + 1;
    } else if (j + 1 < size) {
      const bool pair = data[j + 1] == '\n';
      Break(pair ? LineBreak::CrLf : LineBreak::Cr, out);
      i = j + (pair ? 2 : 1);
    } else {
      // A CR ends the piece: a break either way, a CR LF if the next piece
      // starts with LF.
      Break(LineBreak::Cr, out);
      crMayPair_ = true;
      i = j + 1;
    }
  }
}

void TextBlockSplitter::Finish() {
  if (finished_) return;
  finished_ = true;
  crMayPair_ = false;
  // The line after the last passed-on break: ended by the held break, or by
  // nothing when text (or nothing at all) follows the last break.
  if (!held_) breaks_.push_back(LineBreak::None);
}

// ---- LineBreakLayout ----

void LineBreakLayout::Reset() {
  breaks_.clear();
  usual_ = LineBreak::CrLf;
  last_ = LineBreak::CrLf;
  edited_ = true;
}

void LineBreakLayout::Loaded(const std::vector<LineBreak>& breaks) {
  breaks_ = breaks;
  if (breaks_.empty()) breaks_.push_back(LineBreak::None);
  size_t counts[4] = {};
  for (LineBreak b : breaks_) ++counts[static_cast<size_t>(b)];
  // The most frequent break; on a tie CR LF, then LF, then CR.
  usual_ = LineBreak::CrLf;
  for (LineBreak b : {LineBreak::Lf, LineBreak::Cr})
    if (counts[static_cast<size_t>(b)] > counts[static_cast<size_t>(usual_)]) usual_ = b;
  last_ = breaks_.back();
  edited_ = false;
}

LineBreak LineBreakLayout::BreakAfter(size_t line, size_t lineCount) const {
  if (!edited_ && lineCount == breaks_.size() && line < breaks_.size()) return breaks_[line];
  return line + 1 >= lineCount ? last_ : usual_;
}

void SplitTextBlock(const std::string& block, std::vector<std::string>* lines,
                    std::vector<LineBreak>* breaks) {
  TextBlockSplitter splitter;
  std::string text;
  splitter.Feed(block.data(), block.size(), &text);
  splitter.Finish();
  lines->clear();
  size_t start = 0;
  for (;;) {
    size_t lf = text.find('\n', start);
    lines->push_back(text.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  *breaks = splitter.Breaks();
}

}  // namespace qx
