/*
 * Holds property sets as sections of entries, each entry keeping its type code and its value's
 * encoded bytes without the type word, and converts them to and from the stream form.
 * MeasureEncodedValue works out how many bytes a value of a type takes; it guards Deserialize and
 * both section setters, so every stored encoding has exactly its measured size. The summary
 * helpers build, update and read the summary-information and script sections through Set, which
 * may add or retype an entry, and SetValue, which only replaces the value of an entry already
 * present with a matching encoding.
 */
#include "core/storage/PropertySet.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace qx {

namespace {

uint16_t Rd16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Rd32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::string* s, uint16_t v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>(v >> 8));
}
void Put32(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Overwrites four bytes already reserved by an earlier resize; at + 4 must not pass the string's
// end.
void Poke32(std::string* s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*s)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Size of a fixed-size scalar value; -1 for counted types, -2 for unknown codes.
int ScalarSize(uint32_t base) {
  switch (base) {
    case kVtEmpty:
      return 0;
    case kVtI2:
    case kVtBool:
      return 2;
    case kVtI4:
    case kVtR4:
      return 4;
    case kVtR8:
    case kVtCy:
    case kVtDate:
    case kVtI8:
    case kVtFiletime:
      return 8;
    case kVtBstr:
    case kVtLpstr:
    case kVtLpwstr:
      return -1;
    default:
      // Codes from kVtBlob to kVtClsid are measured as counted values.
      return (base >= kVtBlob && base <= kVtClsid) ? -1 : -2;
  }
}

// Measures one scalar of type `base`; false when it does not fit.
bool MeasureScalar(uint32_t base, const uint8_t* data, size_t available, size_t* size) {
  int fixed = ScalarSize(base);
  if (fixed == -2) return false;
  if (fixed >= 0) {
    if (static_cast<size_t>(fixed) > available) return false;
    *size = static_cast<size_t>(fixed);
    return true;
  }
  // A counted value is a 4-byte count and then count bytes, or count two-byte units for kVtLpwstr:
  // an Lpstr with count 6 takes 10 bytes. Padding after the value is not measured.
  if (available < 4) return false;
  uint64_t count = Rd32(data);
  uint64_t bytes = base == kVtLpwstr ? count * 2 : count;
  // count is at most 2^32 - 1, so doubling it in 64 bits cannot overflow.
  if (bytes > available - 4) return false;
  *size = 4 + static_cast<size_t>(bytes);
  return true;
}

std::string Trunc(std::string_view s, size_t n) {
  return std::string(s.substr(0, n));
}

}  // namespace

const ClassId kClsidScriptStorage = ClassId::FromFields(
    0x6662ED40, 0x0DC7, 0x101B, {0xA6, 0x66, 0x04, 0x02, 0x1C, 0x00, 0x70, 0x02});
const ClassId kFmtidSummaryInformation = ClassId::FromFields(
    0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9});
const ClassId kFmtidScriptInfo = ClassId::FromFields(
    0x43CB2A80, 0x0E6D, 0x101B, {0xA6, 0x66, 0x04, 0x02, 0x1C, 0x00, 0x70, 0x02});

// The first three fields are stored little-endian and the last eight bytes as given, the same
// 16-byte form Deserialize copies from a stream, so ids compare byte for byte.
ClassId ClassId::FromFields(uint32_t d1, uint16_t d2, uint16_t d3,
                            const std::array<uint8_t, 8>& d4) {
  ClassId id;
  for (int i = 0; i < 4; ++i) id.bytes[i] = static_cast<uint8_t>(d1 >> (8 * i));
  id.bytes[4] = static_cast<uint8_t>(d2);
  id.bytes[5] = static_cast<uint8_t>(d2 >> 8);
  id.bytes[6] = static_cast<uint8_t>(d3);
  id.bytes[7] = static_cast<uint8_t>(d3 >> 8);
  for (int i = 0; i < 8; ++i) id.bytes[8 + i] = d4[i];
  return id;
}

std::string ClassId::ToString() const {
  char buf[40];
  // 38 characters plus the terminator fit the 40-byte buffer; the fields are read back
  // little-endian, showing the values FromFields received.
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(Rd32(bytes.data())), Rd16(bytes.data() + 4),
                Rd16(bytes.data() + 6), bytes[8], bytes[9], bytes[10], bytes[11], bytes[12],
                bytes[13], bytes[14], bytes[15]);
  return buf;
}

bool IsStorableType(uint32_t type) {
  // A vector of any measurable base type is storable as well.
  uint32_t base = type & ~static_cast<uint32_t>(kVtVector);
  return ScalarSize(base) != -2;
}

bool MeasureEncodedValue(uint32_t type, const uint8_t* data, size_t available, size_t* size) {
  // A vector is a 4-byte element count followed by its elements, with no padding measured between
  // them.
  if (!(type & kVtVector)) return MeasureScalar(type, data, available, size);
  uint32_t base = type & ~static_cast<uint32_t>(kVtVector);
  if (ScalarSize(base) == -2 || available < 4) return false;
  uint64_t count = Rd32(data);
  size_t used = 4;
  int fixed = ScalarSize(base);
  if (fixed >= 0) {
    // Fixed-size elements: one multiplication, no loop over a lying count.
    uint64_t bytes = count * static_cast<uint64_t>(fixed);
    // count fits 32 bits and fixed is at most 8, so the product cannot overflow 64 bits.
    if (bytes > available - used) return false;
    *size = used + static_cast<size_t>(bytes);
    return true;
  }
  // Counted elements take at least 4 bytes each, so a count larger than what
  // remains can be refused before the loop.
  if (count > (available - used) / 4) return false;
  // Two Lpstr elements "a" and "bc" with their NULs measure 4 + (4 + 2) + (4 + 3) = 17 bytes.
  for (uint64_t i = 0; i < count; ++i) {
    size_t one = 0;
    if (!MeasureScalar(base, data + used, available - used, &one)) return false;
    used += one;
  }
  *size = used;
  return true;
}

std::string EncodeLpstr(std::string_view text) {
  std::string s;
  // The count includes the terminating NUL: an empty text encodes as count 1 and one zero byte, 5
  // bytes in all.
  Put32(&s, static_cast<uint32_t>(text.size() + 1));
  s.append(text.data(), text.size());
  s.push_back('\0');
  return s;
}

std::string EncodeI4(int32_t value) {
  std::string s;
  Put32(&s, static_cast<uint32_t>(value));
  return s;
}

std::string EncodeFiletime(uint64_t value) {
  std::string s;
  // Low 32 bits first, then the high 32 bits.
  Put32(&s, static_cast<uint32_t>(value));
  Put32(&s, static_cast<uint32_t>(value >> 32));
  return s;
}

// ---- PropertyEntry ----

const char* PropertyEntry::Data() const {
  // For a single counted value the 4-byte count is skipped, so Data points at the characters;
  // c_str keeps a terminator after the encoding, so string readers stop inside it.
  if (!(type_ & kVtVector) && ScalarSize(type_) == -1) return encoded_.c_str() + 4;
  return encoded_.c_str();
}

size_t PropertyEntry::DataSize() const {
  if (!(type_ & kVtVector) && ScalarSize(type_) == -1) return encoded_.size() - 4;
  return encoded_.size();
}

// ---- PropertySection ----

const PropertyEntry* PropertySection::Find(uint32_t id) const {
  // Linear search returning the first entry with that id.
  for (const PropertyEntry& e : entries_) {
    if (e.id_ == id) return &e;
  }
  return nullptr;
}

const char* PropertySection::Get(uint32_t id) const {
  const PropertyEntry* e = Find(id);
  return e ? e->Data() : nullptr;
}

static bool IsExactEncoding(uint32_t type, std::string_view encoded) {
  size_t size = 0;
  return MeasureEncodedValue(type, reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size(),
                             &size) &&
         size == encoded.size();
}

// The encoding must measure exactly its own length: an Lpstr whose count says 5 but which holds 7
// bytes is refused. An existing entry with that id takes the new type and value; otherwise a new
// entry is appended.
bool PropertySection::Set(uint32_t id, uint32_t type, std::string_view encoded) {
  if (!IsExactEncoding(type, encoded)) return false;
  for (PropertyEntry& e : entries_) {
    if (e.id_ == id) {
      e.type_ = type;
      e.encoded_.assign(encoded.data(), encoded.size());
      return true;
    }
  }
  entries_.emplace_back(id, type, std::string(encoded));
  return true;
}

bool PropertySection::SetValue(uint32_t id, std::string_view encoded) {
  for (PropertyEntry& e : entries_) {
    if (e.id_ != id) continue;
    // The entry keeps its type, so the new bytes must measure as that type; an entry of empty type
    // never takes a value. Without an entry of that id nothing changes.
    if (e.type_ == kVtEmpty || !IsExactEncoding(e.type_, encoded)) return false;
    e.encoded_.assign(encoded.data(), encoded.size());
    return true;
  }
  return false;
}

std::string PropertySection::GetString(uint32_t id) const {
  const PropertyEntry* e = Find(id);
  // A Bstr is read the same way as an Lpstr, one byte per character.
  if (!e || (e->type() != kVtLpstr && e->type() != kVtBstr)) return std::string();
  return std::string(e->Data());  // up to the first NUL, as the string reads
}

bool PropertySection::GetI4(uint32_t id, int32_t* value) const {
  const PropertyEntry* e = Find(id);
  // Set and Deserialize measured this value as a kVtI4, so its four bytes are present.
  if (!e || e->type() != kVtI4) return false;
  *value = static_cast<int32_t>(Rd32(reinterpret_cast<const uint8_t*>(e->Data())));
  return true;
}

bool PropertySection::GetFiletime(uint32_t id, uint64_t* value) const {
  const PropertyEntry* e = Find(id);
  if (!e || e->type() != kVtFiletime) return false;
  // Low word first, as EncodeFiletime writes it.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(e->Data());
  *value = Rd32(p) | (static_cast<uint64_t>(Rd32(p + 4)) << 32);
  return true;
}

// ---- PropertySet ----

PropertySet::PropertySet() : classId_(kClsidScriptStorage) {}

PropertySection* PropertySet::FindSection(const ClassId& formatId) {
  for (PropertySection& s : sections_) {
    // The first section with that format id.
    if (s.formatId_ == formatId) return &s;
  }
  return nullptr;
}

const PropertySection* PropertySet::FindSection(const ClassId& formatId) const {
  for (const PropertySection& s : sections_) {
    if (s.formatId_ == formatId) return &s;
  }
  return nullptr;
}

PropertySection* PropertySet::AddSection(const ClassId& formatId) {
  sections_.emplace_back(formatId);
  return &sections_.back();
}

bool PropertySet::Serialize(std::string* image) const {
  std::string s;
  // The byte-order mark and format are always written as 0xFFFE and 0, whatever Deserialize read;
  // system_ and the class id are carried over.
  Put16(&s, 0xFFFE);
  Put16(&s, 0);
  Put32(&s, system_);
  s.append(reinterpret_cast<const char*>(classId_.bytes.data()), 16);
  Put32(&s, static_cast<uint32_t>(sections_.size()));
  // table is the end of the 28-byte header, where a 20-byte slot per section (format id and
  // offset) is reserved and filled as each section is placed.
  size_t table = s.size();
  // Fail early on absurd section counts rather than building a huge table.
  if (28 + 20 * sections_.size() > kPropertySetImageLimit) return false;
  s.resize(table + 20 * sections_.size());
  for (size_t i = 0; i < sections_.size(); ++i) {
    const PropertySection& sec = sections_[i];
    size_t start = s.size();
    // Each section starts with its size and property count, then an 8-byte id and offset pair per
    // property, all filled by Poke32 once the values are placed.
    if (start + 8 + 8 * sec.entries_.size() > kPropertySetImageLimit) return false;
    std::memcpy(&s[table + 20 * i], sec.formatId_.bytes.data(), 16);
    Poke32(&s, table + 20 * i + 16, static_cast<uint32_t>(start));
    s.resize(start + 8 + 8 * sec.entries_.size());
    for (size_t k = 0; k < sec.entries_.size(); ++k) {
      const PropertyEntry& e = sec.entries_[k];
      size_t at = s.size();
      if (at - start + 4 + e.encoded_.size() > kPropertySetImageLimit) return false;
      Poke32(&s, start + 8 + 8 * k, e.id_);
      // Value offsets count from the section's start: one section holding one I4 starts at 48, has
      // its value at 16 within it and ends 24 bytes later, at 72.
      Poke32(&s, start + 12 + 8 * k, static_cast<uint32_t>(at - start));
      // Each value is its type word and encoding, padded with zeros to a multiple of 4 bytes.
      Put32(&s, e.type_);
      s += e.encoded_;
      while (s.size() % 4) s.push_back('\0');
      if (s.size() > kPropertySetImageLimit) return false;
    }
    // The section size is known only now, after its values and padding.
    Poke32(&s, start, static_cast<uint32_t>(s.size() - start));
    Poke32(&s, start + 4, static_cast<uint32_t>(sec.entries_.size()));
  }
  if (s.size() > kPropertySetImageLimit) return false;
  // image is changed only when the whole set fits the limit.
  image->swap(s);
  return true;
}

bool PropertySet::Deserialize(const uint8_t* data, size_t size, std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (size < 28) return fail("property set header is truncated");
  // The result is built in a local set and moved in only at the end, so a failure leaves *this
  // unchanged.
  PropertySet out;
  out.byteOrder_ = Rd16(data);
  out.format_ = Rd16(data + 2);
  out.system_ = Rd32(data + 4);
  std::memcpy(out.classId_.bytes.data(), data + 8, 16);
  uint32_t count = Rd32(data + 24);
  // Each section needs a 20-byte slot after the 28-byte header, which bounds count by the stream's
  // size.
  if (count > (size - 28) / 20) return fail("section count exceeds the stream");
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = data + 28 + 20 * static_cast<size_t>(i);
    ClassId fmtid;
    std::memcpy(fmtid.bytes.data(), entry, 16);
    uint32_t offset = Rd32(entry + 16);
    // The 8-byte section header must lie inside the stream; the test is ordered so that offset + 8
    // cannot wrap.
    if (offset > size || size - offset < 8) return fail("section offset outside the stream");
    const uint8_t* sec = data + offset;
    uint32_t secSize = Rd32(sec);
    uint32_t props = Rd32(sec + 4);
    if (secSize < 8 || secSize > size - offset) return fail("section size exceeds the stream");
    // Every property needs an 8-byte id and offset pair after the 8-byte section header.
    if (props > (secSize - 8) / 8) return fail("property count exceeds the section");
    PropertySection section(fmtid);
    section.entries_.reserve(props);
    for (uint32_t k = 0; k < props; ++k) {
      uint32_t id = Rd32(sec + 8 + 8 * static_cast<size_t>(k));
      uint32_t at = Rd32(sec + 12 + 8 * static_cast<size_t>(k));
      // Each value needs at least its 4-byte type word inside the section.
      if (at > secSize || secSize - at < 4) return fail("property offset outside the section");
      uint32_t type = Rd32(sec + at);
      if (!IsStorableType(type)) return fail("unknown property type code");
      size_t valueSize = 0;
      // The value is measured against what remains of the section, so it cannot reach past the
      // section's declared size.
      if (!MeasureEncodedValue(type, sec + at + 4, secSize - at - 4, &valueSize)) {
        return fail("property value exceeds the section");
      }
      section.entries_.emplace_back(
          id, type, std::string(reinterpret_cast<const char*>(sec + at + 4), valueSize));
    }
    out.sections_.push_back(std::move(section));
  }
  *this = std::move(out);
  return true;
}

// ---- document-level helpers ----

void ResetSummaryInfo(PropertySet* set, std::string_view defaultAuthor, std::string_view appName) {
  // Replaces every section with defaults: the author cut to 44 bytes and the application name to
  // 31, empty strings, revision "1", zero dates and counts, and a script section with an empty
  // password, the current version and a zero reserved value.
  set->RemoveAllSections();
  set->setClassId(kClsidScriptStorage);
  std::string author = Trunc(defaultAuthor, 44);
  std::string app = Trunc(appName, 31);
  PropertySection* si = set->AddSection(kFmtidSummaryInformation);
  si->Set(kPidsiAuthor, kVtLpstr, EncodeLpstr(author));
  si->Set(kPidsiTitle, kVtLpstr, EncodeLpstr(""));
  si->Set(kPidsiComments, kVtLpstr, EncodeLpstr(""));
  si->Set(kPidsiLastAuthor, kVtLpstr, EncodeLpstr(""));
  si->Set(kPidsiAppName, kVtLpstr, EncodeLpstr(app));
  si->Set(kPidsiRevNumber, kVtLpstr, EncodeLpstr("1"));
  si->Set(kPidsiCreateDtm, kVtFiletime, EncodeFiletime(0));
  si->Set(kPidsiLastPrinted, kVtFiletime, EncodeFiletime(0));
  si->Set(kPidsiLastSaveDtm, kVtFiletime, EncodeFiletime(0));
  si->Set(kPidsiSecurity, kVtI4, EncodeI4(0));
  si->Set(kPidsiSubject, kVtLpstr, EncodeLpstr(""));
  si->Set(kPidsiKeywords, kVtLpstr, EncodeLpstr(""));
  si->Set(kPidsiTemplate, kVtLpstr, EncodeLpstr(""));
  si->Set(kPidsi17, kVtLpstr, EncodeLpstr(""));
  si->Set(kPidsiEditTime, kVtFiletime, EncodeFiletime(0));
  si->Set(kPidsiPageCount, kVtI4, EncodeI4(0));
  si->Set(kPidsiWordCount, kVtI4, EncodeI4(0));
  si->Set(kPidsiCharCount, kVtI4, EncodeI4(0));
  PropertySection* sc = set->AddSection(kFmtidScriptInfo);
  sc->Set(kPidScriptPassword, kVtLpstr, EncodeLpstr(""));
  sc->Set(kPidScriptVersion, kVtI4, EncodeI4(static_cast<int32_t>(kScriptVersionCurrent)));
  sc->Set(kPidScriptReserved, kVtI4, EncodeI4(0));
}

namespace {

// The decimal reading of a revision string: leading blanks, an optional sign
// and digits; anything else reads as 0. Saturates instead of overflowing.
long long ReadDecimal(const char* s) {
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f') ++s;
  // One sign is taken: "-12" reads as -12, "--1" as 0.
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  long long v = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    // Digits stop adding once v reaches INT_MAX, so v stays below INT_MAX * 10 + 10 and the clamp
    // gives INT_MAX: "99999999999" reads as INT_MAX.
    if (v < INT_MAX) v = v * 10 + (*s - '0');
  }
  if (v > INT_MAX) v = INT_MAX;
  return negative ? -v : v;
}

// Encodes `text` in the form of the existing string property `e`.
std::string ReencodeString(const PropertyEntry& e, std::string_view text) {
  // A Bstr is re-encoded in the Lpstr form, a byte count including the NUL and one byte per
  // character.
  if (e.type() == kVtLpstr || e.type() == kVtBstr) return EncodeLpstr(text);
  return std::string();  // another type: SetValue refuses the mismatching encoding
}

}  // namespace

void IncrementRevisionNumber(PropertySet* set) {
  PropertySection* si = set->FindSection(kFmtidSummaryInformation);
  const PropertyEntry* rev = si ? si->Find(kPidsiRevNumber) : nullptr;
  if (!rev) return;
  // Data() skips the string's count, so the digits are read directly: "41" becomes "42", and
  // INT_MAX stays INT_MAX.
  long long v = ReadDecimal(rev->Data());
  si->SetValue(kPidsiRevNumber, ReencodeString(*rev, std::to_string(v < INT_MAX ? v + 1 : v)));
}

void UpdateSummaryForSave(PropertySet* set, bool createdFile, uint64_t nowFiletime,
                          std::string_view defaultAuthor, std::string_view appName) {
  PropertySection* si = set->FindSection(kFmtidSummaryInformation);
  if (!si) si = set->AddSection(kFmtidSummaryInformation);
  // A new file restarts its revision at "1"; a saved existing one counts up.
  if (!createdFile) {
    IncrementRevisionNumber(set);
  } else if (const PropertyEntry* rev = si->Find(kPidsiRevNumber)) {
    si->SetValue(kPidsiRevNumber, ReencodeString(*rev, "1"));
  }
  // Dates go only into entries that exist with a type measuring the 8 bytes given; the last author
  // uses Set instead, so it is added or retyped as needed.
  if (createdFile) si->SetValue(kPidsiCreateDtm, EncodeFiletime(nowFiletime));
  si->SetValue(kPidsiLastSaveDtm, EncodeFiletime(nowFiletime));
  si->Set(kPidsiLastAuthor, kVtLpstr, EncodeLpstr(Trunc(defaultAuthor, 44)));
  if (PropertySection* sc = set->FindSection(kFmtidScriptInfo)) {
    // The version is refreshed only where a script section and its version entry already exist.
    sc->SetValue(kPidScriptVersion, EncodeI4(static_cast<int32_t>(kScriptVersionCurrent)));
  }
  if (const PropertyEntry* app = si->Find(kPidsiAppName)) {
    si->SetValue(kPidsiAppName, ReencodeString(*app, Trunc(appName, 31)));
  }
}

uint16_t ScriptFormatVersion(const PropertySet& set) {
  const PropertySection* sc = set.FindSection(kFmtidScriptInfo);
  int32_t v = 0;
  if (!sc || !sc->GetI4(kPidScriptVersion, &v)) return 0;
  // The format version is the high 16 bits of the stored I4: 0x00030001 gives 3. A missing section
  // or entry, or one not of type kVtI4, gives 0.
  return static_cast<uint16_t>(static_cast<uint32_t>(v) >> 16);
}

}  // namespace qx
