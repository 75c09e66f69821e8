#include "core/storage/ScriptProperties.h"

#include <cstdio>
#include <cstring>

namespace qx {

bool IsPasswordProtected(const PropertySet& set) {
  const PropertySection* si = set.FindSection(kFmtidSummaryInformation);
  int32_t security = 0;
  return si && si->GetI4(kPidsiSecurity, &security) && security == 1;
}

void SetScriptPassword(PropertySet* set, std::string_view password, const RandomSource& random) {
  PropertySection* si = set->FindSection(kFmtidSummaryInformation);
  if (!si) si = set->AddSection(kFmtidSummaryInformation);
  PropertySection* sc = set->FindSection(kFmtidScriptInfo);
  if (!sc) sc = set->AddSection(kFmtidScriptInfo);
  if (password.empty()) {
    sc->Set(kPidScriptPassword, kVtLpstr, EncodeLpstr(""));
    si->Set(kPidsiSecurity, kVtI4, EncodeI4(0));
    return;
  }
  std::array<char, 11> field = ScramblePassword(password, random);
  // Always the 10 characters of the field (a scrambled byte may be 0).
  sc->Set(kPidScriptPassword, kVtLpstr, EncodeLpstr(std::string_view(field.data(), 10)));
  si->Set(kPidsiSecurity, kVtI4, EncodeI4(1));
}

std::string StoredScriptPassword(const PropertySet& set) {
  const PropertySection* sc = set.FindSection(kFmtidScriptInfo);
  const PropertyEntry* e = sc ? sc->Find(kPidScriptPassword) : nullptr;
  if (!e || (e->type() != kVtLpstr && e->type() != kVtBstr)) return std::string();
  // The string's terminating zero is not part of the field: without this the
  // empty value of an unprotected script would read as the one character
  // 0 - 13.
  size_t size = e->DataSize();
  if (size > 0 && e->Data()[size - 1] == '\0') --size;
  return UnscramblePassword(e->Data(), size);
}

bool PasswordMatches(const PropertySet& set, std::string_view typed, const CaseFold& fold) {
  if (!IsPasswordProtected(set)) return true;
  return PasswordsEqual(StoredScriptPassword(set), typed, fold);
}

std::string FormatFiletime(uint64_t filetime) {
  if (filetime == 0) return "0";
  uint64_t secs = filetime / 10000000ULL;
  // Days since 1601-01-01, then the civil date (proleptic Gregorian).
  uint64_t days = secs / 86400, rem = secs % 86400;
  // Shift to days since 0000-03-01 for the standard conversion.
  int64_t z = static_cast<int64_t>(days) + 584694;  // 1601-01-01 is day 584694 after 0000-03-01
  int64_t era = z / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02u:%02u:%02u", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d),
                static_cast<unsigned>(rem / 3600), static_cast<unsigned>(rem / 60 % 60),
                static_cast<unsigned>(rem % 60));
  std::string text = buf;
  // The 100 ns units within the second, when there are any, so that the text
  // gives the stored value back.
  unsigned fraction = static_cast<unsigned>(filetime % 10000000ULL);
  if (fraction != 0) {
    std::snprintf(buf, sizeof buf, ".%07u", fraction);
    text += buf;
  }
  return text + "Z";
}

std::string QuoteBytes(std::string_view bytes) {
  std::string out = "\"";
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (c < 0x20 || c > 0x7E) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out.push_back(ch);
    }
  }
  out.push_back('"');
  return out;
}

std::string FormatPropertyValue(const PropertyEntry& entry) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(entry.Data());
  auto u32 = [p](size_t at) {
    return static_cast<uint32_t>(p[at]) | (static_cast<uint32_t>(p[at + 1]) << 8) |
           (static_cast<uint32_t>(p[at + 2]) << 16) | (static_cast<uint32_t>(p[at + 3]) << 24);
  };
  switch (entry.type()) {
    case kVtLpstr:
    case kVtBstr: {
      // The terminating NUL is not part of the text. A string stored without
      // one is shown as its encoded bytes, which keeps the text exact.
      size_t n = entry.DataSize();
      if (n > 0 && p[n - 1] == 0) return QuoteBytes(std::string_view(entry.Data(), n - 1));
      break;
    }
    case kVtI2:
      return std::to_string(static_cast<int16_t>(p[0] | (p[1] << 8)));
    case kVtBool:
      return std::to_string(static_cast<int16_t>(p[0] | (p[1] << 8)));
    case kVtI4:
      return std::to_string(static_cast<int32_t>(u32(0)));
    case kVtI8:
      return std::to_string(static_cast<int64_t>(u32(0) | (static_cast<uint64_t>(u32(4)) << 32)));
    case kVtFiletime:
      return FormatFiletime(u32(0) | (static_cast<uint64_t>(u32(4)) << 32));
    case kVtEmpty:
      return "(empty)";
    default:
      break;
  }
  std::string out = "0x";
  char hex[4];
  for (size_t i = 0; i < entry.encoded().size(); ++i) {
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(entry.encoded()[i]));
    out += hex;
  }
  return out;
}

}  // namespace qx
