#pragma once
// The texts of the Summary Info dialog that do not need the platform: the
// fields it edits, the date and time of its statistics, and a path shortened
// to the width of a control.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/storage/PropertySet.h"

namespace qx {

// The three summary fields the user edits.
struct SummaryFields {
  std::string author;    // PIDSI_AUTHOR
  std::string title;     // PIDSI_TITLE
  std::string comments;  // PIDSI_COMMENTS
};

// Typing limits of the three fields.
constexpr int kSummaryTitleLimit = 80;
constexpr int kSummaryAuthorLimit = 45;
constexpr int kSummaryCommentsLimit = 1024;

// The fields as stored (empty text for an absent or non-string property).
SummaryFields ReadSummaryFields(const PropertySet& set);

// Stores the three fields into the summary section, each only where its
// property exists as a string (keeping its type). Returns false when a field
// could not be stored that way.
bool StoreSummaryFields(PropertySet* set, const SummaryFields& fields);

// A DOS date and time (as the platform's FILETIME conversion gives them) as
// "%x %X": the date, a space and the time in the current C locale. Empty when
// a field is out of its range.
std::string FormatDosDateTime(uint16_t dosDate, uint16_t dosTime);

// Measures a piece of text in the units of the width it must fit.
using TextWidth = std::function<int(std::string_view)>;
// True for the first byte of a two-byte character.
using LeadByteTest = std::function<bool(unsigned char)>;

// Shortens `path` to `width`: a path that fits stays; otherwise the part after
// its second backslash is replaced, up to a later backslash, by "...", so that
// "C:\A\B\C\file" becomes "C:\A\...\C\file" when leaving out B is enough. The
// walk stops at the first later backslash whose stretch from the second
// backslash is at least as wide as the excess (the text width minus `width`
// plus the width of "..."), or at the last backslash. A path with two
// backslashes or fewer stays as it is.
std::string ShortenPathToWidth(const std::string& path, int width, const TextWidth& measure,
                               const LeadByteTest& isLeadByte = nullptr);

}  // namespace qx
