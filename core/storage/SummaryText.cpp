#include "core/storage/SummaryText.h"

#include <ctime>

namespace qx {

SummaryFields ReadSummaryFields(const PropertySet& set) {
  SummaryFields fields;
  if (const PropertySection* si = set.FindSection(kFmtidSummaryInformation)) {
    fields.author = si->GetString(kPidsiAuthor);
    fields.title = si->GetString(kPidsiTitle);
    fields.comments = si->GetString(kPidsiComments);
  }
  return fields;
}

namespace {

// Replaces the value of an existing string property; other types and absent
// properties are left alone.
bool StoreString(PropertySection* si, uint32_t id, const std::string& text) {
  const PropertyEntry* e = si->Find(id);
  if (!e || (e->type() != kVtLpstr && e->type() != kVtBstr)) return false;
  return si->SetValue(id, EncodeLpstr(text));
}

}  // namespace

bool StoreSummaryFields(PropertySet* set, const SummaryFields& fields) {
  PropertySection* si = set->FindSection(kFmtidSummaryInformation);
  if (!si) return false;
  bool all = StoreString(si, kPidsiAuthor, fields.author);
  all = StoreString(si, kPidsiTitle, fields.title) && all;
  all = StoreString(si, kPidsiComments, fields.comments) && all;
  return all;
}

std::string FormatDosDateTime(uint16_t dosDate, uint16_t dosTime) {
  int day = dosDate & 0x1F;
  int month = (dosDate >> 5) & 0x0F;
  int year = 1980 + (dosDate >> 9);
  int seconds = (dosTime & 0x1F) * 2;
  int minute = (dosTime >> 5) & 0x3F;
  int hour = dosTime >> 11;
  // The C library may refuse (or abort on) fields outside their ranges.
  if (day < 1 || day > 31 || month < 1 || month > 12 || hour > 23 || minute > 59 || seconds > 59)
    return std::string();
  std::tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = seconds;
  tm.tm_isdst = -1;
  // The weekday and day of the year, for locales whose date shows them.
  std::tm probe = tm;
  if (std::mktime(&probe) != static_cast<std::time_t>(-1)) {
    tm.tm_wday = probe.tm_wday;
    tm.tm_yday = probe.tm_yday;
  }
  char buffer[128];
  size_t n = std::strftime(buffer, sizeof buffer, "%x %X", &tm);
  return std::string(buffer, n);
}

std::string ShortenPathToWidth(const std::string& path, int width, const TextWidth& measure,
                               const LeadByteTest& isLeadByte) {
  int full = measure(path);
  if (full <= width) return path;
  const int excess = full - width + measure("...");
  size_t second = std::string::npos;  // position of the second backslash
  size_t stop = std::string::npos;    // the backslash where the walk stopped
  int backslashes = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (isLeadByte && isLeadByte(c) && i + 1 < path.size()) {
      ++i;  // a two-byte character is never a backslash
      continue;
    }
    if (c != '\\') continue;
    ++backslashes;
    if (backslashes == 2) {
      second = i;
    } else if (backslashes > 2) {
      stop = i;
      if (measure(std::string_view(path).substr(second, i - second)) >= excess) break;
    }
  }
  if (backslashes <= 2) return path;
  return path.substr(0, second + 1) + "..." + path.substr(stop);
}

}  // namespace qx
