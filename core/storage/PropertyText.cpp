/*
 * Converts a property set to and from its line-oriented text form, and builds the summary used for
 * comparing two scripts. FormatPropertyLines walks sections and entries in stored order and writes
 * each value through FormatPropertyValue, except a stored password. ParsePropertyLines reads such
 * lines back into a fresh set: each value goes through ParsePropertyValue and is then added with
 * PropertySection::Set, so the set's own storability checks still apply. The anonymous helpers do
 * the low-level parsing of hex bytes, quoted byte strings, bounded integers, class ids and UTC
 * file times, and each returns false instead of accepting partial input.
 */
#include "core/storage/PropertyText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/storage/ScriptProperties.h"

namespace qx {

namespace {

// Written in place of a stored password and recognised again on reading, so the password itself
// never appears in the text.
const char kProtected[] = "(protected)";

// Only the two known sections get a word; any other format id is written as its braced GUID text,
// which ParsePropertyLines reads back through ParseClassId.
std::string SectionName(const ClassId& id) {
  if (id == kFmtidSummaryInformation) return "summary";
  if (id == kFmtidScriptInfo) return "script";
  return id.ToString();
}

// Only a non-empty password in the script section counts; an empty one is written through
// FormatPropertyValue like any other value.
bool IsStoredPassword(const PropertySection& sec, const PropertyEntry& e) {
  return sec.formatId() == kFmtidScriptInfo && e.id() == kPidScriptPassword && e.DataSize() > 0 &&
         e.Data()[0] != '\0';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each pair of hex digits gives one byte, high digit first, e.g. "4a0F" gives 0x4A 0x0F. An odd
// length or any non-hex character fails, possibly after `out` was partly filled.
bool ParseHexBytes(std::string_view text, std::string* out) {
  if (text.size() % 2) return false;
  out->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

// The inverse of QuoteBytes.
bool Unquote(std::string_view text, std::string* out) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  out->clear();
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    char c = text[i];
    if (c == '"') return false;
    if (c != '\\') {
      out->push_back(c);
      continue;
    }
    // The escaped character must lie before the closing quote, so a trailing backslash is
    // rejected.
    if (i + 2 >= text.size()) return false;
    char e = text[++i];
    if (e == '"' || e == '\\') {
      out->push_back(e);
    } else if (e == 'x' && i + 3 < text.size()) {
      // Both hex digits lie before the closing quote (checked above); i then moves onto the second
      // digit, so the loop's increment lands on the next character.
      int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out->push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

bool ParseInteger(std::string_view text, long long low, long long high, long long* value) {
  std::string s(text);
  // Rejects what strtoll would skip or allow, such as leading spaces or a '+', so only plain,
  // optionally negative decimals are read.
  if (s.empty() || (s[0] != '-' && (s[0] < '0' || s[0] > '9'))) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // errno catches values outside long long, and *end must be the terminator, so trailing text such
  // as "12a" fails. low and high then bound the result for the caller's type.
  if (errno || *end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

// Days from 1601-01-01 to the given civil date (proleptic Gregorian).
long long DaysSince1601(long long y, long long m, long long d) {
  // Years are counted from March so the leap day falls at the end of the year. Example: 1601-01-01
  // becomes year 1600, era 4, yoe 0, doy 306, and 4*146097 + 306 - 584694 = 0.
  y -= m <= 2;
  // Rounds the era down for negative years, so yoe always stays in 0..399.
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 584694;
}

// The inverse of FormatFiletime.
bool ParseFiletime(std::string_view text, uint64_t* value) {
  // A bare "0" is accepted as time zero without the round-trip check below.
  if (text == "0") {
    *value = 0;
    return true;
  }
  std::string s(text);
  long long y, mo, d, h, mi, sec;
  int used = 0;
  // %n records how many characters the six numbers took, so the remainder (fraction and Z) can be
  // checked. The ranges below only screen out plainly bad fields; the final comparison with
  // FormatFiletime's output is what decides.
  if (std::sscanf(s.c_str(), "%lld-%lld-%lldT%lld:%lld:%lld%n", &y, &mo, &d, &h, &mi, &sec,
                  &used) != 6)
    return false;
  if (y < 1601 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
      sec < 0 || sec > 59)
    return false;
  std::string rest = s.substr(static_cast<size_t>(used));
  uint64_t fraction = 0;
  if (!rest.empty() && rest[0] == '.') {
    // The fraction must be exactly seven digits followed by Z, in units of 1/10000000 second, e.g.
    // ".5000000Z" adds 5000000.
    if (rest.size() != 9 || rest[8] != 'Z') return false;
    for (size_t i = 1; i < 8; ++i) {
      if (rest[i] < '0' || rest[i] > '9') return false;
      fraction = fraction * 10 + static_cast<uint64_t>(rest[i] - '0');
    }
  } else if (rest != "Z") {
    return false;
  }
  long long days = DaysSince1601(y, mo, d);
  if (days < 0) return false;
  unsigned long long seconds = static_cast<unsigned long long>(days) * 86400ULL +
                               static_cast<unsigned long long>(h * 3600 + mi * 60 + sec);
  // Keeps seconds * 10000000 + fraction from wrapping past UINT64_MAX.
  if (seconds > (UINT64_MAX - fraction) / 10000000ULL) return false;
  *value = seconds * 10000000ULL + fraction;
  return FormatFiletime(*value) == text;  // rejects dates such as February 30
}

// Writes the low `bytes` bytes of v little-endian, e.g. Le(0x0102, 4) gives 02 01 00 00. A
// negative value cast to uint64_t keeps its two's-complement low bytes.
std::string Le(uint64_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

// Splits off the next space-separated word of `rest`.
std::string_view Word(std::string_view* rest) {
  // Without a space, the whole remainder is the word and `rest` becomes empty; two spaces in a row
  // give an empty word.
  size_t space = rest->find(' ');
  std::string_view w = rest->substr(0, space);
  *rest = space == std::string_view::npos ? std::string_view() : rest->substr(space + 1);
  return w;
}

// Reads the ToString form. The fixed offsets check the braces and the four dashes, and the 32 hex
// digits between them are gathered in text order.
bool ParseClassId(std::string_view text, ClassId* id) {
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
  if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
      text[19] != '-' || text[24] != '-')
    return false;
  std::string hex = std::string(text.substr(1, 8)) + std::string(text.substr(10, 4)) +
                    std::string(text.substr(15, 4)) + std::string(text.substr(20, 4)) +
                    std::string(text.substr(25, 12));
  std::string raw;
  if (!ParseHexBytes(hex, &raw)) return false;
  // Data1, Data2 and Data3 are stored little-endian.
  const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  // The order table reverses the first four bytes and each of the next two pairs: text
  // 00112233-4455-6677-... is stored as 33 22 11 00 55 44 77 66, followed by the last eight bytes
  // as written.
  for (int i = 0; i < 16; ++i) id->bytes[i] = static_cast<uint8_t>(raw[order[i]]);
  return true;
}

}  // namespace

bool ParsePropertyValue(uint32_t type, std::string_view text, std::string* encoded) {
  // A value starting with "0x" is taken as the raw encoded bytes for any type, including types
  // that have no text form in the switch; it must still pass the final check. A bare "0x", being
  // only two characters long, falls through to the switch.
  if (text.size() > 2 && text[0] == '0' && text[1] == 'x') {
    if (!ParseHexBytes(text.substr(2), encoded)) return false;
  } else {
    long long v = 0;
    switch (type) {
      case kVtEmpty:
        if (text != "(empty)") return false;
        encoded->clear();
        break;
      case kVtLpstr:
      case kVtBstr: {
        std::string bytes;
        if (!Unquote(text, &bytes)) return false;
        // The count includes the appended NUL, e.g. "ab" encodes as 03 00 00 00 'a' 'b' 00.
        bytes.push_back('\0');
        *encoded = Le(bytes.size(), 4) + bytes;
        break;
      }
      case kVtI2:
      // VT_BOOL is read as a signed 16-bit number, with the same range as VT_I2.
      case kVtBool:
        if (!ParseInteger(text, INT16_MIN, INT16_MAX, &v)) return false;
        *encoded = Le(static_cast<uint64_t>(v), 2);
        break;
      case kVtI4:
        if (!ParseInteger(text, INT32_MIN, INT32_MAX, &v)) return false;
        *encoded = Le(static_cast<uint64_t>(v), 4);
        break;
      case kVtI8:
        if (!ParseInteger(text, INT64_MIN, INT64_MAX, &v)) return false;
        *encoded = Le(static_cast<uint64_t>(v), 8);
        break;
      case kVtFiletime: {
        uint64_t t = 0;
        if (!ParseFiletime(text, &t)) return false;
        *encoded = Le(t, 8);
        break;
      }
      default:
        return false;
    }
  }
  // Accepts only an encoding that is exactly one complete value of `type`, so hex text with extra
  // or missing bytes fails here.
  size_t size = 0;
  return MeasureEncodedValue(type, reinterpret_cast<const uint8_t*>(encoded->data()),
                             encoded->size(), &size) &&
         size == encoded->size();
}

std::string FormatPropertyLines(const PropertySet& set, uint16_t version) {
  // Only 0x100 is labelled 1.00; any other version is labelled 2.00.
  std::string out = version == 0x100 ? "script 1.00\n" : "script 2.00\n";
  char buf[64];
  // Eight uppercase hex digits, which is exactly the shape ParsePropertyLines requires when it
  // reads "set system" back.
  std::snprintf(buf, sizeof buf, "set system 0x%08X\n",
                static_cast<unsigned>(set.originatingSystem()));
  out += buf;
  out += "set class " + set.classId().ToString() + "\n";
  for (const PropertySection& sec : set.sections()) {
    std::string name = SectionName(sec.formatId());
    for (const PropertyEntry& e : sec.entries()) {
      std::string value = IsStoredPassword(sec, e) ? kProtected : FormatPropertyValue(e);
      out +=
          name + " " + std::to_string(e.id()) + " " + std::to_string(e.type()) + " " + value + "\n";
    }
  }
  return out;
}

bool ParsePropertyLines(std::string_view text, ParsedProperties* out, std::string* error) {
  // The result is built in a local set and moved into `out` only at the end, so a failure leaves
  // `out` untouched.
  ParsedProperties parsed;
  // Starts with no sections, so only the sections named by the lines appear, in the order each is
  // first named.
  parsed.set.RemoveAllSections();
  // Blank lines are counted too, so the line number in an error matches the text.
  size_t lineNo = 0;
  auto fail = [error, &lineNo](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (!text.empty()) {
    ++lineNo;
    size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    std::string_view rest = line;
    std::string_view first = Word(&rest);
    // The form line is skipped. "script" followed by anything else is read as a property line of
    // the script section.
    if (first == "text" || (first == "script" && (rest == "2.00" || rest == "1.00"))) continue;
    if (first == "set") {
      std::string_view field = Word(&rest);
      if (field == "system") {
        std::string hex;
        // The value must be exactly "0x" plus eight hex digits. The four bytes are then combined
        // high byte first, so the number reads as written.
        if (rest.size() != 10 || rest.substr(0, 2) != "0x" || !ParseHexBytes(rest.substr(2), &hex))
          return fail("bad system value");
        uint32_t v = 0;
        for (char c : hex) v = (v << 8) | static_cast<uint8_t>(c);
        parsed.set.setOriginatingSystem(v);
      } else if (field == "class") {
        ClassId id;
        if (!ParseClassId(rest, &id)) return fail("bad class id");
        parsed.set.setClassId(id);
      } else {
        return fail("unknown set field");
      }
      continue;
    }
    ClassId fmtid;
    if (first == "summary") {
      fmtid = kFmtidSummaryInformation;
    } else if (first == "script") {
      fmtid = kFmtidScriptInfo;
    } else if (!ParseClassId(first, &fmtid)) {
      return fail("unknown section");
    }
    long long id = 0, type = 0;
    // A missing word comes back empty and fails ParseInteger; both numbers must fit in 32 bits.
    if (!ParseInteger(Word(&rest), 0, UINT32_MAX, &id) ||
        !ParseInteger(Word(&rest), 0, UINT32_MAX, &type))
      return fail("bad property id or type");
    PropertySection* sec = parsed.set.FindSection(fmtid);
    if (!sec) sec = parsed.set.AddSection(fmtid);
    // A repeated id is an error rather than an overwrite, because Set would otherwise replace the
    // earlier value silently.
    if (sec->Find(static_cast<uint32_t>(id))) return fail("property given twice");
    std::string encoded;
    // Only the script section's password id accepts "(protected)". An empty VT_LPSTR encoding is
    // stored under the line's type, and passwordHidden tells the caller to put the real password
    // there.
    if (fmtid == kFmtidScriptInfo && id == kPidScriptPassword && rest == kProtected) {
      parsed.passwordHidden = true;
      encoded = EncodeLpstr("");
    } else if (!ParsePropertyValue(static_cast<uint32_t>(type), rest, &encoded)) {
      return fail("bad value for type " + std::to_string(type));
    }
    // Set applies the section's own checks, such as whether the type code is storable at all.
    if (!sec->Set(static_cast<uint32_t>(id), static_cast<uint32_t>(type), encoded))
      return fail("value not storable");
  }
  *out = std::move(parsed);
  return true;
}

// Named ids are written first, in table order, then ids without a name (such as 17) sorted by id.
// The Format and Password lines are written even when the set has no summary section.
std::string FormatSummaryForDiff(const PropertySet& set) {
  static const struct {
    uint32_t id;
    const char* name;
  } kNames[] = {
      {kPidsiTitle, "Title"},
      {kPidsiSubject, "Subject"},
      {kPidsiAuthor, "Author"},
      {kPidsiKeywords, "Keywords"},
      {kPidsiComments, "Comments"},
      {kPidsiTemplate, "Template"},
      {kPidsiLastAuthor, "Last Saved By"},
      {kPidsiRevNumber, "Revision Number"},
      {kPidsiEditTime, "Edit Time"},
      {kPidsiLastPrinted, "Last Printed"},
      {kPidsiCreateDtm, "Created"},
      {kPidsiLastSaveDtm, "Last Saved"},
      {kPidsiPageCount, "Page Count"},
      {kPidsiWordCount, "Word Count"},
      {kPidsiCharCount, "Character Count"},
      {kPidsiAppName, "Product"},
      {kPidsiSecurity, "Security"},
  };
  std::string out;
  const PropertySection* si = set.FindSection(kFmtidSummaryInformation);
  if (si) {
    for (const auto& n : kNames) {
      const PropertyEntry* e = si->Find(n.id);
      if (e) out += std::string(n.name) + ": " + FormatPropertyValue(*e) + "\n";
    }
    // Other ids, in increasing order.
    std::vector<const PropertyEntry*> others;
    for (const PropertyEntry& e : si->entries()) {
      bool named = false;
      for (const auto& n : kNames) named = named || n.id == e.id();
      if (!named) others.push_back(&e);
    }
    std::sort(others.begin(), others.end(),
              [](const PropertyEntry* a, const PropertyEntry* b) { return a->id() < b->id(); });
    for (const PropertyEntry* e : others)
      out += "Property " + std::to_string(e->id()) + ": " + FormatPropertyValue(*e) + "\n";
  }
  char buf[32];
  // The version prints as major.minor, with the minor byte in hex: 0x0200 gives "2.00" and 0x010A
  // gives "1.0A".
  std::snprintf(buf, sizeof buf, "%u.%02X", ScriptFormatVersion(set) >> 8,
                ScriptFormatVersion(set) & 0xFF);
  out += std::string("Format: ") + buf + "\n";
  out += std::string("Password: ") + (IsPasswordProtected(set) ? "set" : "none") + "\n";
  return out;
}

}  // namespace qx
