/*
 * Tests the save-protection helpers built on the script password. They cover which password is
 * shown, when a typed one needs confirmation and the ten-character limit. They also cover how
 * ApplyProtectionPassword sets, keeps, changes and removes protection, and whether it reports a
 * change. Counter gives each call a fresh deterministic random source. NewSet gives an unprotected
 * set prepared by ResetSummaryInfo.
 */
#include "core/storage/SaveProtection.h"

#include <gtest/gtest.h>

#include "core/storage/ScriptProperties.h"

namespace {

// Each call returns a new counter starting at 0, so separate calls get the same sequence.
qx::RandomSource Counter() {
  return [n = 0u]() mutable { return n++; };
}

qx::PropertySet NewSet() {
  qx::PropertySet set;
  qx::ResetSummaryInfo(&set, "author", "host");
  return set;
}

// Reads the raw stored field, still scrambled. The set must already hold a script section.
std::string StoredField(const qx::PropertySet& set) {
  return set.FindSection(qx::kFmtidScriptInfo)->GetString(qx::kPidScriptPassword);
}

// A stored password is shown only while the summary security value marks the set protected.
// Setting that value to 0 hides it, though the field stays.
TEST(ProtectionPasswordShown, StoredPasswordOnlyWhenProtected) {
  qx::PropertySet set = NewSet();
  EXPECT_EQ("", qx::ProtectionPasswordShown(set));
  qx::SetScriptPassword(&set, "Secret", Counter());
  EXPECT_EQ("Secret", qx::ProtectionPasswordShown(set));
  // A stored field with PIDSI_SECURITY 0 is not shown.
  set.FindSection(qx::kFmtidSummaryInformation)->SetValue(qx::kPidsiSecurity, qx::EncodeI4(0));
  EXPECT_EQ("", qx::ProtectionPasswordShown(set));
}

struct ConfirmCase {
  const char* typed;
  const char* shown;
  bool confirm;
};

class ProtectionConfirmation : public ::testing::TestWithParam<ConfirmCase> {};

// Confirmation is needed only when a non-empty typed password differs from the shown one ignoring
// case. Clearing protection or retyping the current password needs none.
TEST_P(ProtectionConfirmation, AskedForNewPasswordsOnly) {
  EXPECT_EQ(GetParam().confirm, qx::ProtectionNeedsConfirmation(GetParam().typed, GetParam().shown))
      << "typed \"" << GetParam().typed << "\" shown \"" << GetParam().shown << "\"";
}

INSTANTIATE_TEST_SUITE_P(Table, ProtectionConfirmation,
                         ::testing::Values(ConfirmCase{"", "", false},       // stays unprotected
                                           ConfirmCase{"", "old", false},    // removing
                                           ConfirmCase{"new", "", true},     // first password
                                           ConfirmCase{"new", "old", true},  // another one
                                           ConfirmCase{"old", "old", false},
                                           ConfirmCase{"OLD", "old", false},  // case only
                                           ConfirmCase{"ol", "old", true},
                                           ConfirmCase{"old1", "old", true}));

// Ten characters fit; eleven do not.
TEST(ProtectionPasswordFits, AtMostTenCharacters) {
  EXPECT_TRUE(qx::ProtectionPasswordFits(""));
  EXPECT_TRUE(qx::ProtectionPasswordFits("0123456789"));
  EXPECT_FALSE(qx::ProtectionPasswordFits("0123456789A"));
}

// The result tells whether the set changed. It is false when the request already matches the
// current state.
TEST(ApplyProtectionPassword, ProtectsChangesAndRemoves) {
  qx::PropertySet set = NewSet();
  EXPECT_FALSE(qx::ApplyProtectionPassword(&set, "", Counter())) << "already unprotected";
  EXPECT_FALSE(qx::IsPasswordProtected(set));

  EXPECT_TRUE(qx::ApplyProtectionPassword(&set, "Pass1", Counter()));
  EXPECT_TRUE(qx::IsPasswordProtected(set));
  EXPECT_EQ("Pass1", qx::StoredScriptPassword(set));
  // The stored field is ten characters for a five-character password, so the rest is filler.
  EXPECT_EQ(10u, StoredField(set).size());

  // The same password again leaves the scrambled field (and its filler) as it was.
  std::string field = StoredField(set);
  // Another random source would give other filler. An unchanged field therefore shows that an
  // equal password is not rewritten.
  EXPECT_FALSE(qx::ApplyProtectionPassword(&set, "Pass1", [] { return 77u; }));
  EXPECT_EQ(field, StoredField(set));

  // The same letters in other case are stored as typed.
  EXPECT_TRUE(qx::ApplyProtectionPassword(&set, "PASS1", Counter()));
  EXPECT_EQ("PASS1", qx::StoredScriptPassword(set));

  EXPECT_TRUE(qx::ApplyProtectionPassword(&set, "0123456789", Counter()));
  EXPECT_EQ("0123456789", qx::StoredScriptPassword(set));
  EXPECT_TRUE(qx::PasswordMatches(set, "0123456789"));

  // Removing protection leaves an empty field, and an unprotected set matches any password.
  EXPECT_TRUE(qx::ApplyProtectionPassword(&set, "", Counter()));
  EXPECT_FALSE(qx::IsPasswordProtected(set));
  EXPECT_EQ("", StoredField(set));
  EXPECT_TRUE(qx::PasswordMatches(set, "anything"));
}

// A protection flag with no stored password is a state to clear, so an empty password reports a
// change.
TEST(ApplyProtectionPassword, ProtectionFlagWithoutPasswordIsCleared) {
  qx::PropertySet set = NewSet();
  set.FindSection(qx::kFmtidSummaryInformation)->SetValue(qx::kPidsiSecurity, qx::EncodeI4(1));
  EXPECT_TRUE(qx::ApplyProtectionPassword(&set, "", Counter()));
  EXPECT_FALSE(qx::IsPasswordProtected(set));
}

// After a binary round trip, the password is still shown as typed and matches with other case.
TEST(ApplyProtectionPassword, SurvivesSerialization) {
  qx::PropertySet set = NewSet();
  ASSERT_TRUE(qx::ApplyProtectionPassword(&set, "Zz9", Counter()));
  std::string image;
  ASSERT_TRUE(set.Serialize(&image));
  qx::PropertySet back;
  ASSERT_TRUE(back.Deserialize(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
  EXPECT_EQ("Zz9", qx::ProtectionPasswordShown(back));
  EXPECT_TRUE(qx::PasswordMatches(back, "zZ9"));
}

}  // namespace
