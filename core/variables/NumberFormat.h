#pragma once
// Numbers as the variables window shows them: d significant digits, no
// trailing zeros, no leading zero before the point (".5"), and an exponent
// form ("1D+20", or "1E+20" for fewer than 7 digits) when the plain form
// would need more than d digits.
#include <string>

namespace qx {
namespace vars {

std::string FormatNumber(double x, int digits);

}  // namespace vars
}  // namespace qx
