/*
 * Turns script text into a flat list of tokens. Tokenize clears the output and runs a Lexer once.
 * The Lexer moves a single cursor through the text and picks a scanner from the current character;
 * each scanner advances the cursor and appends tokens tagged with the current line. Line ends
 * become EndLine tokens. Comments vanish, except $include directives, which become Include tokens.
 * The first error stops the scan and writes the line and message to the LexError.
 */
#include "core/interp/Lexer.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace qx::interp {

// Lower-case copy used to compare names without regard to case, e.g. "Rem" gives "rem".
std::string Key(std::string_view name) {
  std::string k(name);
  for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

namespace {

bool IsIdentStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool IsSuffix(char c) {
  return c == '%' || c == '&' || c == '!' || c == '#' || c == '@' || c == '$';
}

// `word` must be given in lower case, since only the text side is lowered; `p` must not exceed
// s.size(), or the size check wraps.
bool StartsWithWord(std::string_view s, size_t p, std::string_view word) {
  if (s.size() - p < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(s[p + k])) != word[k]) return false;
  return true;
}

class Lexer {
 public:
  Lexer(std::string_view t, std::vector<Token>* out, LexError* err) : s_(t), out_(out), err_(err) {}

  // The order of the tests matters: '_' is tried as a continuation before it can start an
  // identifier, and "&H"/"&O" are tried before '&' falls through to the operator table.
  bool Run() {
    while (p_ < s_.size()) {
      char c = s_[p_];
      if (c == '\r' || c == '\n') {
        NewLine();
        // EndLine is pushed before line_ advances, so it carries the number of the line it ends.
        Push(Tok::EndLine, "");
        ++line_;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == 0) {
        ++p_;
        continue;
      }
      if (c == '\'') {
        Comment(p_ + 1);
        continue;
      }
      // Only a lone "_" can join lines; "_x" is an identifier. If no line end follows, the "_"
      // falls through and becomes an identifier.
      if (c == '_' && (p_ + 1 >= s_.size() || !IsIdentChar(s_[p_ + 1])) && ContinuationAhead()) {
        continue;
      }
      if (IsIdentStart(c)) {
        if (!Identifier()) return false;
        continue;
      }
      if (std::isdigit(static_cast<unsigned char>(c)) ||
          (c == '.' && p_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_ + 1])) &&
           !PrecededByValue())) {
        if (!Number()) return false;
        continue;
      }
      if (c == '&' && p_ + 1 < s_.size() &&
          (s_[p_ + 1] == 'H' || s_[p_ + 1] == 'h' || s_[p_ + 1] == 'O' || s_[p_ + 1] == 'o')) {
        if (!RadixNumber()) return false;
        continue;
      }
      if (c == '"') {
        if (!StringLit()) return false;
        continue;
      }
      if (c == '<' || c == '>') {
        std::string op(1, c);
        // Only <=, >= and <> are paired; "><" gives two tokens.
        if (p_ + 1 < s_.size() && (s_[p_ + 1] == '=' || (c == '<' && s_[p_ + 1] == '>'))) {
          op += s_[p_ + 1];
        }
        p_ += op.size();
        Push(Tok::Op, op);
        continue;
      }
      static const std::string_view kOps = "+-*/\\^&=(),;.:#";
      if (kOps.find(c) != std::string_view::npos) {
        ++p_;
        Push(Tok::Op, std::string(1, c));
        continue;
      }
      // A byte outside printable ASCII is shown as an escape, e.g. 0x80 appears as \x80.
      return Error(std::string("Invalid character '") + Printable(c) + "'");
    }
    // The closing EndLine ends the last line even when the text has no final line end; after a
    // trailing newline it gives a second EndLine.
    Push(Tok::EndLine, "");
    Push(Tok::End, "");
    return true;
  }

 private:
  static std::string Printable(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 32 && u < 127) return std::string(1, c);
    static const char* hex = "0123456789ABCDEF";
    return std::string("\\x") + hex[u >> 4] + hex[u & 15];
  }

  bool Error(const std::string& m) {
    err_->line = line_;
    err_->message = m;
    return false;
  }

  void Push(Tok k, std::string text) {
    Token t;
    t.kind = k;
    t.text = std::move(text);
    t.line = line_;
    out_->push_back(std::move(t));
  }

  // Steps over one line end (CR LF counts once).
  void NewLine() {
    if (s_[p_] == '\r' && p_ + 1 < s_.size() && s_[p_ + 1] == '\n') ++p_;
    ++p_;
  }

  // A token from an earlier line never counts, so ".5" at the start of a line is a number.
  bool PrecededByValue() const {
    if (out_->empty()) return false;
    const Token& t = out_->back();
    if (t.line != line_) return false;
    return t.kind == Tok::Ident || (t.kind == Tok::Op && t.text == ")");
  }

  // A "_" that ends a line (only blanks or a comment may follow) joins it with the next line.
  bool ContinuationAhead() {
    // On success the cursor sits past the line end and line_ has advanced, with no EndLine pushed,
    // so the joined text continues as one statement. At the end of the text it also succeeds.
    size_t q = p_ + 1;
    while (q < s_.size() && (s_[q] == ' ' || s_[q] == '\t')) ++q;
    if (q < s_.size() && s_[q] == '\'') {
      while (q < s_.size() && s_[q] != '\r' && s_[q] != '\n') ++q;
    }
    if (q < s_.size() && s_[q] != '\r' && s_[q] != '\n') return false;
    p_ = q;
    if (p_ < s_.size()) {
      NewLine();
      ++line_;
    }
    return true;
  }

  // `body` starts just after the quote or the REM. The cursor is left on the line end, so Run
  // still emits the EndLine. An $include without two quotes gives an Include token with empty
  // text.
  void Comment(size_t body) {
    size_t e = body;
    while (e < s_.size() && s_[e] != '\r' && s_[e] != '\n') ++e;
    std::string_view text = s_.substr(body, e - body);
    size_t q = 0;
    while (q < text.size() && (text[q] == ' ' || text[q] == '\t')) ++q;
    if (StartsWithWord(text, q, "$include")) {
      size_t a = text.find('"', q);
      size_t b = a == std::string_view::npos ? a : text.find('"', a + 1);
      Token t;
      t.kind = Tok::Include;
      t.line = line_;
      if (b != std::string_view::npos) t.text = std::string(text.substr(a + 1, b - a - 1));
      out_->push_back(std::move(t));
    }
    p_ = e;
  }

  bool Identifier() {
    size_t b = p_;
    while (p_ < s_.size() && IsIdentChar(s_[p_])) ++p_;
    std::string name(s_.substr(b, p_ - b));
    if (name.size() > 200) return Error("Name too long");
    // REM matches only as a whole name: "remark" stays an identifier.
    if (Key(name) == "rem") {
      Comment(p_);
      return true;
    }
    Token t;
    t.kind = Tok::Ident;
    t.text = name;
    t.line = line_;
    if (p_ < s_.size() && IsSuffix(s_[p_])) {
      // "a&b" is a and b concatenated when a name follows; a suffix otherwise.
      bool concat = s_[p_] == '&' && p_ + 1 < s_.size() && IsIdentChar(s_[p_ + 1]);
      if (!concat) t.suffix = s_[p_++];
    }
    out_->push_back(std::move(t));
    return true;
  }

  // `integral` turns false on a '.' or an exponent, so "3" is integral but "3.0" is not.
  bool Number() {
    size_t b = p_;
    bool integral = true;
    while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
    if (p_ < s_.size() && s_[p_] == '.') {
      integral = false;
      ++p_;
      while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
    }
    // An exponent letter is consumed only when digits follow: "2e" gives the number 2 and then the
    // name e.
    if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E' || s_[p_] == 'd' || s_[p_] == 'D')) {
      size_t q = p_ + 1;
      if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) ++q;
      if (q < s_.size() && std::isdigit(static_cast<unsigned char>(s_[q]))) {
        integral = false;
        p_ = q;
        while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
      }
    }
    std::string text(s_.substr(b, p_ - b));
    // strtod knows no D exponent, so "1.5D2" becomes "1.5e2", i.e. 150.
    for (char& c : text)
      if (c == 'd' || c == 'D') c = 'e';
    if (text.size() > 400) return Error("Number too long");
    double v = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(v)) return Error("Overflow in number");
    Token t;
    t.kind = Tok::Number;
    t.number = v;
    t.integral = integral;
    t.line = line_;
    // '$' is not a numeric suffix, so it is left for the next scan.
    if (p_ < s_.size() && IsSuffix(s_[p_]) && s_[p_] != '$') t.suffix = s_[p_++];
    out_->push_back(std::move(t));
    return true;
  }

  bool RadixNumber() {
    // Run only calls this when H/h/O/o follows the '&', so s_[p_ + 1] exists.
    int radix = (s_[p_ + 1] == 'H' || s_[p_ + 1] == 'h') ? 16 : 8;
    p_ += 2;
    uint64_t v = 0;
    int digits = 0;
    while (p_ < s_.size()) {
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[p_])));
      int d = -1;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (radix == 16 && c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      // A digit outside the radix ends the number: "&O18" gives &O1 and then 8.
      if (d < 0 || d >= radix) break;
      v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
      // The digit limits are 8 for hex and 11 for octal; 11 octal digits can exceed 32 bits, hence
      // the value check.
      if (++digits > (radix == 16 ? 8 : 11) || v > 0xFFFFFFFFull)
        return Error("Overflow in number");
      ++p_;
    }
    if (digits == 0) return Error("Bad number");
    Token t;
    t.kind = Tok::Number;
    t.integral = true;
    t.line = line_;
    // &H8000 to &HFFFF are negative Integers, larger values Longs (wrapping like 32 bits).
    if (p_ < s_.size() && s_[p_] == '&') {
      ++p_;
      t.suffix = '&';
      t.number = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
    } else if (v <= 0xFFFF) {
      t.number = static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(v)));
      t.suffix = '%';
    } else {
      t.number = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
      t.suffix = '&';
    }
    out_->push_back(std::move(t));
    return true;
  }

  bool StringLit() {
    ++p_;
    std::string v;
    for (;;) {
      // A string may not cross a line end.
      if (p_ >= s_.size() || s_[p_] == '\r' || s_[p_] == '\n') return Error("Unterminated string");
      if (s_[p_] == '"') {
        // Inside a string a doubled quote stands for one quote character.
        if (p_ + 1 < s_.size() && s_[p_ + 1] == '"') {
          v += '"';
          p_ += 2;
          continue;
        }
        ++p_;
        break;
      }
      v += s_[p_++];
    }
    Token t;
    t.kind = Tok::String;
    t.text = std::move(v);
    t.line = line_;
    out_->push_back(std::move(t));
    return true;
  }

  std::string_view s_;
  size_t p_ = 0;
  int line_ = 1;
  std::vector<Token>* out_;
  LexError* err_;
};

}  // namespace

// `error` may be null, in which case the dummy takes the message. On failure `out` keeps the
// tokens made before the error.
bool Tokenize(std::string_view text, std::vector<Token>* out, LexError* error) {
  out->clear();
  LexError dummy;
  Lexer lx(text, out, error ? error : &dummy);
  return lx.Run();
}

}  // namespace qx::interp
