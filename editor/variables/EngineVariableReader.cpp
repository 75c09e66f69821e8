// The variables tree's access to the engine: the debugger entries of a paused
// script and the value images its references point at.
#include <cstring>

#include "editor/debug/EngineApi.h"
#include "editor/variables/VariablesInternal.h"

namespace qx {

namespace {

// References are 32-bit values used directly as addresses in this process, and these helpers turn
// them back into pointers through uintptr_t.
const char* Address(uint32_t ref) {
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(ref));
}

EngValueRef Ref(uint32_t ref) {
  return reinterpret_cast<EngValueRef>(static_cast<uintptr_t>(ref));
}

// Stops at the first NUL or after `size` characters. A fixed-size name field filled to its end
// without a terminator therefore still gives at most `size` characters.
std::string Bounded(const char* text, size_t size) {
  size_t n = 0;
  while (n < size && text[n] != '\0') ++n;
  return std::string(text, n);
}

}  // namespace

bool EngineVariableReader::GetPausedPosition(vars::PausedPosition* position) {
  const EngineApi& api = Eng();
  if (api.EngGetPausedContext == nullptr) return false;
  EngContext context = nullptr;
  // The optional export must exist, and the engine must return status 0 and a non-null context.
  if (api.EngGetPausedContext(*handle_, &context) != 0 || context == nullptr) return false;
  EngPosition p;
  // The zeroed struct and its size are passed to the engine. context_ is updated only after the
  // position is read, so BeginVariables uses the context of the last successful call.
  memset(&p, 0, sizeof p);
  if (api.EngDbgGetPosition(context, &p, sizeof p) != 0) return false;
  context_ = context;
  position->moduleId = p.moduleId;
  position->markA = p.procedureMarkA;
  position->markB = p.procedureMarkB;
  return true;
}

bool EngineVariableReader::BeginVariables(uint32_t moduleId, uint16_t mask) {
  // Clearing the enumeration first means a failed begin leaves NextVariable returning false.
  enumeration_ = nullptr;
  if (context_ == nullptr) return false;
  return Eng().EngDbgBeginVariables(context_, moduleId, mask, 0, &enumeration_) == 0 &&
         enumeration_ != nullptr;
}

bool EngineVariableReader::NextVariable(vars::VariableRecordData* record) {
  if (enumeration_ == nullptr) return false;
  EngVariableRecord r;
  memset(&r, 0, sizeof r);
  // Any nonzero engine status ends the walk. The caller still calls EndVariables to release the
  // enumeration.
  if (Eng().EngDbgNextVariable(enumeration_, &r, sizeof r) != 0) return false;
  record->name = Bounded(r.name, sizeof r.name);
  record->type = r.type;
  record->scopeCode = r.scope;
  record->tag = r.tag;
  // The value reference is kept as the engine gave it; the array, text and byte readers take such
  // references later.
  record->value = r.valueRef;
  return true;
}

void EngineVariableReader::EndVariables() {
  // Resetting to null means a second EndVariables call makes no engine call.
  if (enumeration_ != nullptr) Eng().EngDbgEndVariables(enumeration_);
  enumeration_ = nullptr;
}

bool EngineVariableReader::ArrayInfo(uint32_t array, uint16_t* dimensions,
                                     uint16_t* elementCount) {
  // A zero reference or a missing optional export fails before the engine is called.
  if (array == 0 || Eng().EngDbgArrayInfo == nullptr) return false;
  EngArrayInfo info;
  memset(&info, 0, sizeof info);
  if (Eng().EngDbgArrayInfo(Ref(array), &info, sizeof info) != 0) return false;
  *dimensions = info.dimensions;
  *elementCount = info.elementCount;
  return true;
}

bool EngineVariableReader::ArrayBounds(uint32_t array, uint16_t dimensions,
                                       std::vector<vars::ArrayBoundData>* bounds) {
  if (array == 0 || dimensions == 0) return false;
  // One bound is read per dimension, and `bounds` is replaced only when the engine call succeeds.
  std::vector<EngArrayBound> raw(dimensions);
  if (Eng().EngDbgArrayBounds(Ref(array), raw.data(), dimensions) != 0) return false;
  bounds->clear();
  for (const EngArrayBound& b : raw) bounds->push_back(vars::ArrayBoundData{b.lower, b.upper});
  return true;
}

bool EngineVariableReader::ArrayElement(uint32_t array, const std::vector<uint16_t>& indexes,
                                        uint32_t* element) {
  if (array == 0 || indexes.empty()) return false;
  EngValueRef out = nullptr;
  if (Eng().EngDbgArrayElement(Ref(array), indexes.data(), static_cast<int32_t>(indexes.size()),
                               &out) != 0 ||
      out == nullptr) {
    return false;
  }
  *element = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(out));
  // A non-null element pointer is narrowed back to the 32-bit reference form the other readers
  // take.
  return true;
}

bool EngineVariableReader::RecordMemberCount(uint32_t moduleId, int32_t kind, uint32_t typeId,
                                             uint16_t* count) {
  // Type member queries use the engine's debug context for the handle, not the paused context kept
  // in context_.
  EngContext context = Eng().EngGetDebugContext(*handle_);
  EngItemInfo info;
  memset(&info, 0, sizeof info);
  if (Eng().EngDbgGetItemCount(context, moduleId, kind, typeId, &info, sizeof info) != 0) {
    return false;
  }
  *count = info.memberCount;
  return true;
}

bool EngineVariableReader::RecordMembers(uint32_t moduleId, int32_t kind, uint32_t typeId,
                                         uint16_t count, std::vector<vars::MemberData>* members) {
  // A count of zero clears the list without calling the engine.
  if (count == 0) {
    members->clear();
    return true;
  }
  EngContext context = Eng().EngGetDebugContext(*handle_);
  std::vector<EngItemEntry> table(count);
  memset(table.data(), 0, table.size() * sizeof(EngItemEntry));
  // The buffer size is passed in bytes, count × sizeof(EngItemEntry), and each entry is zeroed
  // before the engine fills it.
  if (Eng().EngDbgGetItems(context, moduleId, kind, typeId, table.data(),
                           static_cast<int32_t>(count * sizeof(EngItemEntry))) != 0) {
    return false;
  }
  members->clear();
  for (const EngItemEntry& e : table) {
    members->push_back(vars::MemberData{Bounded(e.name, sizeof e.name), e.type, e.offset});
  }
  return true;
}

bool EngineVariableReader::ReadBytes(uint32_t ref, uint32_t offset, void* out, size_t size) {
  if (ref == 0) return false;
  // Copies `size` bytes straight from the address `ref` + `offset`.
  memcpy(out, Address(ref) + offset, size);
  return true;
}

bool EngineVariableReader::ReadText(uint32_t text, size_t length, std::string* out) {
  if (text == 0) return false;
  out->assign(Address(text), length);
  return true;
}

bool EngineVariableReader::StringLength(uint32_t text, size_t* length) {
  if (text == 0) return false;
  // A negative length from the engine is reported as failure.
  const int n = Eng().EngStringLength(Address(text));
  if (n < 0) return false;
  *length = static_cast<size_t>(n);
  return true;
}

// The engine converts the value to text; the text is copied and the
// converted value released.
bool EngineVariableReader::TextOfVariant(EngVariant* source, std::string* out) {
  const EngineApi& api = Eng();
  EngVariant text;
  // The target variant is initialised, then converted to kVarString with flags 0.
  api.EngVariantInit(&text);
  const bool converted = api.EngVariantChangeType(&text, source, 0, kVarString) == 0;
  if (converted && text.vt == kVarString && text.u.str != nullptr) {
    const int n = api.EngStringLength(text.u.str);
    // A non-positive length gives an empty string. If the conversion succeeds but yields no
    // string, `out` is left as it was while true is still returned.
    out->assign(text.u.str, n > 0 ? static_cast<size_t>(n) : 0);
  }
  // The converted variant is cleared whether or not the conversion succeeded.
  api.EngVariantClear(&text);
  return converted;
}

bool EngineVariableReader::VariantText(uint32_t variant, std::string* out) {
  if (variant == 0) return false;
  return TextOfVariant(reinterpret_cast<EngVariant*>(static_cast<uintptr_t>(variant)), out);
}

bool EngineVariableReader::CurrencyText(int64_t value, std::string* out) {
  EngVariant money;
  Eng().EngVariantInit(&money);
  // The currency value is wrapped in a variant and sent through the same conversion. The variant
  // is initialised before its type is set and cleared afterwards.
  money.vt = kVarCurrency;
  money.u.cy = value;
  const bool ok = TextOfVariant(&money, out);
  Eng().EngVariantClear(&money);
  return ok;
}

}  // namespace qx
