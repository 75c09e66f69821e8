#include "core/helpword/HelpKeyword.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* line;
  bool selection;
  size_t start, end;
  const char* keyword;
};

TEST(HelpKeyword, SelectionOrWordAroundTheCaret) {
  const Case cases[] = {
      {"x = Left$(s, 2)", false, 6, 6, "Left$"},      // inside a word ending with "$"
      {"x = Left$(s, 2)", false, 9, 9, "Left$"},      // right after it
      {"x = Left$(s, 2)", false, 4, 4, "Left$"},      // right before it
      {"MsgBox \"hi\"", false, 0, 0, "MsgBox"},       // at the line's start
      {"a = b", false, 2, 2, ""},                      // between blanks: no word
      {"", false, 0, 0, ""},                           // empty line
      {"Print my_var1", false, 40, 40, "my_var1"},     // caret past the end
      {"  (Dim x As Integer", true, 2, 8, "Dim x"},    // selection from its first word character
      {"  (Dim x", true, 8, 2, "Dim x"},               // backwards selection
      {"((( ", true, 0, 3, ""},                        // nothing but punctuation
      {"Dim x", true, 4, 40, "x"},                     // end past the line
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.keyword, qx::HelpKeyword(c.line, c.selection, c.start, c.end))
        << c.line << " [" << c.start << "," << c.end << "]";
}

TEST(HelpKeyword, WordCharactersAreLettersDigitsUnderscoreAndDollar) {
  for (char c : std::string("azAZ09_$")) EXPECT_TRUE(qx::IsHelpWordChar(c)) << c;
  for (char c : std::string(" .(\"'\t-%&#\x80\xff")) EXPECT_FALSE(qx::IsHelpWordChar(c)) << int(c);
}

}  // namespace
