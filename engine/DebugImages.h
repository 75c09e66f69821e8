#pragma once
// Binary images of a paused script's values, laid out as the editor's
// variables window reads them: Integer 2 bytes, Long 4, Single 4, Double 8,
// Currency 8 (times 10000), String an 8-byte descriptor (16-bit length at 2,
// text pointer at 4), String * n its n characters, Variant 16 bytes (subtype
// at 0, value at 8; a string's text pointer at 8), a record its members at
// their offsets, Object 4 bytes of 0. An array is referred to by a 4-byte
// cell that names it; EngDbgArrayInfo, -Bounds and -Element take the cell's
// address. Every image lives until Clear (the script resumes).
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "core/interp/Program.h"
#include "core/interp/Value.h"

namespace qxeng {

class ValueImages {
 public:
  ValueImages() = default;
  ~ValueImages();
  ValueImages(const ValueImages&) = delete;
  ValueImages& operator=(const ValueImages&) = delete;

  // Drops every image (and the texts they point at).
  void Clear();

  // The reference of a value of this shape: its image, or for an array the
  // address of a cell naming it. Null when the value does not match its shape.
  void* Reference(const qx::interp::Program& program, const qx::interp::Value& value,
                  const qx::interp::Shape& shape);

  // Arrays, by the address of their cell. False (null) for anything else.
  bool ArrayInfo(const void* cell, uint16_t* dimensions, uint32_t* elementCount) const;
  bool ArrayBounds(const void* cell, std::vector<std::pair<int, int>>* bounds) const;
  void* ArrayElement(const qx::interp::Program& program, const void* cell,
                     const std::vector<int>& indexes);

 private:
  struct ArrayView {
    const qx::interp::Value* value;  // kind Array
    qx::interp::Shape element;       // the element's shape (no array)
  };
  uint8_t* NewBlock(size_t size);
  void WriteImage(const qx::interp::Program& program, const qx::interp::Value& value,
                  const qx::interp::Shape& shape, uint8_t* out, int depth);
  void* NewArrayCell(const qx::interp::Value& value, const qx::interp::Shape& shape, uint8_t* cell);
  const ArrayView* FindArray(const void* cell) const;

  std::deque<std::unique_ptr<uint8_t[]>> blocks_;
  std::deque<ArrayView> arrays_;
  std::set<const void*> cells_;  // addresses of array cells
  std::vector<char*> texts_;     // engine strings the images point at
};

}  // namespace qxeng
