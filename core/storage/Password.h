#pragma once
// Scrambling of the script password kept in PID_SCRIPT_PASSWORD.
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace qx {

constexpr size_t kMaxPasswordLength = 10;

// A source of pseudo-random numbers; the editor uses the C library's rand().
using RandomSource = std::function<unsigned()>;

// Turns a password of 1 to 10 bytes into the 11-byte field: byte i is password
// byte i plus 13 (mod 256), the terminating zero is stored as 13, positions up
// to index 9 after it are printable filler (0x20..0x7E) from `random`, index 10
// is 0. Longer passwords are cut to 10 bytes.
std::array<char, 11> ScramblePassword(std::string_view password, const RandomSource& random);

// Reverses the field: subtracts 13 from each stored byte in turn and stops at
// the first result 0 or after 10 bytes. Only the first `size` bytes of `field`
// are read, so a stored value shorter than 10 characters is safe.
std::string UnscramblePassword(const char* field, size_t size);

// The upper-case form of one byte of the script's code page. The platform
// supplies its own rules for the code page in use; without them only the
// ASCII letters have cases.
using CaseFold = std::function<unsigned char(unsigned char)>;

// Password comparison, ignoring case: equal lengths and every byte pair equal
// once both are upper-cased by `fold` (null: ASCII letters only).
bool PasswordsEqual(std::string_view a, std::string_view b, const CaseFold& fold = nullptr);

}  // namespace qx
