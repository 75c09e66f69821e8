#include "core/dialog/DialogUnits.h"

#include <climits>

namespace qx::dlg {

namespace {
// Rounded quotient of a*b/c, halves away from zero; false when c is 0.
bool RoundedQuotient(int a, int b, int c, int64_t& out) {
  if (c == 0) return false;
  int64_t product = static_cast<int64_t>(a) * b;  // |product| < 2^62, no overflow
  bool negative = (product < 0) != (c < 0);
  uint64_t num = product < 0 ? static_cast<uint64_t>(-product) : static_cast<uint64_t>(product);
  uint64_t den = c < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
  uint64_t q = (num + den / 2) / den;
  // q <= 2^62 / 1 + 1 fits into int64.
  out = negative ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
  return true;
}
}  // namespace

int MulDiv(int a, int b, int c) {
  int64_t q;
  if (!RoundedQuotient(a, b, c, q)) return -1;
  if (q > INT_MAX || q < INT_MIN) return -1;
  return static_cast<int>(q);
}

int ScaleClamped(int a, int b, int c) {
  int64_t q;
  if (!RoundedQuotient(a, b, c, q)) return 0;
  if (q > INT_MAX) return INT_MAX;
  if (q < INT_MIN) return INT_MIN;
  return static_cast<int>(q);
}

}  // namespace qx::dlg
