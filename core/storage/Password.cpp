/*
 * Converts the script password to and from its 11-byte scrambled field, and compares two passwords
 * ignoring case.
 */
#include "core/storage/Password.h"

namespace qx {

std::array<char, 11> ScramblePassword(std::string_view password, const RandomSource& random) {
  std::array<char, 11> field{};
  size_t n = password.size() < kMaxPasswordLength ? password.size() : kMaxPasswordLength;
  for (size_t i = 0; i < n; ++i) {
    // Bytes wrap mod 256: 'a' (0x61) becomes 0x6E and 0xF5 becomes 0x02.
    field[i] = static_cast<char>(static_cast<unsigned char>(password[i]) + 13);
  }
  // A 10-byte password leaves no room for the stored terminator; the field is then the 10 shifted
  // bytes and the final 0.
  if (n < kMaxPasswordLength) field[n] = 13;
  for (size_t i = n + 1; i < kMaxPasswordLength; ++i) {
    // Printable filler: 95 values from the blank up to the tilde.
    field[i] = static_cast<char>(random() % 95 + 32);
  }
  field[10] = 0;
  return field;
}

std::string UnscramblePassword(const char* field, size_t size) {
  std::string out;
  for (size_t i = 0; i < kMaxPasswordLength && i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(static_cast<unsigned char>(field[i]) - 13);
    // A stored 13 decodes to 0 and ends the password: 0x6E 0x6F 0x0D reads back as "ab".
    if (c == 0) break;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

bool PasswordsEqual(std::string_view a, std::string_view b, const CaseFold& fold) {
  if (a.size() != b.size()) return false;
  auto upper = [&fold](unsigned char c) -> unsigned char {
    if (fold) return fold(c);
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
  };
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(static_cast<unsigned char>(a[i])) != upper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace qx
