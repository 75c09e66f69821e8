#pragma once
// A script file as streams: the property set and the text block, read from or
// written to a CompoundImage with the rules of the script format (the summary
// stream, "Source" complemented for format 2.00, "Contents" for 1.00, the
// password check, the version check). Used where the platform's compound-file
// service is not at hand.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/storage/CompoundFile.h"
#include "core/storage/PropertySet.h"

namespace qx {

extern const char kSummaryStream[];  // the byte 0x05 then "SummaryInformation"

enum class ScriptImageError {
  None,
  MissingStream,      // the summary stream or the text stream is absent
  FailedToOpen,       // the property set is damaged
  Unrecognized,       // no script section or version
  IncorrectPassword,  // protected, and the password given does not match
  NewerVersion,
  OlderVersion,
};

struct ScriptContent {
  PropertySet set;
  uint16_t version = 0x200;  // 0x200 or 0x100
  std::string text;          // the text block, byte for byte
};

// Reads a script file's streams. A protected script is checked against
// `password` (an absent password is checked as an empty one, which never
// matches); on failure `out->text` is empty.
// The text stream's data is moved out of `image` (a text block is taken over
// rather than copied).
ScriptImageError DecodeScriptImage(CompoundImage* image, const std::string* password,
                                   ScriptContent* out);

// The streams of a script file holding `set` as it is and `text`: the text
// goes to "Contents" when the set's version says 1.00, else to "Source"
// complemented. False when the set does not fit its 4096-byte image.
bool EncodeScriptImage(const PropertySet& set, std::string_view text, CompoundImage* image);

}  // namespace qx
