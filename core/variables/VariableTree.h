#pragma once
// The variables window's model: the variables of a paused script as a tree of
// rows (variables, record members, array elements), how it is fetched from
// the engine and kept up to date across pauses, expanded and collapsed, and
// how each row is formatted. Every engine access goes through VariableReader,
// which the Win32 side implements over the engine's entries; references are
// the engine's 32-bit values and only the reader resolves them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qx {
namespace vars {

// ---------------------------------------------------------------------------
// Types and scopes
// ---------------------------------------------------------------------------

enum : uint32_t {
  kTypeCodeMask = 0x7FFF,  // low 15 bits of a type
  kOptionalArgument = 0x8000,
  kArrayBit = 0x4000,
  kArrayBit2 = 0x0400,
  kArrayBits = kArrayBit | kArrayBit2,
  kTypeString = 4,
  kTypeFixedString = 6,
  kTypeVariant = 7,
  kTypeInteger = 0x80,
  kTypeLong = 0x81,
  kTypeSingle = 0x82,
  kTypeDouble = 0x83,
  kTypeCurrency = 0x84,
  kTypeRecord = 0x2000,
  kTypeAbstract = 0x2004,
  kTypeObject = 0x2008,
};

// Node flags.
enum : uint16_t {
  kNodeExpandable = 1,
  kNodeExpanded = 2,
  kNodeArrayElement = 4,
};

// The four scopes in display order (the scope index).
struct ScopeInfo {
  uint16_t code;       // the engine's scope code
  int labelString;     // "Arg", "Loc", "Mod", "Gbl"
  int menuString;      // "Show &Subroutine Arguments", ...
  int command;         // the popup menu item
  int checkBox;        // the Debugger Options check box
};
constexpr int kScopeCount = 4;
extern const ScopeInfo kScopes[kScopeCount];
constexpr uint16_t kAllScopes = 0x1D;
// The scope index of an engine scope code; -1 for an unknown code.
int ScopeIndexOfCode(uint16_t code);

// The tree holds fewer nodes than this; an expansion that would reach it is refused.
constexpr int kNodeLimit = 32768;
// Arrays with more elements than this cannot be expanded.
constexpr int kMaxArrayElements = 32767;
// String values longer than this are cut and end in "...".
constexpr size_t kMaxShownStringLength = 5000;

// ---------------------------------------------------------------------------
// Engine access
// ---------------------------------------------------------------------------

struct PausedPosition {
  uint32_t moduleId = 0;
  uint16_t markA = 0;  // offset 4: changes with the procedure
  uint16_t markB = 0;  // offset 10: likewise
};

struct VariableRecordData {
  std::string name;
  uint32_t type = 0;
  uint16_t scopeCode = 0;
  uint16_t tag = 0;
  uint32_t value = 0;  // the engine's reference
};

struct MemberData {
  std::string name;
  uint32_t type = 0;
  uint16_t offset = 0;
};

struct ArrayBoundData {
  int16_t lower = 0;
  int16_t upper = 0;
};

class VariableReader {
 public:
  virtual ~VariableReader() = default;
  // The paused script's position; false when no script is paused or a read fails.
  virtual bool GetPausedPosition(PausedPosition* position) = 0;
  // An enumeration of the variables of the paused module in the scopes of `mask`.
  virtual bool BeginVariables(uint32_t moduleId, uint16_t mask) = 0;
  virtual bool NextVariable(VariableRecordData* record) = 0;  // false: no more
  virtual void EndVariables() = 0;
  virtual bool ArrayInfo(uint32_t array, uint16_t* dimensions, uint16_t* elementCount) = 0;
  virtual bool ArrayBounds(uint32_t array, uint16_t dimensions,
                           std::vector<ArrayBoundData>* bounds) = 0;
  virtual bool ArrayElement(uint32_t array, const std::vector<uint16_t>& indexes,
                            uint32_t* element) = 0;
  // Members of a record type; kind 8 for a global variable, else 4.
  virtual bool RecordMemberCount(uint32_t moduleId, int32_t kind, uint32_t typeId,
                                 uint16_t* count) = 0;
  virtual bool RecordMembers(uint32_t moduleId, int32_t kind, uint32_t typeId, uint16_t count,
                             std::vector<MemberData>* members) = 0;
  // Value memory: `size` bytes at reference + offset.
  virtual bool ReadBytes(uint32_t ref, uint32_t offset, void* out, size_t size) = 0;
  // `length` characters of text at a text reference.
  virtual bool ReadText(uint32_t text, size_t length, std::string* out) = 0;
  // The length of an engine string (a variant's text).
  virtual bool StringLength(uint32_t text, size_t* length) = 0;
  // The engine's text of the variant at a reference (subtypes without a text of their own).
  virtual bool VariantText(uint32_t variant, std::string* out) = 0;
  // The engine's text of a currency value (the 8 bytes, value times 10000).
  virtual bool CurrencyText(int64_t value, std::string* out) = 0;
};

// ---------------------------------------------------------------------------
// Nodes and rows
// ---------------------------------------------------------------------------

struct VariableNode {
  std::string name;
  uint32_t type = 0;
  int32_t scope = 0;
  uint16_t tag = 0;
  uint32_t value = 0;
  uint16_t flags = 0;
  uint16_t level = 0;
  uint16_t dimensions = 0;
  uint16_t elementCount = 0;
  // Where the value comes from in the parent: the member offset or the element number.
  uint32_t slot = 0;
  VariableNode* parent = nullptr;
  VariableNode* firstChild = nullptr;
  VariableNode* lastChild = nullptr;
  VariableNode* next = nullptr;
  VariableNode* prev = nullptr;
  // The row as last formatted while the script was paused (references are
  // only valid then, so drawing uses this text).
  std::string text;
  uint32_t nameLength = 0;
  uint32_t valueLength = 0;

  bool IsArray() const { return (type & kArrayBits) != 0; }
  bool IsRecord() const { return (type & kTypeCodeMask) == kTypeRecord; }
  bool Expandable() const { return (flags & kNodeExpandable) != 0; }
  bool Expanded() const { return (flags & kNodeExpanded) != 0; }
};

struct FormattedLine {
  std::string text;
  uint32_t nameLength = 0;   // the name with " = "
  uint32_t valueLength = 0;  // the value part
  int expandState = 0;       // 0 not expandable, 1 collapsed, 2 expanded
};

// A row's text: the name, then "() {...}" (array) or " {...}" (record) for an
// expandable node, else " = " and the value read through `reader`.
FormattedLine FormatVariableLine(const VariableNode& node, VariableReader& reader);

// An array element's name: "(2 ,5)".
std::string ElementName(const std::vector<int>& indexes);
// The indexes of element number k (the first dimension varies fastest).
std::vector<int> ElementIndexes(uint32_t k, const std::vector<ArrayBoundData>& bounds);

enum class FetchMode { Refresh = 0, Rebuild = 1, AddScopes = 2 };

enum class ExpandResult {
  Expanded,
  Collapsed,      // Toggle collapsed an expanded node
  NotExpandable,  // not expandable, or already expanded
  NotPaused,      // no paused script: nothing happens
  TooManyItems,   // the tree would reach kNodeLimit nodes (message 1007)
  TooLarge,       // an array of more than 32767 elements (message 1036)
  ReadFailed,     // an engine read failed; nothing was added
};

class VariableTree {
 public:
  explicit VariableTree(VariableReader& reader) : reader_(reader) {}
  ~VariableTree();
  VariableTree(const VariableTree&) = delete;
  VariableTree& operator=(const VariableTree&) = delete;

  // Reads the variables of the scopes in `mask` (see the .cpp for the modes).
  // False when no script is paused or the enumeration cannot be opened.
  bool Fetch(uint16_t mask, FetchMode mode);
  // Walks every array: a changed shape collapses the node. False when a read failed.
  bool CheckArrays();
  ExpandResult Expand(VariableNode* node);
  void Collapse(VariableNode* node);
  // Toggles: collapses an expanded node, expands a collapsed expandable one.
  ExpandResult Toggle(VariableNode* node);
  // Removes the top-level nodes of a scope index with their subtrees.
  void RemoveScope(int scopeIndex);
  // Applies a new scope mask: each added code is fetched (mode AddScopes),
  // each removed one loses its nodes. Returns the new mask.
  uint16_t ChangeMask(uint16_t oldMask, uint16_t newMask);
  void Clear();

  // Formats every row again (only while the script is paused).
  void FormatRows();

  int NodeCount() const { return count_; }
  VariableNode* First() const { return first_; }
  // The rows in depth-first order.
  std::vector<VariableNode*> Rows() const;

 private:
  VariableNode* NewNode();
  void Release(VariableNode* node);  // the node and its subtree
  void ReleaseChildren(VariableNode* node);
  void InsertTopLevel(VariableNode* node);
  void AppendChild(VariableNode* parent, VariableNode* child);
  void Unlink(VariableNode* node);
  // Fills a node from its name, type and reference (arrays read their shape).
  void Shape(VariableNode* node, const std::string& name, uint32_t type, uint32_t value);
  VariableNode* FindTopLevel(const std::string& name, uint32_t type, int32_t scope) const;
  // A node's reference changed: take it and re-derive the descendants' references.
  void Rebase(VariableNode* node, uint32_t value);
  ExpandResult ExpandRecord(VariableNode* node, const PausedPosition& position);
  ExpandResult ExpandArray(VariableNode* node);

  VariableReader& reader_;
  VariableNode* first_ = nullptr;
  VariableNode* last_ = nullptr;
  int count_ = 0;
  std::vector<std::unique_ptr<VariableNode>> pool_;
  std::vector<VariableNode*> free_;
  bool haveRemembered_ = false;
  PausedPosition remembered_;
};

}  // namespace vars
}  // namespace qx
