#include "core/dialog/Reader.h"

#include <climits>
#include <vector>

#include "core/dialog/DialogStrings.h"

namespace qx::dlg {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsWordEnd(char c) {
  return c == ' ' || c == '\t' || c == ',';
}
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// Cuts text to `limit` characters. Text from a quoted string holds doubled quotes as
// two characters; a cut never leaves half of such a pair, so the text can be written
// back between quotes and read again unchanged.
void CutQuoted(std::string& s, size_t limit) {
  if (s.size() <= limit) return;
  s.resize(limit);
  size_t run = 0;
  while (run < s.size() && s[s.size() - 1 - run] == '"') ++run;
  if (run % 2 == 1) s.pop_back();
}

// Cuts a word (blank-joined) to `limit`; a blank left at the end by the cut goes too,
// since it could not be read back.
void CutWord(std::string& s, size_t limit) {
  if (s.size() <= limit) return;
  s.resize(limit);
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

// A word taken as literal text (a number given as a caption): quotes in it are
// doubled, as in a quoted string, so that it is written between quotes and read
// back as the same characters.
std::string AsLiteral(const std::string& word) {
  std::string out;
  out.reserve(word.size());
  for (char c : word) {
    out += c;
    if (c == '"') out += '"';
  }
  return out;
}

enum class ItemType { None, Empty, Comment, String, Word, Name, Number };

struct Item {
  ItemType type = ItemType::None;
  std::string text;  // string without the outer quotes, joined words, name without "."
  int value = 0;     // numbers
  bool afterComma = false;
};

// Items of one statement. Items are separated by commas; a quoted string ends at its
// closing quote; a word item is one or more blank-separated words joined with single
// blanks and ends at a comma or at a word that begins with "'" or is "REM", which
// starts the trailing comment. Quotes inside a word are ordinary characters.
class Scanner {
 public:
  explicit Scanner(const std::string& s) : s_(s) {}

  size_t pos = 0;

  bool AtEnd() const { return pos >= s_.size(); }
  char Peek() const { return pos < s_.size() ? s_[pos] : '\0'; }
  void SkipBlanks() {
    while (pos < s_.size() && IsBlank(s_[pos])) ++pos;
  }
  void SkipBlanksAndCommas() {
    while (pos < s_.size() && (IsBlank(s_[pos]) || s_[pos] == ',')) ++pos;
  }
  size_t WordEnd(size_t p) const {
    while (p < s_.size() && !IsWordEnd(s_[p])) ++p;
    return p;
  }
  // 1 for "'", 3 for "REM" (any case) standing as a word, 0 otherwise.
  size_t CommentWordAt(size_t p) const {
    if (p >= s_.size()) return 0;
    if (s_[p] == '\'') return 1;
    if (WordEnd(p) - p == 3 && Upper(s_[p]) == 'R' && Upper(s_[p + 1]) == 'E' &&
        Upper(s_[p + 2]) == 'M') {
      return 3;
    }
    return 0;
  }

  // A single word (up to a blank, TAB or comma) or a quoted string; false when there
  // is neither.
  bool ReadWordOrQuoted(std::string& out, bool& quoted) {
    SkipBlanks();
    if (AtEnd()) return false;
    if (s_[pos] == '"') {
      quoted = true;
      out = ReadQuoted();
      return true;
    }
    quoted = false;
    size_t e = WordEnd(pos);
    if (e == pos) return false;
    out.assign(s_, pos, e - pos);
    pos = e;
    return true;
  }

  // The item at the current place, no separator taken before it.
  Item ReadItem(bool afterComma) {
    Item it;
    it.afterComma = afterComma;
    SkipBlanks();
    if (AtEnd()) {
      it.type = afterComma ? ItemType::Empty : ItemType::None;
      return it;
    }
    if (s_[pos] == ',') {
      it.type = ItemType::Empty;
      return it;
    }
    if (CommentWordAt(pos) != 0) {
      it.type = ItemType::Comment;  // pos stays at the comment word
      return it;
    }
    if (s_[pos] == '"') {
      it.type = ItemType::String;
      it.text = ReadQuoted();
      return it;
    }
    size_t words = 0;
    size_t firstWordStart = pos;
    for (;;) {
      size_t e = WordEnd(pos);
      if (words != 0) it.text += ' ';
      it.text.append(s_, pos, e - pos);
      ++words;
      pos = e;
      SkipBlanks();
      if (AtEnd() || s_[pos] == ',' || CommentWordAt(pos) != 0) break;
    }
    char first = s_[firstWordStart];
    if (first == '.') {
      it.type = ItemType::Name;
      it.text.erase(0, 1);
    } else if (words == 1 && ((first >= '0' && first <= '9') || first == '-' || first == '+')) {
      it.type = ItemType::Number;
      it.value = NumberValue(it.text);
    } else {
      it.type = ItemType::Word;
    }
    return it;
  }

  // The next item: a comma before it is taken.
  Item Next() {
    SkipBlanks();
    if (!AtEnd() && s_[pos] == ',') {
      ++pos;
      return ReadItem(true);
    }
    return ReadItem(false);
  }

  // The trailing comment after `from` (the end of the last item taken): the rest of
  // the statement after a "'" or after "REM", cut to kMaxComment.
  std::string TrailingComment(size_t from) const {
    size_t p = from;
    while (p < s_.size() && (IsBlank(s_[p]) || s_[p] == ',')) ++p;
    size_t n = CommentWordAt(p);
    if (n == 0) return "";
    return s_.substr(p + n, kMaxComment);
  }

  // The comment item of the "Begin" statement at pos: up to the first comma.
  std::string ReadCommentItem() {
    size_t n = CommentWordAt(pos);
    size_t start = pos + n;
    size_t end = s_.find(',', start);
    if (end == std::string::npos) end = s_.size();
    pos = end;
    std::string c = s_.substr(start, end - start);
    if (c.size() > kMaxComment) c.resize(kMaxComment);
    return c;
  }

 private:
  // pos at the opening quote; doubled quotes stay two characters; an unterminated
  // string runs to the end of the statement.
  std::string ReadQuoted() {
    std::string out;
    ++pos;
    while (pos < s_.size()) {
      char c = s_[pos];
      if (c == '"') {
        if (pos + 1 < s_.size() && s_[pos + 1] == '"') {
          out += "\"\"";
          pos += 2;
          continue;
        }
        ++pos;
        break;
      }
      out += c;
      ++pos;
    }
    return out;
  }

  // Decimal value of the word's first 14 characters: an optional sign, then digits
  // up to the first other character. At most 14 digits fit into 64 bits; the value is
  // clamped to the 32-bit range.
  static int NumberValue(const std::string& word) {
    size_t n = word.size() < 14 ? word.size() : 14;
    size_t i = 0;
    bool negative = false;
    if (i < n && (word[i] == '-' || word[i] == '+')) {
      negative = word[i] == '-';
      ++i;
    }
    long long v = 0;
    for (; i < n && word[i] >= '0' && word[i] <= '9'; ++i) v = v * 10 + (word[i] - '0');
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
  }

  const std::string& s_;
};

// Caption, list contents or picture file name. A comment word right after the comma
// leaves an empty word (an empty expression) with the comment after it.
bool TakeCaption(const Item& it, std::string& text, bool& expression, bool& quoted) {
  quoted = false;
  switch (it.type) {
    case ItemType::String:
      text = it.text;
      expression = false;
      quoted = true;
      return true;
    case ItemType::Word:
      text = it.text;
      CutWord(text, kMaxItem);
      expression = true;
      return true;
    case ItemType::Number:
      text = AsLiteral(it.text);
      CutQuoted(text, kMaxItem);
      expression = false;
      return true;
    case ItemType::Empty:
      text.clear();
      expression = true;
      return true;
    case ItemType::Comment:
      if (!it.afterComma) return false;
      text.clear();
      expression = true;
      return true;
    default:
      return false;  // missing, or a name in the caption's place
  }
}

std::string ReplaceAll(const std::string& s, const std::string& from, const std::string& to) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s.compare(i, from.size(), from) == 0) {
      out += to;
      i += from.size();
    } else {
      out += s[i++];
    }
  }
  return out;
}

bool ParseDialogBoxForm(DlgBoxData& box, const std::string& rest, const DialogUnits& units) {
  Scanner sc(rest);
  std::string word;
  bool quoted = false;
  sc.SkipBlanks();
  size_t e = sc.WordEnd(sc.pos);
  word.assign(rest, sc.pos, e - sc.pos);
  if (!EqualNoCase(word, "Dialog")) return false;
  sc.pos = e;
  std::string name;
  if (!sc.ReadWordOrQuoted(name, quoted)) return false;
  if (quoted) {
    CutQuoted(name, kMaxDialogName);
  } else if (name.size() > kMaxDialogName) {
    name.resize(kMaxDialogName);
  }
  Item a = sc.Next();
  if (a.type != ItemType::Number) return false;
  Item b = sc.Next();
  if (b.type != ItemType::Number) return false;
  int width = a.value, height = b.value;
  Item cur = sc.Next();
  if (cur.type == ItemType::Number) {  // x, y, width, height: x and y are dropped
    Item d = sc.Next();
    if (d.type != ItemType::Number) return false;
    width = cur.value;
    height = d.value;
    cur = sc.Next();
  }
  std::string caption = box.caption;
  bool expression = box.expression;
  if (cur.type == ItemType::String) {
    caption = cur.text;
    CutQuoted(caption, kMaxItem);
    expression = false;
    cur = sc.Next();
  } else if (cur.type == ItemType::Word || cur.type == ItemType::Empty) {
    caption = cur.text;
    CutWord(caption, kMaxItem);
    expression = true;
    cur = sc.Next();
  } else if (cur.type == ItemType::Number) {
    return false;
  }
  std::string function = box.dialogFunction;
  if (cur.type == ItemType::Name) {
    function = cur.text;
    CutWord(function, kMaxItem);
    cur = sc.Next();
  }
  std::string comment = box.comment;
  bool hadComment = false;
  for (;;) {
    if (cur.type == ItemType::None) break;
    if (cur.type == ItemType::Empty) {
      if (sc.AtEnd()) break;
      cur = sc.Next();
      continue;
    }
    if (cur.type == ItemType::Comment && !hadComment) {
      comment = sc.ReadCommentItem();
      hadComment = true;
      cur = sc.Next();
      continue;
    }
    return false;  // anything else after the form
  }
  box.name = name;
  box.caption = caption;
  box.expression = expression;
  box.dialogFunction = function;
  box.comment = comment;
  box.rect = PixelRect{0, 0, units.ToPixelsX(width), units.ToPixelsY(height)};
  return true;
}

bool ParseControlForm(DlgControlData& c, const std::string& rest, const DialogUnits& units) {
  Scanner sc(rest);
  if (c.kind == kTextBox) {
    sc.SkipBlanks();
    size_t e = sc.WordEnd(sc.pos);
    std::string word(rest, sc.pos, (e - sc.pos) < kMaxNoEchoWord ? e - sc.pos : kMaxNoEchoWord);
    if (e - sc.pos == 6 && EqualNoCase(word, "NoEcho")) {
      c.noEcho = true;
      sc.pos = e;
      sc.SkipBlanks();
      if (sc.Peek() == ',') ++sc.pos;
    }
  }
  int v[4];
  for (int i = 0; i < 4; ++i) {
    Item it = i == 0 ? sc.ReadItem(false) : sc.Next();
    if (it.type != ItemType::Number) return false;
    v[i] = it.value;
  }
  if (v[2] <= 0 || v[3] <= 0) return false;
  size_t last = sc.pos;

  switch (c.kind) {
    case kPushButton:
    case kOptionButton:
    case kCheckBox:
    case kGroupBox:
    case kText: {
      bool quoted;
      std::string text;
      if (!TakeCaption(sc.Next(), text, c.expression, quoted)) return false;
      if (quoted) CutQuoted(text, kMaxItem);
      c.caption = text;
      last = sc.pos;
      break;
    }
    case kListBox:
    case kStaticComboBox:
    case kDropComboBox:
    case kDropListBox: {
      bool quoted;
      std::string text;
      if (!TakeCaption(sc.Next(), text, c.expression, quoted)) return false;
      if (quoted) {
        CutQuoted(text, kMaxItem);
        text = ReplaceAll(text, "\\t", "\r\n");
      }
      c.caption = text;
      last = sc.pos;
      break;
    }
    case kPicture: {
      bool quoted;
      std::string text;
      if (!TakeCaption(sc.Next(), text, c.expression, quoted)) return false;
      if (quoted) {
        text = ReplaceAll(text, "\\\\", "\\");
        CutQuoted(text, kMaxItem);
      }
      c.caption = text;
      Item type = sc.Next();
      if (type.type == ItemType::Number) {
        c.pictureType = type.value;
      } else if (type.type == ItemType::Word || type.type == ItemType::Empty ||
                 (type.type == ItemType::Comment && type.afterComma)) {
        c.pictureType = c.caption.empty() ? kPictureFromClipboard : kPictureFromFile;
      } else {
        return false;
      }
      last = sc.pos;
      break;
    }
    default:  // OK, Cancel, text box: no caption
      break;
  }

  // A "." with no name after it is not taken: the element keeps its default name.
  // An empty name is left out when written, so taking it would not read back (and
  // lists, whose name is required, would then fail).
  size_t beforeName = sc.pos;
  Item name = sc.Next();
  bool named = name.type == ItemType::Name && !name.text.empty();
  if (named) {
    c.name = name.text;
    CutWord(c.name, kMaxItem);
    last = sc.pos;
  } else {
    sc.pos = beforeName;
  }
  if (c.IsListFamily() && !named) return false;

  c.comment = sc.TrailingComment(last);
  c.rect = PixelRect{units.ToPixelsX(v[0]), units.ToPixelsY(v[1]), units.ToPixelsX(v[2]),
                     units.ToPixelsY(v[3])};
  return true;
}

// Splits a logical line into its first word and the rest after one delimiter.
void SplitStatement(const std::string& line, std::string& first, std::string& rest) {
  size_t p = 0;
  while (p < line.size() && IsBlank(line[p])) ++p;
  size_t e = p;
  while (e < line.size() && !IsBlank(line[e])) ++e;
  first.assign(line, p, e - p);
  rest = e < line.size() ? line.substr(e + 1) : std::string();
}

}  // namespace

bool LineCutter::Next(std::string& line, int& startLine) {
  const size_t n = text_.size();
  // Skip line breaks (and so empty lines), counting input lines: CR LF is one break.
  while (pos_ < n && (text_[pos_] == '\r' || text_[pos_] == '\n')) {
    if (text_[pos_] == '\r' && pos_ + 1 < n && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++physicalLine_;
  }
  if (pos_ >= n) return false;
  startLine = physicalLine_;
  line.clear();
  bool inQuotes = false;
  size_t continueAt = std::string::npos;  // where the "_" stood in `line`
  bool quotesAtContinue = false;
  for (;;) {
    if (pos_ >= n) {
      if (continueAt != std::string::npos) line.resize(continueAt);
      break;
    }
    char c = text_[pos_];
    if (c == '\r' || c == '\n') {
      ++pos_;
      if (c == '\r' && pos_ < n && text_[pos_] == '\n') ++pos_;
      ++physicalLine_;
      if (continueAt == std::string::npos) break;
      // Join: the "_", what followed it and the line break go; the next line's text
      // continues at the place of the "_" and may be continued again.
      line.resize(continueAt);
      inQuotes = quotesAtContinue;
      continueAt = std::string::npos;
      continue;
    }
    if (c == '"') {
      inQuotes = !inQuotes;
    } else if (c == '_' && !inQuotes && continueAt == std::string::npos && !line.empty()) {
      continueAt = line.size();
      quotesAtContinue = inQuotes;
    }
    line += c;
    ++pos_;
  }
  return true;
}

bool ParseDefinition(DlgControlData& element, const std::string& rest, const DialogUnits& units) {
  if (element.kind == kDialogBox) {
    auto* box = dynamic_cast<DlgBoxData*>(&element);
    return box != nullptr && ParseDialogBoxForm(*box, rest, units);
  }
  if (element.kind < kPushButton || element.kind > kPicture) return false;
  return ParseControlForm(element, rest, units);
}

namespace {

std::unique_ptr<DlgControlData> NewElement(DialogReadHost& host, int kind) {
  std::unique_ptr<DlgControlData> e = host.NewElement(kind);
  if (!e || (kind == kDialogBox && dynamic_cast<DlgBoxData*>(e.get()) == nullptr)) {
    e = MakeControlData(kind);
  }
  return e;
}

class TextReader {
 public:
  TextReader(DlgModel& model, const DialogUnits& units, DialogReadHost& host)
      : model_(model), units_(units), host_(host) {}

  ReadResult Read(std::string_view text) {
    size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    model_.changed = true;
    // Every control takes at least one character of the text, so no number above
    // this bound can ever be the smallest free one.
    numberBound_ = model_.controls.size() + text.size() + 2;
    ResetNumbers();
    LineCutter cutter(text);
    std::string line, first, rest;
    int lineNo = 0;
    while (cutter.Next(line, lineNo)) {
      SplitStatement(line, first, rest);
      if (first.empty()) continue;  // a line of blanks only
      if (!Statement(first, rest, lineNo)) {
        result_.stopped = true;
        break;
      }
    }
    if (!readSelection_.empty()) {
      // Newest first, as the selection keeps it.
      model_.selection.assign(readSelection_.rbegin(), readSelection_.rend());
    }
    return result_;
  }

 private:
  // False when reading stops.
  bool Statement(const std::string& first, const std::string& rest, int lineNo) {
    int kind = LookUpStatement(first);
    if (kind < 0) {
      if (first[0] == '\'' || EqualNoCase(first, "REM")) return true;  // comment line
      return SyntaxError(first, rest, lineNo);
    }
    if (kind == kDialogBox) return BeginDialog(first, rest, lineNo);
    if (kind == kStatement) return GroupStatement(first, rest, lineNo);
    return Control(kind, first, rest, lineNo);
  }

  bool SyntaxError(const std::string& first, const std::string& rest, int lineNo) {
    ReaderMessage m;
    m.stringId = kIdsSyntaxError;
    m.text = FillPlaceholders(DialogString(kIdsSyntaxError), {first, rest});
    m.line = lineNo;
    m.firstWord = first;
    m.rest = rest;
    ++result_.errorsReported;
    return host_.AskContinue(m);
  }

  bool BeginDialog(const std::string& first, const std::string& rest, int lineNo) {
    if (result_.dialogBoxRead) {
      ReaderMessage m;
      m.stringId = kIdsNestingError;
      m.text = DialogString(kIdsNestingError);
      m.line = lineNo;
      m.firstWord = first;
      m.rest = rest;
      ++result_.errorsReported;
      host_.ShowError(m);
      return false;
    }
    std::unique_ptr<DlgControlData> e = NewElement(host_, kDialogBox);
    InitControlDefaults(*e, kDialogBox, 0, model_.currentOptionGroup);
    if (!ParseDefinition(*e, rest, units_)) return true;  // skipped without a message
    host_.DialogBoxRemoving(model_);
    model_.Clear();
    DlgBoxData* box = static_cast<DlgBoxData*>(e.get());
    model_.controls.push_back(std::move(e));
    host_.DialogBoxPlaced(*box, true);
    model_.SelectDialogBox();
    result_.dialogBoxRead = true;
    readSelection_.clear();  // the next control starts a new selection
    ResetNumbers();
    return true;
  }

  bool Control(int kind, const std::string& first, const std::string& rest, int lineNo) {
    std::unique_ptr<DlgControlData> e = NewElement(host_, kind);
    InitControlDefaults(*e, kind, NextNumber(kind), model_.currentOptionGroup);
    if (!ParseDefinition(*e, rest, units_)) return SyntaxError(first, rest, lineNo);
    if (model_.dialogBox() == nullptr) {
      // Control lines pasted onto a surface without a dialog box: they get a new
      // dialog box with its defaults to live in.
      std::unique_ptr<DlgControlData> b = NewElement(host_, kDialogBox);
      InitControlDefaults(*b, kDialogBox, 0, model_.currentOptionGroup);
      DlgBoxData* box = static_cast<DlgBoxData*>(b.get());
      model_.controls.clear();
      model_.controls.push_back(std::move(b));
      host_.DialogBoxPlaced(*box, false);
      model_.SelectDialogBox();
    }
    // The control keeps the number it was made with; every default name its own
    // name spells is taken too, so a later unnamed control never gets that name.
    DlgControlData* c = e.get();
    model_.controls.push_back(std::move(e));
    host_.ControlPlaced(*c);
    TakeNumbers(*c);
    // The first control read from the text replaces the selection, later ones join
    // it; the selection is set once at the end.
    readSelection_.push_back(c);
    ++result_.controlsRead;
    return true;
  }

  bool GroupStatement(const std::string& first, const std::string& rest, int lineNo) {
    Scanner sc(rest);
    sc.SkipBlanksAndCommas();
    if (sc.AtEnd()) return true;  // no word: the line is ignored
    size_t itemStart = sc.pos;
    std::string word;
    bool quoted = false;
    if (!sc.ReadWordOrQuoted(word, quoted)) return true;
    // The name statements store the word without a leading "."; the limit holds for
    // what is stored, so a name written back with its "." reads the same again.
    auto nameOf = [&]() {
      std::string w = word;
      if (!w.empty() && w[0] == '.') w.erase(0, 1);
      if (quoted) {
        CutQuoted(w, kMaxStatementWord);
      } else if (w.size() > kMaxStatementWord) {
        w.resize(kMaxStatementWord);
      }
      return w;
    };
    const int which = StatementIndex(first);
    if (which == 0) {  // Caption
      DlgBoxData* box = model_.dialogBox();
      if (box == nullptr) return true;
      sc.pos = itemStart;
      Item it = sc.ReadItem(false);
      switch (it.type) {
        case ItemType::String:
          CutQuoted(it.text, kMaxItem);
          box->expression = false;
          break;
        case ItemType::Word:
          CutWord(it.text, kMaxItem);
          box->expression = true;
          break;
        case ItemType::Number:
        case ItemType::Name:
          it.text = AsLiteral(it.text);
          CutQuoted(it.text, kMaxItem);
          box->expression = false;
          break;
        default:
          return true;  // only a comment: nothing to take
      }
      box->caption = it.text;
      host_.DialogBoxCaptionChanged(*box);
    } else if (which == 1) {  // ButtonGroup
      if (DlgBoxData* box = model_.dialogBox()) box->buttonGroup = nameOf();
    } else if (which == 2) {  // OptionGroup
      model_.currentOptionGroup = nameOf();
    } else {  // End
      std::string w = word;
      if (w.size() > kMaxStatementWord) w.resize(kMaxStatementWord);
      if (!EqualNoCase(w, "DIALOG")) return SyntaxError(first, rest, lineNo);
      if (result_.dialogBoxRead) return false;
    }
    return true;
  }

  static int StatementIndex(const std::string& first) {
    if (EqualNoCase(first, "Caption")) return 0;
    if (EqualNoCase(first, "ButtonGroup")) return 1;
    if (EqualNoCase(first, "OptionGroup")) return 2;
    return 3;
  }

  // Numbering as DlgModel::NextNumber gives it, without scanning the list for every
  // control: the numbers in use per kind are collected once, and during a read
  // numbers are only ever added, so the smallest free one only moves up.
  void ResetNumbers() {
    for (int k = 0; k < kKindCount; ++k) {
      used_[k].assign(1, true);  // 0 is never given
      nextFree_[k] = 1;
    }
    for (size_t i = 0; i < model_.controls.size(); ++i) {
      const DlgControlData& c = *model_.controls[i];
      if (i >= 1 && c.kind >= 0 && c.kind < kKindCount) TakeNumber(c.kind, c.number);
      TakeNames(c);
    }
  }
  // The numbers of the default names that an element's name spells (of any class).
  void TakeNames(const DlgControlData& c) {
    for (int k = 0; k < kKindCount; ++k) {
      int n = NumberInName(c.name, k);
      if (n > 0) TakeNumber(k, n);
    }
  }
  void TakeNumbers(const DlgControlData& c) {
    if (c.kind >= 0 && c.kind < kKindCount) TakeNumber(c.kind, c.number);
    TakeNames(c);
  }
  void TakeNumber(int kind, int n) {
    if (n < 1 || static_cast<size_t>(n) > numberBound_) return;
    std::vector<bool>& used = used_[kind];
    if (used.size() <= static_cast<size_t>(n)) used.resize(static_cast<size_t>(n) + 1, false);
    used[static_cast<size_t>(n)] = true;
  }
  int NextNumber(int kind) {
    if (kind < 0 || kind >= kKindCount) return 1;
    std::vector<bool>& used = used_[kind];
    int& n = nextFree_[kind];
    while (static_cast<size_t>(n) < used.size() && used[static_cast<size_t>(n)]) ++n;
    return n;
  }

  DlgModel& model_;
  const DialogUnits& units_;
  DialogReadHost& host_;
  ReadResult result_;
  std::vector<DlgControlData*> readSelection_;
  size_t numberBound_ = 0;
  std::vector<bool> used_[kKindCount];
  int nextFree_[kKindCount] = {};
};

}  // namespace

ReadResult ReadDialogText(std::string_view text, DlgModel& model, const DialogUnits& units,
                          DialogReadHost& host) {
  TextReader reader(model, units, host);
  return reader.Read(text);
}

}  // namespace qx::dlg
