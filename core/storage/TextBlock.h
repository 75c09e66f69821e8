#pragma once
// The text block of a script file as lines with their own line breaks.
//
// The source editor control ends a line at LF only and holds no CR or LF in
// a line, while a script's text block may end its lines with CR LF, LF or a
// lone CR, and its last line may or may not end with a break. To keep every
// byte through a load and a save, the block is read through a
// TextBlockSplitter, which hands the control each break as one LF and
// remembers which bytes each line ended with; a block that ends with a break
// does not make an extra empty line (that break is held back and belongs to
// the last line). The writer puts each line's own break back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qx {

enum class LineBreak : uint8_t { None = 0, CrLf, Lf, Cr };

// The bytes of a break: "", "\r\n", "\n" or "\r".
const char* LineBreakBytes(LineBreak kind);

class TextBlockSplitter {
 public:
  // Starts a new block.
  void Reset();
  // Takes the next piece of the block (a CR LF pair may fall between two
  // pieces) and appends its text to *out in the control's form: line text,
  // one LF between lines. A break is passed on only once text or another
  // break follows it, so the block's final break never reaches *out.
  void Feed(const char* data, size_t size, std::string* out);
  // The block is complete.
  void Finish();
  // After Finish: the break that ended each line, one entry per line of the
  // control's form (so never empty); the last entry is None when the block
  // does not end with a break.
  const std::vector<LineBreak>& Breaks() const { return breaks_; }

 private:
  void Break(LineBreak kind, std::string* out);

  std::vector<LineBreak> breaks_;  // breaks seen so far, in order
  bool crMayPair_ = false;         // the last piece ended with a CR (a break)
  bool held_ = false;              // the last break has not been passed on
  bool finished_ = false;
};

// How the lines of a text are ended when it is written.
//
// A loaded block keeps each line's own break as long as its lines are those
// that were loaded. Once the text has been edited, lines are no longer known
// one by one: every line but the last ends with the block's usual break (the
// most frequent one; CR LF for a block without breaks) and the last line
// ends as the loaded block's last line did. A new text ends every line,
// the last too, with CR LF.
class LineBreakLayout {
 public:
  LineBreakLayout() { Reset(); }
  // A new, empty text.
  void Reset();
  // The text was just loaded with these breaks (TextBlockSplitter::Breaks).
  void Loaded(const std::vector<LineBreak>& breaks);
  // The text changed in a way that may have added, removed or moved lines.
  void Edited() { edited_ = true; }
  bool edited() const { return edited_; }
  LineBreak usual() const { return usual_; }
  LineBreak last() const { return last_; }
  // The break after line `line` of a text of `lineCount` lines.
  LineBreak BreakAfter(size_t line, size_t lineCount) const;

 private:
  std::vector<LineBreak> breaks_;
  LineBreak usual_ = LineBreak::CrLf;
  LineBreak last_ = LineBreak::CrLf;
  bool edited_ = true;
};

// Splits a whole block in one call: the control's lines and their breaks.
void SplitTextBlock(const std::string& block, std::vector<std::string>* lines,
                    std::vector<LineBreak>* breaks);

}  // namespace qx
