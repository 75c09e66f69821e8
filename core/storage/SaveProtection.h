#pragma once
// The rules of the Save Options dialog: which password it shows, when OK
// needs the typed password confirmed, and what OK stores in the property set.
#include <string>
#include <string_view>

#include "core/storage/Password.h"
#include "core/storage/PropertySet.h"

namespace qx {

// The password the dialog starts with: the stored one, unscrambled, when
// PIDSI_SECURITY is 1; otherwise empty.
std::string ProtectionPasswordShown(const PropertySet& set);

// A protection password has at most 10 characters (an empty one removes the
// protection).
bool ProtectionPasswordFits(std::string_view password);

// OK asks for the password again when the field is not empty and differs,
// ignoring case, from the password the dialog started with.
bool ProtectionNeedsConfirmation(std::string_view typed, std::string_view shown,
                                 const CaseFold& fold = nullptr);

// Stores what OK decided: `password` protects the script, an empty one
// removes the protection (PIDSI_SECURITY and PID_SCRIPT_PASSWORD). Nothing is
// written when the set already holds exactly this protection, so that the
// scrambled field's filler is not renewed for no change. Returns true when the
// set changed.
bool ApplyProtectionPassword(PropertySet* set, std::string_view password,
                             const RandomSource& random);

}  // namespace qx
