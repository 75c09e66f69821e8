/*
 * Engine strings are heap blocks laid out as a 4-byte length, then the text, then a zero byte.
 * Callers hold a pointer to the text. Every live pointer is recorded in a mutex-guarded set, so
 * IsEngineString, StringLength and FreeString act only on pointers that AllocString returned and
 * that have not yet been freed. VariantText turns a variant of a known subtype into text, using
 * CurrencyText for fixed-point currency.
 */
#include "engine/Values.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace qxeng {

namespace {

struct StringTable {
  std::mutex mutex;
  std::set<const char*> live;
};

StringTable& Strings() {
  // Allocated once and never destroyed, so it stays usable during static destruction.
  static StringTable* table = new StringTable;
  return *table;
}

std::string NumberText(double value, int digits) {
  char text[64];
  // %G gives at most `digits` significant digits and drops trailing zeros, so 0.5 at 15 digits
  // prints as "0.5".
  snprintf(text, sizeof text, "%.*G", digits, value);
  return text;
}

}  // namespace

char* AllocString(const std::string& text) {
  const uint32_t length = static_cast<uint32_t>(text.size());
  // The block holds the length header, the text and the terminator. The returned pointer skips the
  // header.
  char* block = new char[sizeof(uint32_t) + text.size() + 1];
  memcpy(block, &length, sizeof length);
  char* body = block + sizeof(uint32_t);
  memcpy(body, text.data(), text.size());
  body[text.size()] = '\0';
  StringTable& table = Strings();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.live.insert(body);
  return body;
}

bool IsEngineString(const char* text) {
  if (text == nullptr) return false;
  StringTable& table = Strings();
  std::lock_guard<std::mutex> lock(table.mutex);
  return table.live.count(text) != 0;
}

void FreeString(char* text) {
  if (text == nullptr) return;
  {
    StringTable& table = Strings();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Erasing under the lock means an unknown or already freed pointer is ignored, so a second
    // FreeString does nothing. The delete itself runs outside the lock.
    if (table.live.erase(text) == 0) return;
  }
  delete[](text - sizeof(uint32_t));
}

int32_t StringLength(const char* text) {
  if (!IsEngineString(text)) return 0;
  uint32_t length = 0;
  // memcpy reads the header without assuming it is aligned.
  memcpy(&length, text - sizeof(uint32_t), sizeof length);
  return static_cast<int32_t>(length);
}

std::string CurrencyText(int64_t value) {
  const bool negative = value < 0;
  const uint64_t magnitude =
      negative ? static_cast<uint64_t>(-(value + 1)) + 1u : static_cast<uint64_t>(value);
  // For example, 12345678 splits into 1234 and fraction 5678, giving "1234.5678". A magnitude of
  // 5000 gives "0", then ".5" once trailing zeros are trimmed.
  std::string text = std::to_string(magnitude / 10000u);
  uint64_t fraction = magnitude % 10000u;
  if (fraction != 0) {
    char digits[8];
    // The leading zeros are kept: a fraction of 50 prints as "0050", which is trimmed to "005".
    snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(fraction));
    std::string decimals = digits;
    while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
    text += "." + decimals;
  }
  return negative ? "-" + text : text;
}

bool VariantText(const qx::EngVariant& value, std::string* text) {
  switch (value.vt) {
    case qx::kVarEmpty:
    case qx::kVarNull:
      text->clear();
      return true;
    case qx::kVarInteger:
      *text = std::to_string(value.u.i2);
      return true;
    case qx::kVarLong:
      *text = std::to_string(value.u.i4);
      return true;
    case qx::kVarSingle:
      *text = NumberText(value.u.r4, 7);
      return true;
    case qx::kVarDouble:
    case qx::kVarDate:
      *text = NumberText(value.u.r8, 15);
      return true;
    case qx::kVarCurrency:
      *text = CurrencyText(value.u.cy);
      return true;
    case qx::kVarString: {
      const char* s = value.u.str;
      *text = IsEngineString(s) ? std::string(s, static_cast<size_t>(StringLength(s))) : "";
      return true;
    }
    case qx::kVarError:
      *text = "Error " + std::to_string(value.u.i4);
      return true;
    case qx::kVarBoolean:
      *text = value.u.i2 != 0 ? "True" : "False";
      return true;
    default:
      // On an unknown subtype *text is left unchanged.
      return false;
  }
}

}  // namespace qxeng
