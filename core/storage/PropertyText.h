#pragma once
// The text forms of a script's property set: the lines of "qxs info" (which
// are also the properties file of an unpacked script and read back by a
// pack), and the summary shown to a text comparison.
//
// Property lines:
//   script 2.00 | script 1.00 | text       the form (first line; not read back)
//   set system 0x00020005                  the originating-system field
//   set class {GUID}                       the property set's class id
//   SECTION ID TYPE VALUE                  one per property, in stored order
// SECTION is "summary", "script" or the format id; VALUE is the text of
// FormatPropertyValue, and "(protected)" for a stored password.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/storage/PropertySet.h"

namespace qx {

// The lines of a script file (each ending in LF). The stored password is
// never written: a protected script's password line reads "(protected)".
std::string FormatPropertyLines(const PropertySet& set, uint16_t version);

struct ParsedProperties {
  PropertySet set;
  // A password line read "(protected)": the set holds an empty password in
  // its place, to be replaced by the caller.
  bool passwordHidden = false;
};

// Reads property lines back into a set (sections and properties in the order
// of the lines). False with `error` naming the line when a line cannot be
// read or a value is not one of its type.
bool ParsePropertyLines(std::string_view text, ParsedProperties* out, std::string* error);

// Reads a value in the text of FormatPropertyValue into its encoded form.
bool ParsePropertyValue(uint32_t type, std::string_view text, std::string* encoded);

// The summary information in a fixed order, one "Name: value" line each (ids
// without a name as "Property N"), then the script section's version and
// whether a password is set; for a text comparison of two scripts.
std::string FormatSummaryForDiff(const PropertySet& set);

}  // namespace qx
