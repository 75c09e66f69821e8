#pragma once
// The serialized OLE property set of a script file: header, sections and
// properties, kept in memory with each value in its encoded form.
//
// Stream layout (all integers little-endian):
//   0  u16 byte-order mark 0xFFFE    2  u16 format 0
//   4  u32 originating system        8  16-byte class identifier
//   24 u32 number of sections        28 per section: format id (16) + u32 offset
// A section: u32 size, u32 property count, then (u32 id, u32 offset) per
// property, then the properties: u32 type code, value, zero padding to 4.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// A class or format identifier in its serialized byte order (Data1, Data2 and
// Data3 little-endian, Data4 as bytes).
struct ClassId {
  std::array<uint8_t, 16> bytes{};

  static ClassId FromFields(uint32_t d1, uint16_t d2, uint16_t d3,
                            const std::array<uint8_t, 8>& d4);
  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  std::string ToString() const;
  bool operator==(const ClassId& o) const { return bytes == o.bytes; }
  bool operator!=(const ClassId& o) const { return bytes != o.bytes; }
};

// {6662ED40-0DC7-101B-A666-04021C007002}: root storage of a script file and
// class id of a new document's property set.
extern const ClassId kClsidScriptStorage;
// {F29F85E0-4FF9-1068-AB91-08002B27B3D9}
extern const ClassId kFmtidSummaryInformation;
// {43CB2A80-0E6D-101B-A666-04021C007002}
extern const ClassId kFmtidScriptInfo;

// Variant type codes that a property may have; any of them may be combined
// with kVtVector. No other code is storable.
enum : uint32_t {
  kVtEmpty = 0,
  kVtI2 = 2,
  kVtI4 = 3,
  kVtR4 = 4,
  kVtR8 = 5,
  kVtCy = 6,
  kVtDate = 7,
  kVtBstr = 8,
  kVtBool = 11,
  kVtI8 = 20,
  kVtLpstr = 30,
  kVtLpwstr = 31,
  kVtFiletime = 64,
  kVtBlob = 65,
  kVtClsid = 72,  // 65..72 are all counted byte strings
  kVtVector = 0x1000,
};

// Summary information property ids.
enum : uint32_t {
  kPidsiTitle = 2,
  kPidsiSubject = 3,
  kPidsiAuthor = 4,
  kPidsiKeywords = 5,
  kPidsiComments = 6,
  kPidsiTemplate = 7,
  kPidsiLastAuthor = 8,
  kPidsiRevNumber = 9,
  kPidsiEditTime = 10,
  kPidsiLastPrinted = 11,
  kPidsiCreateDtm = 12,
  kPidsiLastSaveDtm = 13,
  kPidsiPageCount = 14,
  kPidsiWordCount = 15,
  kPidsiCharCount = 16,
  kPidsi17 = 17,
  kPidsiAppName = 18,
  kPidsiSecurity = 19,
};

// Script information property ids.
enum : uint32_t {
  kPidScriptVersion = 20,
  kPidScriptPassword = 21,
  kPidScriptReserved = 22,
};

constexpr uint32_t kScriptVersionCurrent = 0x0200040A;
// The whole serialized set must fit in this many bytes to be saved.
constexpr size_t kPropertySetImageLimit = 4096;

// True when `type` is one of the storable type codes (with or without kVtVector).
bool IsStorableType(uint32_t type);

// Measures the encoded value of `type` at the start of `data` (without the type
// code and without padding). Returns false when the type is not storable or the
// value does not fit in `available` bytes (counts are never trusted).
bool MeasureEncodedValue(uint32_t type, const uint8_t* data, size_t available, size_t* size);

// Builders of encoded values.
std::string EncodeLpstr(std::string_view text);  // count = length + 1, bytes, NUL
std::string EncodeI4(int32_t value);
std::string EncodeFiletime(uint64_t value);

class PropertyEntry {
 public:
  PropertyEntry(uint32_t id, uint32_t type, std::string encoded)
      : id_(id), type_(type), encoded_(std::move(encoded)) {}

  uint32_t id() const { return id_; }
  uint32_t type() const { return type_; }
  // The encoded value, count prefix included for counted types.
  const std::string& encoded() const { return encoded_; }
  // The value: for counted scalar types the bytes after the count, otherwise
  // the encoded value. Always followed by a zero byte in memory, so a VT_LPSTR
  // reads as a zero-terminated string even when the file left out the NUL.
  const char* Data() const;
  // Number of value bytes behind Data().
  size_t DataSize() const;

 private:
  friend class PropertySection;
  friend class PropertySet;
  uint32_t id_;
  uint32_t type_;
  std::string encoded_;  // invariant: a valid encoding of type_ (MeasureEncodedValue == size)
};

class PropertySection {
 public:
  explicit PropertySection(const ClassId& formatId) : formatId_(formatId) {}

  const ClassId& formatId() const { return formatId_; }
  const std::vector<PropertyEntry>& entries() const { return entries_; }

  const PropertyEntry* Find(uint32_t id) const;
  // Pointer to the value (see PropertyEntry::Data); null when absent.
  const char* Get(uint32_t id) const;
  // Sets value and type, or appends a new property. Fails (and keeps nothing)
  // when the type is not storable or `encoded` is not exactly one value of it.
  bool Set(uint32_t id, uint32_t type, std::string_view encoded);
  // Replaces the value of an existing property whose type is not VT_EMPTY,
  // keeping its type. Does nothing (returns false) otherwise.
  bool SetValue(uint32_t id, std::string_view encoded);

  // Conveniences on top of Get/Set.
  std::string GetString(uint32_t id) const;  // "" when absent or not a string
  bool GetI4(uint32_t id, int32_t* value) const;
  bool GetFiletime(uint32_t id, uint64_t* value) const;

 private:
  friend class PropertySet;
  ClassId formatId_;
  std::vector<PropertyEntry> entries_;  // in the order first added
};

class PropertySet {
 public:
  PropertySet();

  uint16_t byteOrder() const { return byteOrder_; }
  uint16_t format() const { return format_; }
  uint32_t originatingSystem() const { return system_; }
  void setOriginatingSystem(uint32_t system) { system_ = system; }
  const ClassId& classId() const { return classId_; }
  void setClassId(const ClassId& id) { classId_ = id; }

  const std::vector<PropertySection>& sections() const { return sections_; }
  PropertySection* FindSection(const ClassId& formatId);
  const PropertySection* FindSection(const ClassId& formatId) const;
  PropertySection* AddSection(const ClassId& formatId);  // at the end
  void RemoveAllSections() { sections_.clear(); }

  // Builds the stream image. Fails when it would exceed kPropertySetImageLimit.
  bool Serialize(std::string* image) const;
  // Replaces this set with the one in `data`. On failure the set is unchanged
  // and `error` (when given) says what was wrong.
  bool Deserialize(const uint8_t* data, size_t size, std::string* error = nullptr);

 private:
  uint16_t byteOrder_ = 0xFFFE;
  uint16_t format_ = 0;
  uint32_t system_ = 0x00020000;  // 32-bit Windows, platform version word 0
  ClassId classId_;
  std::vector<PropertySection> sections_;
};

// Platform word for the originating-system field: major version in the low
// byte, minor in the high byte, 32-bit Windows in the high word.
inline uint32_t OriginatingSystemWord(uint16_t platformVersionLowWord) {
  return 0x00020000u | platformVersionLowWord;
}

// Removes all sections, sets the class id to kClsidScriptStorage and adds the
// summary and script sections with their initial properties in their order.
// The author is cut to 44 and the application name to 31 bytes (the sizes of
// the buffers they come from).
void ResetSummaryInfo(PropertySet* set, std::string_view defaultAuthor, std::string_view appName);

// The property changes of a script-format save (before the set is written).
// `createdFile`: the save creates a new file (revision "1", creation time).
void UpdateSummaryForSave(PropertySet* set, bool createdFile, uint64_t nowFiletime,
                          std::string_view defaultAuthor, std::string_view appName);

// PIDSI_REVNUMBER becomes its decimal value plus 1 (an absent property stays
// absent), as on a save into an existing file.
void IncrementRevisionNumber(PropertySet* set);

// The format version (high word of PID_SCRIPT_VERSION); 0 when absent.
uint16_t ScriptFormatVersion(const PropertySet& set);

}  // namespace qx
