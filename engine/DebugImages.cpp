/*
 * Turns interpreter values into flat byte images that a debugger reads, and keeps every buffer it
 * hands out until Clear or destruction. Reference is the entry point: an array becomes a 4-byte
 * cell, and anything else becomes a zero-filled block that WriteImage fills, recursing into record
 * members. An array cell holds a 32-bit copy of the address of an ArrayView kept in arrays_, and
 * each cell is also listed in cells_. ArrayInfo, ArrayBounds and ArrayElement accept only such
 * cells, checked through FindArray, and ArrayElement images each element through Reference again.
 */
#include "engine/DebugImages.h"

#include <cstring>

#include "editor/debug/EngineAbi.h"
#include "engine/Values.h"

namespace qxeng {

namespace in = qx::interp;

namespace {

// Nesting limit for records inside records; members deeper than this are left as zero bytes.
constexpr int kMaxRecordDepth = 64;

template <class T>
void Put(uint8_t* out, T value) {
  memcpy(out, &value, sizeof value);
}

in::Shape ElementShape(const in::Shape& array) {
  // The element shape is the array's shape minus its array-ness, so elements image as plain
  // scalars or records.
  in::Shape element = array;
  element.isArray = false;
  element.bounds.clear();
  return element;
}

}  // namespace

ValueImages::~ValueImages() {
  Clear();
}

void ValueImages::Clear() {
  // Strings came from AllocString and are released here; dropping blocks_ also makes every pointer
  // returned earlier invalid.
  for (char* text : texts_) FreeString(text);
  texts_.clear();
  blocks_.clear();
  arrays_.clear();
  cells_.clear();
}

uint8_t* ValueImages::NewBlock(size_t size) {
  // A zero size still gets one byte, so the block has an address of its own.
  blocks_.push_back(std::make_unique<uint8_t[]>(size == 0 ? 1 : size));
  uint8_t* block = blocks_.back().get();
  // Zero-filled, so bytes the writers skip read as 0: string bytes 0-1, skipped records, and
  // non-array cells.
  memset(block, 0, size == 0 ? 1 : size);
  return block;
}

void* ValueImages::NewArrayCell(const in::Value& value, const in::Shape& shape, uint8_t* cell) {
  // When the value is not an array or has no storage, the cell stays zero and is not listed, so
  // FindArray rejects it.
  if (value.kind != in::Kind::Array || value.array == nullptr) return nullptr;
  arrays_.push_back(ArrayView{&value, ElementShape(shape)});
  const ArrayView* view = &arrays_.back();
  Put(cell, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(view)));
  cells_.insert(cell);
  return cell;
}

void ValueImages::WriteImage(const in::Program& program, const in::Value& value,
                             const in::Shape& shape, uint8_t* out, int depth) {
  if (shape.isArray) {
    NewArrayCell(value, shape, out);
    return;
  }
  switch (shape.type.base) {
    case in::BaseType::Integer:
      Put(out, static_cast<int16_t>(value.i));
      break;
    case in::BaseType::Long:
      Put(out, static_cast<int32_t>(value.i));
      break;
    case in::BaseType::Single:
      Put(out, static_cast<float>(value.d));
      break;
    case in::BaseType::Double:
      Put(out, value.d);
      break;
    case in::BaseType::Currency:
      Put(out, static_cast<int64_t>(value.i));
      break;
    case in::BaseType::String: {
      char* text = AllocString(value.s);
      texts_.push_back(text);
      // Lengths are clipped to 16 bits: 6000 stays 6000, while 70000 becomes 65535. The text
      // pointer itself still covers the whole string.
      const size_t length = value.s.size() > 0xFFFF ? 0xFFFF : value.s.size();
      Put(out + 2, static_cast<uint16_t>(length));
      Put(out + 4, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text)));
      break;
    }
    case in::BaseType::FixedString: {
      const size_t n = static_cast<size_t>(shape.type.fixedLength);
      // The string is padded with spaces to the fixed length, for example "ab" with length 5 gives
      // "ab   ". No terminator is written here; Reference's extra byte supplies it.
      const size_t copy = value.s.size() < n ? value.s.size() : n;
      memcpy(out, value.s.data(), copy);
      if (copy < n) memset(out + copy, ' ', n - copy);
      break;
    }
    case in::BaseType::Variant: {
      // Subtype in the first two bytes and payload from byte 8, which leaves room for an 8-byte
      // double or currency in a 16-byte block.
      const uint16_t subtype = in::VariantSubtypeOf(value);
      Put(out, subtype);
      switch (value.kind) {
        case in::Kind::Integer:
          Put(out + 8, static_cast<int16_t>(value.i));
          break;
        case in::Kind::Long:
          Put(out + 8, static_cast<int32_t>(value.i));
          break;
        case in::Kind::Single:
          Put(out + 8, static_cast<float>(value.d));
          break;
        case in::Kind::Double:
          Put(out + 8, value.d);
          break;
        case in::Kind::Currency:
          Put(out + 8, static_cast<int64_t>(value.i));
          break;
        case in::Kind::String: {
          char* text = AllocString(value.s);
          texts_.push_back(text);
          Put(out + 8, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text)));
          break;
        }
        default:
          break;  // Empty, Null, Nothing, Missing: the subtype says it all
      }
      break;
    }
    case in::BaseType::Object:
      break;  // always Nothing
    case in::BaseType::Record: {
      const int id = shape.type.recordId;
      // A bad record id, a value that is not a record, or too deep a nesting leaves the bytes zero
      // instead of failing.
      if (depth >= kMaxRecordDepth || id < 0 || id >= static_cast<int>(program.records.size()) ||
          value.kind != in::Kind::Record || value.record == nullptr) {
        break;
      }
      const in::RecordType& type = program.records[static_cast<size_t>(id)];
      for (size_t k = 0; k < type.members.size() && k < value.record->fields.size(); ++k) {
        const in::RecordMember& member = type.members[k];
        // A member that would end past the record's size is skipped, so writes stay inside the
        // block.
        if (member.offset + in::MemberSize(member.shape, program.records) > type.size) continue;
        WriteImage(program, value.record->fields[k], member.shape, out + member.offset, depth + 1);
      }
      break;
    }
  }
}

void* ValueImages::Reference(const in::Program& program, const in::Value& value,
                             const in::Shape& shape) {
  if (shape.isArray) {
    uint8_t* cell = NewBlock(4);
    return NewArrayCell(value, shape, cell);
  }
  uint32_t size = in::MemberSize(shape, program.records);
  // For example an Integer (size 2) gets 16 bytes plus 1, enough for a variant's payload at byte
  // 8.
  if (size < 16) size = 16;             // room for any scalar image
  uint8_t* block = NewBlock(size + 1);  // a fixed string stays terminated
  WriteImage(program, value, shape, block, 0);
  return block;
}

const ValueImages::ArrayView* ValueImages::FindArray(const void* cell) const {
  // The cell is read only when it is one this object wrote, and the address in it is used only
  // when it matches a view held in arrays_.
  if (cell == nullptr || cells_.count(cell) == 0) return nullptr;
  uint32_t named = 0;
  memcpy(&named, cell, sizeof named);
  const ArrayView* view = reinterpret_cast<const ArrayView*>(static_cast<uintptr_t>(named));
  for (const ArrayView& known : arrays_) {
    if (&known == view) return view;
  }
  return nullptr;
}

bool ValueImages::ArrayInfo(const void* cell, uint16_t* dimensions, uint32_t* elementCount) const {
  const ArrayView* view = FindArray(cell);
  if (view == nullptr || view->value->array == nullptr) return false;
  *dimensions = static_cast<uint16_t>(view->value->array->bounds.size());
  *elementCount = static_cast<uint32_t>(view->value->array->elements.size());
  return true;
}

bool ValueImages::ArrayBounds(const void* cell, std::vector<std::pair<int, int>>* bounds) const {
  const ArrayView* view = FindArray(cell);
  if (view == nullptr || view->value->array == nullptr) return false;
  *bounds = view->value->array->bounds;
  return true;
}

void* ValueImages::ArrayElement(const in::Program& program, const void* cell,
                                const std::vector<int>& indexes) {
  const ArrayView* view = FindArray(cell);
  if (view == nullptr || view->value->array == nullptr) return nullptr;
  const in::Value* element = view->value->array->at(indexes);
  if (element == nullptr) return nullptr;
  // Each call adds a new block, which is kept until Clear.
  return Reference(program, *element, view->element);
}

}  // namespace qxeng
