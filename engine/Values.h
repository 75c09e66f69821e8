#pragma once
// Values handed to the editor: engine-owned strings and the conversions of
// EngVariantChangeType.
#include "editor/debug/EngineAbi.h"

#include <string>

namespace qxeng {

// A string the engine owns: the text, zero-terminated, with its length kept
// in front of it. Freed with FreeString; other pointers are ignored.
char* AllocString(const std::string& text);
bool IsEngineString(const char* text);
void FreeString(char* text);
// Length of an engine string, 0 for anything else.
int32_t StringLength(const char* text);

// The text form of a variant (subtypes 0 to 11); false for an unknown subtype.
bool VariantText(const qx::EngVariant& value, std::string* text);
// Text of a currency value (value times 10000).
std::string CurrencyText(int64_t value);

}  // namespace qxeng
