#pragma once
// Script-level views of the property set: protection, and the text form of
// property values used by the command-line tool.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/storage/Password.h"
#include "core/storage/PropertySet.h"

namespace qx {

// PIDSI_SECURITY is 1.
bool IsPasswordProtected(const PropertySet& set);

// Protects the script with `password` (PIDSI_SECURITY 1, the scrambled field in
// PID_SCRIPT_PASSWORD) or, for an empty password, removes the protection
// (PID_SCRIPT_PASSWORD "", PIDSI_SECURITY 0). Properties that are absent are
// added with their types.
void SetScriptPassword(PropertySet* set, std::string_view password, const RandomSource& random);

// The unscrambled stored password ("" when there is none).
std::string StoredScriptPassword(const PropertySet& set);

// The open-time check: passes when the set is not protected or when `typed`
// equals the stored password ignoring case.
bool PasswordMatches(const PropertySet& set, std::string_view typed,
                     const CaseFold& fold = nullptr);

// "YYYY-MM-DDTHH:MM:SSZ" for a FILETIME (100 ns units since 1601-01-01 UTC),
// with ".fffffff" before the Z when the time has parts of a second; "0" for 0.
std::string FormatFiletime(uint64_t filetime);

// A string value in double quotes with \" \\ and \xHH (bytes below 0x20 or above 0x7E).
std::string QuoteBytes(std::string_view bytes);

// The value of one property as text: strings quoted (without their
// terminating NUL), integers in decimal, FILETIME as above, other values (and
// strings stored without a terminating NUL) as their encoded bytes in hex.
// Each form reads back to the same encoded value (ParsePropertyValue).
std::string FormatPropertyValue(const PropertyEntry& entry);

}  // namespace qx
