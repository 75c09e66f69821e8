/*
 * Formats a double by letting printf's %e round it to `digits` significant figures, then
 * rebuilding the text from the digit string and the exponent. The result takes either the plain
 * form or the exponent form.
 */
#include "core/variables/NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qx {
namespace vars {

std::string FormatNumber(double x, int digits) {
  // digits is kept within 1..17, and 17 significant digits are enough to tell any two doubles
  // apart.
  if (digits < 1) digits = 1;
  if (digits > 17) digits = 17;
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";

  // "d.ddddde±XX": the digits rounded to `digits` significant ones and the
  // exponent of the first.
  char buffer[64];
  // The sign is added separately, so only the magnitude is formatted. With digits-1 fractional
  // digits, %e yields exactly `digits` significant ones.
  std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, std::fabs(x));
  std::string mantissa;
  const char* p = buffer;
  for (; *p != '\0' && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') mantissa += *p;
  }
  const int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
  while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
  // Zero, including -0.0, trims to no digits and returns "0" with no sign.
  if (mantissa.empty()) return "0";

  // e: the position of the decimal point relative to the first digit.
  const int e = exponent + 1;
  const int n = static_cast<int>(mantissa.size());
  // The number of digits the plain form needs. For 0.005 with 6 digits: mantissa "5", e = -2,
  // width 3, so the result is ".005".
  const int width = e < 0 ? n - e : (e > n ? e : n);

  std::string out = x < 0 ? "-" : "";
  if (width > digits) {
    out += mantissa[0];
    if (n > 1) out += "." + mantissa.substr(1);
    out += digits < 7 ? 'E' : 'D';
    // For example, 1234.5 with 3 digits gives "1.23e+03". That is mantissa "123", e = 4, width 4 >
    // 3, so the result is "1.23E+3".
    out += e < 0 ? "-" + std::to_string(1 - e) : "+" + std::to_string(e - 1);
    return out;
  }
  if (e <= 0) {
    out += '.';
    out.append(static_cast<size_t>(-e), '0');
    out += mantissa;
    return out;
  }
  // An integral value is padded with zeros. For example, 1200 gives mantissa "12" and e = 4, so
  // the result is "1200".
  if (n <= e) {
    out += mantissa;
    out.append(static_cast<size_t>(e - n), '0');
  } else {
    out += mantissa.substr(0, static_cast<size_t>(e));
    out += '.';
    out += mantissa.substr(static_cast<size_t>(e));
  }
  return out;
}

}  // namespace vars
}  // namespace qx
