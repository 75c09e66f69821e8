/*
 * Applies the Save Options password rules on top of the script-property helpers: the password
 * shown, the length limit, when confirmation is needed, and whether OK writes anything.
 */
#include "core/storage/SaveProtection.h"

#include "core/storage/ScriptProperties.h"

namespace qx {

std::string ProtectionPasswordShown(const PropertySet& set) {
  return IsPasswordProtected(set) ? StoredScriptPassword(set) : std::string();
}

bool ProtectionPasswordFits(std::string_view password) {
  return password.size() <= kMaxPasswordLength;
}

bool ProtectionNeedsConfirmation(std::string_view typed, std::string_view shown,
                                 const CaseFold& fold) {
  return !typed.empty() && !PasswordsEqual(typed, shown, fold);
}

bool ApplyProtectionPassword(PropertySet* set, std::string_view password,
                             const RandomSource& random) {
  bool protectedNow = IsPasswordProtected(*set);
  // Nothing changes for an empty password on an unprotected set whose stored password is also
  // empty, or for a protected set that already holds this password byte for byte.
  if (password.empty() ? !protectedNow && StoredScriptPassword(*set).empty()
                       : protectedNow && StoredScriptPassword(*set) == password)
    return false;
  SetScriptPassword(set, password, random);
  return true;
}

}  // namespace qx
