/*
 * Holds the script variables read through a VariableReader while the script is paused, as a tree
 * of nodes, and turns each node into a display line. Top-level nodes are kept grouped by scope
 * index. Records and arrays expand into children whose slot holds a member offset or a flat
 * element number, so a later Fetch can rebase them on new engine references while keeping the
 * expansion. Nodes are owned by pool_ and recycled through free_, and count_ is checked against
 * kNodeLimit. Rows gives the depth-first order that FormatRows fills in.
 */
#include "core/variables/VariableTree.h"

#include <cstring>

#include "core/variables/NumberFormat.h"
#include "resources/variables_ids.h"

namespace qx {
namespace vars {

// The position in this table is the scope index: 0 arguments, 1 locals, 2 module, 3 globals.
// Fetch, RemoveScope and InsertTopLevel rely on that order. code is the bit tested in masks and
// matched against record scope codes.
const ScopeInfo kScopes[kScopeCount] = {
    {0x10, IDS_SCOPE_ARG, IDS_SHOW_ARGUMENTS, ID_VARIABLES_SHOWARGUMENTS, IDC_SHOW_ARGUMENTS},
    {0x01, IDS_SCOPE_LOC, IDS_SHOW_LOCALS, ID_VARIABLES_SHOWLOCALS, IDC_SHOW_LOCALS},
    {0x04, IDS_SCOPE_MOD, IDS_SHOW_MODULE, ID_VARIABLES_SHOWMODULE, IDC_SHOW_MODULE},
    {0x08, IDS_SCOPE_GBL, IDS_SHOW_GLOBALS, ID_VARIABLES_SHOWGLOBALS, IDC_SHOW_GLOBALS},
};

// Returns -1 for a code not in kScopes, and Fetch skips such records.
int ScopeIndexOfCode(uint16_t code) {
  for (int k = 0; k < kScopeCount; ++k) {
    if (kScopes[k].code == code) return k;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Formatting
// ---------------------------------------------------------------------------

namespace {

template <class T>
bool Read(VariableReader& reader, uint32_t ref, uint32_t offset, T* value) {
  // Copies sizeof *value raw bytes from `offset` past reference `ref`.
  return reader.ReadBytes(ref, offset, value, sizeof *value);
}

// The text between double quotes; a text longer than kMaxShownStringLength is
// cut there and ends in "..." instead of the closing quote.
bool QuotedText(VariableReader& reader, uint32_t text, size_t length, std::string* out) {
  // A text one character over kMaxShownStringLength reads only kMaxShownStringLength characters
  // and gets "..." in place of the closing quote.
  const bool cut = length > kMaxShownStringLength;
  std::string chars;
  // A zero length skips the read and gives `""`.
  if (length > 0 && !reader.ReadText(text, cut ? kMaxShownStringLength : length, &chars)) {
    return false;
  }
  *out = "\"" + chars + (cut ? "..." : "\"");
  return true;
}

bool VariantValue(const VariableNode& node, VariableReader& reader, std::string* out) {
  uint16_t subtype = 0;
  // The first 16 bits of a variant hold its subtype. For text (8) the reference is at offset 8,
  // and a null reference shows as `""`.
  if (!Read(reader, node.value, 0, &subtype)) return false;
  switch (subtype) {
    case 0:
      *out = "<Empty>";
      return true;
    case 1:
      *out = "<Null>";
      return true;
    case 8: {
      uint32_t text = 0;
      size_t length = 0;
      if (!Read(reader, node.value, 8, &text)) return false;
      if (text != 0 && !reader.StringLength(text, &length)) return false;
      return QuotedText(reader, text, length, out);
    }
    case 9:
      *out = "<Object>";
      return true;
    case 10:
      *out = (node.type & kOptionalArgument) ? "Argument not provided." : "Error!";
      return true;
    default:
      // All other subtypes are left to the reader's own text conversion.
      return reader.VariantText(node.value, out);
  }
}

bool Value(const VariableNode& node, VariableReader& reader, std::string* out) {
  switch (node.type & kTypeCodeMask) {
    case kTypeInteger: {
      int16_t v = 0;
      if (!Read(reader, node.value, 0, &v)) return false;
      *out = FormatNumber(v, 15);
      return true;
    }
    case kTypeLong: {
      int32_t v = 0;
      if (!Read(reader, node.value, 0, &v)) return false;
      *out = FormatNumber(v, 15);
      return true;
    }
    case kTypeSingle: {
      float v = 0;
      if (!Read(reader, node.value, 0, &v)) return false;
      *out = FormatNumber(v, 6);
      return true;
    }
    case kTypeDouble: {
      double v = 0;
      if (!Read(reader, node.value, 0, &v)) return false;
      *out = FormatNumber(v, 15);
      return true;
    }
    case kTypeCurrency: {
      int64_t v = 0;
      return Read(reader, node.value, 0, &v) && reader.CurrencyText(v, out);
    }
    case kTypeString: {
      uint16_t length = 0;
      uint32_t text = 0;
      // The 16-bit length is at offset 2 and the text reference at offset 4. A null reference
      // shows as `""` whatever the length says.
      if (!Read(reader, node.value, 2, &length) || !Read(reader, node.value, 4, &text)) {
        return false;
      }
      return QuotedText(reader, text, text == 0 ? 0 : length, out);
    }
    case kTypeFixedString:
      // A fixed string's characters start at the value itself, and its length is the upper 16 bits
      // of the type.
      return QuotedText(reader, node.value, node.type >> 16, out);
    case kTypeVariant:
      return VariantValue(node, reader, out);
    case kTypeAbstract:
      *out = "ADT - Not supported.";
      return true;
    case kTypeObject:
      *out = "<Object>";
      return true;
    default:
      *out = "Unknown type.";
      return true;
  }
}

}  // namespace

FormattedLine FormatVariableLine(const VariableNode& node, VariableReader& reader) {
  FormattedLine line;
  line.text = node.name;
  // Expandable nodes show no value. nameLength covers the whole text including " {...}", and
  // expandState is 2 when expanded and 1 when collapsed.
  if (node.Expandable()) {
    line.text += node.IsArray() ? "() {...}" : " {...}";
    line.nameLength = static_cast<uint32_t>(line.text.size());
    line.expandState = node.Expanded() ? 2 : 1;
    return line;
  }
  line.text += " = ";
  line.nameLength = static_cast<uint32_t>(line.text.size());
  std::string value;
  // A value that cannot be read shows nothing after the " = ".
  if (Value(node, reader, &value)) line.text += value;
  // The length of what follows " = ", which is 0 when the value could not be read.
  line.valueLength = static_cast<uint32_t>(line.text.size()) - line.nameLength;
  return line;
}

// Each index gets " ," after it, and the last two characters are cut off. For example, {1, 2}
// becomes "(1 ,2 ," and then "(1 ,2)".
std::string ElementName(const std::vector<int>& indexes) {
  std::string name = "(";
  for (int index : indexes) name += std::to_string(index) + " ,";
  if (indexes.empty()) return "()";
  name.resize(name.size() - 2);
  return name + ")";
}

// Turns a flat element number into indexes with the first dimension varying fastest. For bounds
// 0..1 and 0..2 (6 elements), k = 1 gives (1,0) and k = 4 gives (0,2). Callers check BoundsMatch
// first, so every size is positive.
std::vector<int> ElementIndexes(uint32_t k, const std::vector<ArrayBoundData>& bounds) {
  std::vector<int> indexes(bounds.size());
  uint64_t product = 1;
  for (const ArrayBoundData& b : bounds) product *= static_cast<uint64_t>(b.upper - b.lower + 1);
  uint64_t rest = k;
  for (size_t d = bounds.size(); d-- > 0;) {
    product /= static_cast<uint64_t>(bounds[d].upper - bounds[d].lower + 1);
    indexes[d] = bounds[d].lower + static_cast<int>(rest / product);
    rest %= product;
  }
  return indexes;
}

// ---------------------------------------------------------------------------
// The tree
// ---------------------------------------------------------------------------

namespace {

// Bounds with a positive size in every dimension whose sizes multiply to `count`.
bool BoundsMatch(const std::vector<ArrayBoundData>& bounds, uint16_t count) {
  // A 64-bit product, so bounds that multiply far past 65535 are rejected rather than wrapping to
  // equal `count`. Empty bounds never match.
  uint64_t product = 1;
  for (const ArrayBoundData& b : bounds) {
    if (b.upper < b.lower) return false;
    product *= static_cast<uint64_t>(b.upper - b.lower + 1);
  }
  return !bounds.empty() && product == count;
}

std::vector<uint16_t> Indexes16(const std::vector<int>& indexes) {
  std::vector<uint16_t> out;
  // Narrowed to 16 bits, as ArrayElement takes them.
  for (int i : indexes) out.push_back(static_cast<uint16_t>(i));
  return out;
}

}  // namespace

VariableTree::~VariableTree() {
  Clear();
}

// A recycled node is reset to defaults, so its old links and flags are gone. Released nodes go to
// free_ and stay owned by pool_.
VariableNode* VariableTree::NewNode() {
  VariableNode* node;
  if (!free_.empty()) {
    node = free_.back();
    free_.pop_back();
    *node = VariableNode();
  } else {
    pool_.push_back(std::make_unique<VariableNode>());
    node = pool_.back().get();
  }
  ++count_;
  return node;
}

// Recurses once per tree level. The released children's own links are left as they are, because
// NewNode resets them on reuse.
void VariableTree::ReleaseChildren(VariableNode* node) {
  VariableNode* child = node->firstChild;
  while (child != nullptr) {
    VariableNode* next = child->next;
    ReleaseChildren(child);
    child->text.clear();
    // Frees the line text of a node that now sits idle in free_.
    child->text.shrink_to_fit();
    free_.push_back(child);
    --count_;
    child = next;
  }
  node->firstChild = node->lastChild = nullptr;
}

void VariableTree::Release(VariableNode* node) {
  // Unlinked first so that its siblings and its parent or the top-level list stay consistent.
  Unlink(node);
  ReleaseChildren(node);
  node->text.clear();
  node->text.shrink_to_fit();
  free_.push_back(node);
  --count_;
}

void VariableTree::Unlink(VariableNode* node) {
  // References to the head and tail of whichever list holds the node: its parent's children or the
  // top-level list.
  VariableNode*& head = node->parent ? node->parent->firstChild : first_;
  VariableNode*& tail = node->parent ? node->parent->lastChild : last_;
  if (node->prev) node->prev->next = node->next;
  else head = node->next;
  if (node->next) node->next->prev = node->prev;
  else tail = node->prev;
  node->prev = node->next = nullptr;
}

// Keeps top-level nodes ordered by scope index. A new node goes after every node of its own scope,
// so records of one scope keep their fetch order. For scopes [0,0,2,3], a new scope-1 node lands
// after the second 0.
void VariableTree::InsertTopLevel(VariableNode* node) {
  // Behind the last node of the same or a lower scope index.
  VariableNode* after = nullptr;
  for (VariableNode* n = first_; n != nullptr; n = n->next) {
    if (n->scope <= node->scope) after = n;
  }
  node->prev = after;
  node->next = after ? after->next : first_;
  if (node->next) node->next->prev = node;
  else last_ = node;
  if (after) after->next = node;
  else first_ = node;
}

// child->next is not set here; it relies on NewNode having reset it to null.
void VariableTree::AppendChild(VariableNode* parent, VariableNode* child) {
  child->parent = parent;
  child->prev = parent->lastChild;
  if (parent->lastChild) parent->lastChild->next = child;
  else parent->firstChild = child;
  parent->lastChild = child;
}

// The array bits decide first, whatever the element code. Arrays, records and the scalar, string
// and variant types keep their reference. Other types keep 0, which Value never reads.
void VariableTree::Shape(VariableNode* node, const std::string& name, uint32_t type,
                         uint32_t value) {
  node->name = name;
  node->type = type;
  const uint32_t code = type & kTypeCodeMask;
  if (type & kArrayBits) {
    node->flags |= kNodeExpandable;
    node->value = value;
    // An array the engine cannot describe (not dimensioned yet) shows as
    // empty instead of ending the whole fetch.
    if (!reader_.ArrayInfo(value, &node->dimensions, &node->elementCount)) {
      node->dimensions = node->elementCount = 0;
    }
  } else if (code == kTypeRecord) {
    node->flags |= kNodeExpandable;
    node->value = value;
  } else if ((code >= kTypeInteger && code <= kTypeCurrency) || code == kTypeString ||
             code == kTypeFixedString || code == kTypeVariant) {
    node->value = value;
  } else {
    node->value = 0;
  }
}

VariableNode* VariableTree::FindTopLevel(const std::string& name, uint32_t type,
                                         int32_t scope) const {
  for (VariableNode* n = first_; n != nullptr; n = n->next) {
    if (n->type == type && n->scope == scope && n->name == name) return n;
  }
  return nullptr;
}

// hasValue repeats Shape's choice of which types keep a reference. An array whose shape changed
// loses its children. An expanded array re-reads its bounds and points each child at the element
// named by its slot, and any failed read collapses it. Record children move to the new base plus
// their offset.
void VariableTree::Rebase(VariableNode* node, uint32_t value) {
  const uint32_t code = node->type & kTypeCodeMask;
  const bool hasValue = node->IsArray() || (code >= kTypeInteger && code <= kTypeCurrency) ||
                        code == kTypeString || code == kTypeFixedString ||
                        code == kTypeVariant || code == kTypeRecord;
  node->value = hasValue ? value : 0;
  if (node->IsArray()) {
    uint16_t dims = 0, count = 0;
    if (!reader_.ArrayInfo(node->value, &dims, &count)) dims = count = 0;
    if (dims != node->dimensions || count != node->elementCount) {
      Collapse(node);
      node->dimensions = dims;
      node->elementCount = count;
      return;
    }
    if (!node->Expanded()) return;
    std::vector<ArrayBoundData> bounds;
    if (!reader_.ArrayBounds(node->value, dims, &bounds) || !BoundsMatch(bounds, count)) {
      Collapse(node);
      return;
    }
    for (VariableNode* child = node->firstChild; child != nullptr; child = child->next) {
      uint32_t element = 0;
      if (!reader_.ArrayElement(node->value, Indexes16(ElementIndexes(child->slot, bounds)),
                                &element)) {
        Collapse(node);
        return;
      }
      Rebase(child, element);
    }
    return;
  }
  if (node->Expanded()) {
    for (VariableNode* child = node->firstChild; child != nullptr; child = child->next) {
      Rebase(child, node->value + child->slot);
    }
  }
}

// Mode Refresh compares the paused position with the remembered one: another
// module rebuilds the argument, local and module groups (as Rebuild does),
// another procedure the argument and local groups. Globals are never removed
// by a refresh. Every fetch then reads the scopes of `mask`: a record equal to
// an existing top-level node (type, name and scope) updates that node's
// reference, keeping its expansion, instead of adding a second node. (The
// engine's references are only valid while the script stays paused, so even a
// pause in the same procedure reads them again.) AddScopes only reads.
bool VariableTree::Fetch(uint16_t mask, FetchMode mode) {
  PausedPosition position;
  // Without a paused position nothing changes, not even the remembered position.
  if (!reader_.GetPausedPosition(&position)) return false;
  if (mode != FetchMode::AddScopes) {
    // The first fetch after Clear counts as another module.
    const bool otherModule = !haveRemembered_ || position.moduleId != remembered_.moduleId;
    if (mode == FetchMode::Rebuild || otherModule) {
      RemoveScope(0);
      RemoveScope(1);
      RemoveScope(2);
    } else if (position.markA != remembered_.markA || position.markB != remembered_.markB) {
      RemoveScope(0);
      RemoveScope(1);
    }
    // AddScopes leaves the remembered position alone, so a later position change is still noticed.
    remembered_ = position;
    haveRemembered_ = true;
  }
  if (!reader_.BeginVariables(position.moduleId, mask)) return false;
  VariableRecordData record;
  while (reader_.NextVariable(&record)) {
    const int scope = ScopeIndexOfCode(record.scopeCode);
    if (scope < 0) continue;
    // The node keeps its expansion; only its tag and references are refreshed.
    if (VariableNode* existing = FindTopLevel(record.name, record.type, scope)) {
      existing->tag = record.tag;
      Rebase(existing, record.value);
      continue;
    }
    VariableNode* node = NewNode();
    node->scope = scope;
    node->tag = record.tag;
    node->level = 0;
    Shape(node, record.name, record.type, record.value);
    InsertTopLevel(node);
  }
  reader_.EndVariables();
  CheckArrays();
  return true;
}

// Stops at the first array whose shape cannot be read and returns false, leaving the later nodes
// unchecked. A collapsed node has no children, so the walk does not descend into what it released.
bool VariableTree::CheckArrays() {
  // Depth first over the whole tree, without recursion.
  VariableNode* node = first_;
  while (node != nullptr) {
    if (node->IsArray()) {
      uint16_t dims = 0, count = 0;
      if (!reader_.ArrayInfo(node->value, &dims, &count)) return false;
      if (dims != node->dimensions || count != node->elementCount) {
        Collapse(node);
        node->dimensions = dims;
        node->elementCount = count;
      }
    }
    if (node->firstChild != nullptr) {
      node = node->firstChild;
      continue;
    }
    while (node != nullptr && node->next == nullptr) node = node->parent;
    if (node != nullptr) node = node->next;
  }
  return true;
}

ExpandResult VariableTree::Expand(VariableNode* node) {
  if (node == nullptr || !node->Expandable() || node->Expanded()) {
    return ExpandResult::NotExpandable;
  }
  PausedPosition position;
  // Checked before the reader is asked for record members or array bounds.
  if (!reader_.GetPausedPosition(&position)) return ExpandResult::NotPaused;
  return node->IsArray() ? ExpandArray(node) : ExpandRecord(node, position);
}

ExpandResult VariableTree::ExpandRecord(VariableNode* node, const PausedPosition& position) {
  // The kind passed to the reader depends only on whether the node is in the globals scope.
  const int32_t kind = node->scope == 3 ? 8 : 4;
  // The record's type id is the upper 16 bits of its type.
  const uint32_t typeId = node->type >> 16;
  uint16_t members = 0;
  if (!reader_.RecordMemberCount(position.moduleId, kind, typeId, &members)) {
    return ExpandResult::ReadFailed;
  }
  // Checked before any node is made, with >= so count_ stays below kNodeLimit.
  if (count_ + members >= kNodeLimit) return ExpandResult::TooManyItems;
  std::vector<MemberData> table;
  if (!reader_.RecordMembers(position.moduleId, kind, typeId, members, &table) ||
      table.size() < members) {
    return ExpandResult::ReadFailed;
  }
  for (uint16_t k = 0; k < members; ++k) {
    VariableNode* child = NewNode();
    child->scope = node->scope;
    child->tag = node->tag;
    child->level = static_cast<uint16_t>(node->level + 1);
    // The member offset, which Rebase adds to the record's new base.
    child->slot = table[k].offset;
    Shape(child, table[k].name, table[k].type, node->value + table[k].offset);
    AppendChild(node, child);
  }
  node->flags |= kNodeExpanded;
  return ExpandResult::Expanded;
}

ExpandResult VariableTree::ExpandArray(VariableNode* node) {
  const uint32_t count = node->elementCount;
  // Too many elements is reported before the node limit is checked.
  if (count > static_cast<uint32_t>(kMaxArrayElements)) return ExpandResult::TooLarge;
  if (count_ + static_cast<int>(count) >= kNodeLimit) return ExpandResult::TooManyItems;
  std::vector<ArrayBoundData> bounds;
  if (!reader_.ArrayBounds(node->value, node->dimensions, &bounds) ||
      !BoundsMatch(bounds, node->elementCount)) {
    return ExpandResult::ReadFailed;
  }
  // Every element is read before any node is added, so a failed read adds nothing.
  std::vector<uint32_t> elements(count);
  std::vector<std::vector<int>> names(count);
  for (uint32_t k = 0; k < count; ++k) {
    names[k] = ElementIndexes(k, bounds);
    if (!reader_.ArrayElement(node->value, Indexes16(names[k]), &elements[k])) {
      return ExpandResult::ReadFailed;
    }
  }
  // The element type is the array type with its array bits cleared, so an element of a record
  // array is a record that can expand itself.
  const uint32_t elementType = node->type & ~static_cast<uint32_t>(kArrayBits);
  for (uint32_t k = 0; k < count; ++k) {
    VariableNode* child = NewNode();
    child->scope = node->scope;
    child->tag = node->tag;
    child->level = static_cast<uint16_t>(node->level + 1);
    // The flat element number, which Rebase turns back into indexes through ElementIndexes.
    child->slot = k;
    Shape(child, ElementName(names[k]), elementType, elements[k]);
    child->flags |= kNodeArrayElement;
    child->dimensions = node->dimensions;
    AppendChild(node, child);
  }
  node->flags |= kNodeExpanded;
  return ExpandResult::Expanded;
}

// The children go back to free_; the node keeps its reference and array shape.
void VariableTree::Collapse(VariableNode* node) {
  if (node == nullptr) return;
  ReleaseChildren(node);
  node->flags &= static_cast<uint16_t>(~kNodeExpanded);
}

ExpandResult VariableTree::Toggle(VariableNode* node) {
  if (node != nullptr && node->Expanded()) {
    Collapse(node);
    return ExpandResult::Collapsed;
  }
  return Expand(node);
}

// next is saved before Release unlinks the node. Only top-level nodes are checked, and their
// children go with them.
void VariableTree::RemoveScope(int scopeIndex) {
  VariableNode* node = first_;
  while (node != nullptr) {
    VariableNode* next = node->next;
    if (node->scope == scopeIndex) Release(node);
    node = next;
  }
}

// Each scope bit that turns on is fetched alone in AddScopes mode, and each bit that turns off
// removes that scope's nodes. newMask is returned whatever the fetch gives.
uint16_t VariableTree::ChangeMask(uint16_t oldMask, uint16_t newMask) {
  for (int k = 0; k < kScopeCount; ++k) {
    const uint16_t code = kScopes[k].code;
    const bool was = (oldMask & code) != 0, now = (newMask & code) != 0;
    if (now && !was) {
      Fetch(code, FetchMode::AddScopes);
    } else if (was && !now) {
      RemoveScope(k);
    }
  }
  return newMask;
}

void VariableTree::Clear() {
  while (first_ != nullptr) Release(first_);
  haveRemembered_ = false;
}

void VariableTree::FormatRows() {
  // Reads every value again through the reader, in the same order as the rows.
  for (VariableNode* node : Rows()) {
    FormattedLine line = FormatVariableLine(*node, reader_);
    node->text = std::move(line.text);
    node->nameLength = line.nameLength;
    node->valueLength = line.valueLength;
  }
}

std::vector<VariableNode*> VariableTree::Rows() const {
  std::vector<VariableNode*> rows;
  // count_ is the number of live nodes, each of which is in the tree, so one allocation is enough.
  rows.reserve(static_cast<size_t>(count_));
  VariableNode* node = first_;
  while (node != nullptr) {
    rows.push_back(node);
    if (node->firstChild != nullptr) {
      node = node->firstChild;
      continue;
    }
    while (node != nullptr && node->next == nullptr) node = node->parent;
    if (node != nullptr) node = node->next;
  }
  return rows;
}

}  // namespace vars
}  // namespace qx
