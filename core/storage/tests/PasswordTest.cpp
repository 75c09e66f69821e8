#include "core/storage/Password.h"

#include <gtest/gtest.h>

namespace {

// A scripted random source: returns the values in turn.
qx::RandomSource Sequence(std::vector<unsigned> values) {
  auto state = std::make_shared<std::pair<std::vector<unsigned>, size_t>>(std::move(values), 0);
  return [state]() { return state->first[state->second++ % state->first.size()]; };
}

TEST(ScramblePassword, LayoutOfTheField) {
  // "abc": bytes +13, terminator 13, filler rand % 95 + 32, index 10 zero.
  auto field = qx::ScramblePassword("abc", Sequence({0, 94, 95, 1000, 63, 7}));
  const unsigned char expected[11] = {'a' + 13, 'b' + 13,       'c' + 13, 13, 32, 126,
                                      32,       1000 % 95 + 32, 95,       39, 0};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(expected[i], static_cast<unsigned char>(field[i])) << "index " << i;
  }
}

TEST(ScramblePassword, FillerIsAlwaysPrintable) {
  unsigned n = 0;
  qx::RandomSource counter = [&n]() { return n++; };
  for (int round = 0; round < 200; ++round) {
    auto field = qx::ScramblePassword("k", counter);
    for (int i = 2; i < 10; ++i) {
      unsigned char c = static_cast<unsigned char>(field[i]);
      EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << "filler byte " << int(c) << " at " << i;
    }
  }
}

TEST(ScramblePassword, WrapsModulo256AndTenCharactersHaveNoTerminator) {
  auto field = qx::ScramblePassword(
      "\xF5\xF3"
      "12345678",
      Sequence({1}));
  EXPECT_EQ(2, field[0]);  // 0xF5 + 13 wraps to 2
  EXPECT_EQ(0, field[1]);  // 0xF3 + 13 wraps to 0: stored, and not mistaken for the end
  EXPECT_EQ('8' + 13, field[9]);
  EXPECT_EQ(0, field[10]);
  EXPECT_EQ(
      "\xF5\xF3"
      "12345678",
      qx::UnscramblePassword(field.data(), 11));
}

struct RoundTrip {
  const char* password;
  const char* back;
};

class PasswordRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(PasswordRoundTrip, UnscrambleGivesThePasswordBack) {
  unsigned seed = 12345;
  qx::RandomSource lcg = [&seed]() { return seed = seed * 1103515245u + 12345u; };
  auto field = qx::ScramblePassword(GetParam().password, lcg);
  EXPECT_EQ(GetParam().back, qx::UnscramblePassword(field.data(), 11));
}

INSTANTIATE_TEST_SUITE_P(Table, PasswordRoundTrip,
                         ::testing::Values(RoundTrip{"a", "a"}, RoundTrip{"Secret", "Secret"},
                                           RoundTrip{"0123456789", "0123456789"},
                                           RoundTrip{"01234567890123", "0123456789"},
                                           RoundTrip{"sp ace~", "sp ace~"}));

TEST(UnscramblePassword, ReadsOnlyWhatIsStored) {
  // A stored field shorter than 10 characters and without the terminator 13.
  const char shortField[3] = {static_cast<char>('x' + 13), static_cast<char>('y' + 13),
                              static_cast<char>('z' + 13)};
  EXPECT_EQ("xyz", qx::UnscramblePassword(shortField, 3));
  EXPECT_EQ("", qx::UnscramblePassword(shortField, 0));
  // Ten non-terminating bytes stop after 10.
  std::string longField(40, 'A');
  EXPECT_EQ(std::string(10, 'A' - 13), qx::UnscramblePassword(longField.data(), longField.size()));
}

TEST(PasswordsEqual, IgnoresCaseOnly) {
  EXPECT_TRUE(qx::PasswordsEqual("SeCrEt", "secret"));
  EXPECT_TRUE(qx::PasswordsEqual("", ""));
  EXPECT_FALSE(qx::PasswordsEqual("secret", "secret "));
  EXPECT_FALSE(qx::PasswordsEqual("secret", "secreT1"));
  EXPECT_FALSE(qx::PasswordsEqual("[", "{"));  // not letters: no case folding
}

}  // namespace

// The platform's case rule decides which bytes are letters of another case:
// with a rule for a Latin code page, "\xE9" and "\xC9" (e with acute, small
// and capital) match; without one only ASCII letters fold.
TEST(PasswordsEqual, FollowsTheGivenCaseRule) {
  qx::CaseFold latin = [](unsigned char c) -> unsigned char {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    return c;
  };
  struct Case {
    const char* a;
    const char* b;
    bool withRule, ascii;
  } cases[] = {
      {"caf\xE9", "CAF\xC9", true, false}, {"caf\xE9", "caf\xE9", true, true},
      {"\xF7", "\xD7", false, false},  // division and multiplication signs are not letters
      {"Abc", "aBC", true, true},          {"abc", "abd", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.withRule, qx::PasswordsEqual(c.a, c.b, latin)) << c.a << " / " << c.b;
    EXPECT_EQ(c.ascii, qx::PasswordsEqual(c.a, c.b)) << c.a << " / " << c.b;
  }
}
