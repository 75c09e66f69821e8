// Splits script text into tokens. Lines are counted from 1.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx::interp {

enum class Tok : uint8_t {
  Ident,    // a name; `text` holds it without a type suffix, `suffix` holds the suffix
  Number,   // `number` holds the value, `suffix` a type suffix or the literal's natural type
  String,   // `text` holds the characters
  Op,       // `text` holds the operator: + - * / \ ^ & = <> < > <= >= ( ) , ; . :
  EndLine,  // end of a line (not of a continued line)
  Include,  // a '$Include "file" comment; `text` holds the file name
  End,      // end of the text
};

struct Token {
  Tok kind = Tok::End;
  std::string text;
  char suffix = 0;  // one of % & ! # @ $ or 0
  double number = 0;
  bool integral = false;  // a number literal written without point or exponent
  int line = 1;
};

struct LexError {
  int line = 0;
  std::string message;
};

// Tokenizes `text`. Returns false and fills `error` on a malformed token (an unterminated
// string, a bad number). Line ends may be CR LF, LF or CR.
bool Tokenize(std::string_view text, std::vector<Token>* out, LexError* error);

// Lower-case form of a name, the key under which names are compared.
std::string Key(std::string_view name);

}  // namespace qx::interp
