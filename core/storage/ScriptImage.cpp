/*
 * Moves a script file's property set and text between a CompoundImage and a ScriptContent.
 * Decoding checks, in this order, that the summary stream exists, its size, that it parses, the
 * password and the version, and then takes the text stream the version names. Encoding serializes
 * the set first and only then rewrites the image, so a set too large to save leaves the image
 * untouched.
 */
#include "core/storage/ScriptImage.h"

#include "core/storage/ScriptProperties.h"

namespace qx {

const char kSummaryStream[] = "\005SummaryInformation";

namespace {

// A larger summary stream is reported as damaged before any parsing is tried.
constexpr size_t kMaxSummaryBytes = 16u << 20;  // as the editor's reader

void ComplementInPlace(std::string* bytes) {
  for (char& c : *bytes) c = static_cast<char>(~static_cast<unsigned char>(c));
}

}  // namespace

ScriptImageError DecodeScriptImage(CompoundImage* image, const std::string* password,
                                   ScriptContent* out) {
  out->text.clear();
  const CompoundStream* summary = image->Find(kSummaryStream);
  if (!summary) return ScriptImageError::MissingStream;
  if (summary->data.size() > kMaxSummaryBytes) return ScriptImageError::FailedToOpen;
  PropertySet set;
  if (!set.Deserialize(reinterpret_cast<const uint8_t*>(summary->data.data()),
                       summary->data.size()))
    return ScriptImageError::FailedToOpen;
  // The password is checked before the version, so a protected script of an unknown version
  // reports IncorrectPassword.
  if (IsPasswordProtected(set) && !PasswordMatches(set, password ? *password : std::string()))
    return ScriptImageError::IncorrectPassword;
  const PropertySection* script = set.FindSection(kFmtidScriptInfo);
  int32_t versionValue = 0;
  if (!script || !script->GetI4(kPidScriptVersion, &versionValue))
    return ScriptImageError::Unrecognized;
  // The format is the high word of the value, e.g. 0x0200040A gives 0x200.
  uint16_t version = static_cast<uint16_t>(static_cast<uint32_t>(versionValue) >> 16);
  if (version > 0x200) return ScriptImageError::NewerVersion;
  // Only 0x100 and 0x200 are read; 0x180, for example, gives OlderVersion.
  if (version < 0x200 && version != 0x100) return ScriptImageError::OlderVersion;
  CompoundStream* text = image->Find(version == 0x200 ? "Source" : "Contents");
  if (!text) return ScriptImageError::MissingStream;
  out->text = std::move(text->data);
  // Leaves the moved-from stream holding a defined empty string.
  text->data.clear();
  if (version == 0x200) ComplementInPlace(&out->text);
  out->set = std::move(set);
  out->version = version;
  return ScriptImageError::None;
}

bool EncodeScriptImage(const PropertySet& set, std::string_view text, CompoundImage* image) {
  std::string summary;
  if (!set.Serialize(&summary)) return false;
  // Any version other than 0x100, an absent one included, is written in the 2.00 layout.
  bool old = ScriptFormatVersion(set) == 0x100;
  image->rootClassId = kClsidScriptStorage;
  // Earlier storages and streams are dropped, so the image holds just these two streams.
  image->storages.clear();
  image->streams.clear();
  image->streams.push_back({kSummaryStream, std::move(summary)});
  image->streams.push_back({old ? "Contents" : "Source", std::string(text)});
  if (!old) ComplementInPlace(&image->streams.back().data);
  return true;
}

}  // namespace qx
