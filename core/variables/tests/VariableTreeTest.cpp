// The variables tree against a fake engine: fetching by scope and mode,
// refreshes across pauses, expanding records and arrays, the node limit, and
// the text of every kind of row.
#include "core/variables/VariableTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace qx {
namespace vars {
namespace {

// An engine with a paused script: value memory as blocks at 32-bit
// addresses, variables by scope code, arrays and record types.
class FakeEngine : public VariableReader {
 public:
  // The elements are engine references in element-number order, so ArrayElement can turn an index
  // vector into a position in this list.
  struct Array {
    std::vector<ArrayBoundData> bounds;
    std::vector<uint32_t> elements;  // element k, first dimension fastest
  };

  // Clearing this makes GetPausedPosition fail, which the tree treats as having no paused script.
  bool paused = true;
  // Module 1 with zero marks; tests change markB to stand for another procedure and moduleId for
  // another module.
  PausedPosition position{1, 0, 0};
  // BeginVariables lists the entries whose scope code shares a bit with the mask, in this order.
  std::vector<VariableRecordData> variables;  // in the engine's order
  std::map<uint32_t, Array> arrays;
  // In these tests a record type of 0x32000 looks up entry 3 and 0x12000 looks up entry 1.
  std::map<uint32_t, std::vector<MemberData>> records;  // by type id
  // Kinds are logged before the lookup, so a test can check 8 for a global record and 4 for a
  // local one.
  std::vector<int32_t> recordKinds;                     // kinds asked for
  // Each mask passed to BeginVariables, so a test can see which scopes a fetch actually read.
  std::vector<uint16_t> masksAsked;
  std::vector<std::vector<uint16_t>> elementsAsked;
  // Makes ArrayInfo fail for every array, so CheckArrays can be driven to its failure path.
  bool failArrayInfo = false;

  // Each block starts at the next multiple of 0x100 strictly above its end: size 5 advances next_
  // by 0x100, size 0x100 by 0x200, so blocks never adjoin and a read that runs past a block's end
  // fails.
  uint32_t Put(const void* bytes, size_t size) {
    const uint32_t address = next_;
    memory_[address] = std::vector<uint8_t>(static_cast<const uint8_t*>(bytes),
                                            static_cast<const uint8_t*>(bytes) + size);
    next_ += static_cast<uint32_t>(size + 0x100) & ~0xFFu;
    return address;
  }
  template <class T>
  uint32_t PutValue(T value) {
    return Put(&value, sizeof value);
  }
  // Builds an 8-byte string descriptor with the 16-bit length at offset 2 and the characters'
  // address at offset 4, and returns the descriptor's address as the variable's reference.
  uint32_t PutString(const std::string& text) {
    const uint32_t chars = Put(text.data(), text.size());
    uint8_t descriptor[8] = {};
    const uint16_t length = static_cast<uint16_t>(text.size());
    memcpy(descriptor + 2, &length, 2);
    memcpy(descriptor + 4, &chars, 4);
    return Put(descriptor, sizeof descriptor);
  }
  // A 16-byte variant: the 16-bit subtype at offset 0 and up to 8 value bytes at offset 8.
  uint32_t PutVariant(uint16_t subtype, const void* value = nullptr, size_t size = 0) {
    uint8_t variant[16] = {};
    memcpy(variant, &subtype, 2);
    if (value != nullptr) memcpy(variant + 8, value, size);
    return Put(variant, sizeof variant);
  }
  // Subtype 8 holds only the characters' address, so the length is registered separately for
  // StringLength to find.
  uint32_t PutVariantString(const std::string& text) {
    const uint32_t chars = Put(text.data(), text.size());
    lengths_[chars] = text.size();
    return PutVariant(8, &chars, 4);
  }
  // A placeholder cell gives each array its own address; array calls look the array up by that
  // address.
  uint32_t PutArray(std::vector<ArrayBoundData> bounds, std::vector<uint32_t> elements) {
    const uint32_t cell = PutValue<uint32_t>(0xA11A);
    arrays[cell] = Array{std::move(bounds), std::move(elements)};
    return cell;
  }
  // Every variable gets tag 7, so tests can check that the tag reaches the nodes.
  void Add(const std::string& name, uint32_t type, uint16_t scope, uint32_t value) {
    variables.push_back(VariableRecordData{name, type, scope, 7, value});
  }

  bool GetPausedPosition(PausedPosition* p) override {
    if (!paused) return false;
    *p = position;
    return true;
  }
  // Fails for any module other than the paused one. The matching variables are copied into listed_
  // when the enumeration opens, so later edits to `variables` do not change it.
  bool BeginVariables(uint32_t moduleId, uint16_t mask) override {
    if (moduleId != position.moduleId) return false;
    masksAsked.push_back(mask);
    listed_.clear();
    for (const VariableRecordData& v : variables) {
      if (v.scopeCode & mask) listed_.push_back(v);
    }
    cursor_ = 0;
    return true;
  }
  bool NextVariable(VariableRecordData* record) override {
    if (cursor_ >= listed_.size()) return false;
    *record = listed_[cursor_++];
    return true;
  }
  void EndVariables() override {}
  bool ArrayInfo(uint32_t array, uint16_t* dimensions, uint16_t* count) override {
    auto it = arrays.find(array);
    if (failArrayInfo || it == arrays.end()) return false;
    *dimensions = static_cast<uint16_t>(it->second.bounds.size());
    *count = static_cast<uint16_t>(it->second.elements.size());
    return true;
  }
  bool ArrayBounds(uint32_t array, uint16_t dimensions,
                   std::vector<ArrayBoundData>* bounds) override {
    auto it = arrays.find(array);
    if (it == arrays.end() || dimensions != it->second.bounds.size()) return false;
    *bounds = it->second.bounds;
    return true;
  }
  // Mixed-radix position with the first dimension fastest: for bounds {1,2},{1,3} and indexes
  // {2,1}, k = (2-1)*1 + (1-1)*2 = 1. The int16_t cast lets negative lower bounds subtract
  // correctly.
  bool ArrayElement(uint32_t array, const std::vector<uint16_t>& indexes,
                    uint32_t* element) override {
    auto it = arrays.find(array);
    if (it == arrays.end()) return false;
    elementsAsked.push_back(indexes);
    size_t k = 0, stride = 1;
    for (size_t d = 0; d < indexes.size(); ++d) {
      const ArrayBoundData& b = it->second.bounds[d];
      k += (static_cast<int16_t>(indexes[d]) - b.lower) * stride;
      stride *= static_cast<size_t>(b.upper - b.lower + 1);
    }
    // An index vector past the stored elements fails, as an unreadable element would.
    if (k >= it->second.elements.size()) return false;
    *element = it->second.elements[k];
    return true;
  }
  bool RecordMemberCount(uint32_t, int32_t kind, uint32_t typeId, uint16_t* count) override {
    recordKinds.push_back(kind);
    auto it = records.find(typeId);
    if (it == records.end()) return false;
    *count = static_cast<uint16_t>(it->second.size());
    return true;
  }
  // Fails when the caller asks for fewer members than the type has.
  bool RecordMembers(uint32_t, int32_t, uint32_t typeId, uint16_t count,
                     std::vector<MemberData>* members) override {
    auto it = records.find(typeId);
    if (it == records.end() || count < it->second.size()) return false;
    *members = it->second;
    return true;
  }
  // Succeeds only when one block wholly contains the range; any address no Put returned, such as
  // the "lost" case below, fails.
  bool ReadBytes(uint32_t ref, uint32_t offset, void* out, size_t size) override {
    for (const auto& [base, bytes] : memory_) {
      if (ref + offset >= base && ref + offset + size <= base + bytes.size()) {
        memcpy(out, bytes.data() + (ref + offset - base), size);
        return true;
      }
    }
    return false;
  }
  bool ReadText(uint32_t text, size_t length, std::string* out) override {
    // Logs every requested length so a test can confirm that a long string is not read in full.
    textReads.push_back(length);
    std::vector<char> chars(length);
    if (!ReadBytes(text, 0, chars.data(), length)) return false;
    out->assign(chars.data(), length);
    return true;
  }
  // Only variant texts stored by PutVariantString have a known length.
  bool StringLength(uint32_t text, size_t* length) override {
    auto it = lengths_.find(text);
    if (it == lengths_.end()) return false;
    *length = it->second;
    return true;
  }
  // A marker text naming the subtype, so a test can tell when the tree falls back to the engine's
  // text.
  bool VariantText(uint32_t variant, std::string* out) override {
    uint16_t subtype = 0;
    if (!ReadBytes(variant, 0, &subtype, 2)) return false;
    *out = "text of subtype " + std::to_string(subtype);
    return true;
  }
  // "cy" followed by the raw value shows that the tree passes the 8 bytes on unscaled.
  bool CurrencyText(int64_t value, std::string* out) override {
    *out = "cy" + std::to_string(value);
    return true;
  }

  std::vector<size_t> textReads;

 private:
  std::map<uint32_t, std::vector<uint8_t>> memory_;
  std::map<uint32_t, size_t> lengths_;
  std::vector<VariableRecordData> listed_;
  size_t cursor_ = 0;
  uint32_t next_ = 0x10000;
};

// Formats the rows first, because a node's text changes only in FormatRows, then collects the
// texts in depth-first order.
std::vector<std::string> Texts(VariableTree& tree) {
  tree.FormatRows();
  std::vector<std::string> out;
  for (VariableNode* n : tree.Rows()) out.push_back(n->text);
  return out;
}

// The first row in depth-first order with that name, or nullptr when there is none.
VariableNode* Row(VariableTree& tree, const std::string& name) {
  for (VariableNode* n : tree.Rows())
    if (n->name == name) return n;
  return nullptr;
}

using Strings = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Row texts
// ---------------------------------------------------------------------------

TEST(FormatVariableLine, EveryKindOfValue) {
  FakeEngine engine;
  // 6000 characters is over the 5000 shown, so the expected text is cut to 5000 and ends in "..."
  // with no closing quote.
  const std::string longText(6000, 'x');
  // Type 0x50006 has code 6, a fixed string, in its low 15 bits; the bytes are shown as stored,
  // trailing spaces included.
  uint8_t fixed[5] = {'a', 'b', ' ', ' ', ' '};
  // Subtype 3 has no text of its own in the formatter, so the row is expected to use VariantText.
  const int32_t three = 3;
  struct Case {
    std::string name;
    uint32_t type;
    uint32_t value;
    std::string expected;
  } cases[] = {
      {"i", 0x80, engine.PutValue<int16_t>(-12), "i = -12"},
      {"n", 0x81, engine.PutValue<int32_t>(0), "n = 0"},
      {"f", 0x82, engine.PutValue<float>(0.1f), "f = .1"},
      {"big", 0x82, engine.PutValue<float>(1e20f), "big = 1E+20"},
      {"d", 0x83, engine.PutValue<double>(1e20), "d = 1D+20"},
      {"c", 0x84, engine.PutValue<int64_t>(125000), "c = cy125000"},
      {"s", 4, engine.PutString("hello"), "s = \"hello\""},
      {"e", 4, engine.PutString(""), "e = \"\""},
      {"long", 4, engine.PutString(longText), "long = \"" + std::string(5000, 'x') + "..."},
      {"fx", 0x50006, engine.Put(fixed, 5), "fx = \"ab   \""},
      {"v0", 7, engine.PutVariant(0), "v0 = <Empty>"},
      {"v1", 7, engine.PutVariant(1), "v1 = <Null>"},
      {"vs", 7, engine.PutVariantString("hi"), "vs = \"hi\""},
      {"vo", 7, engine.PutVariant(9), "vo = <Object>"},
      {"verr", 7, engine.PutVariant(10), "verr = Error!"},
      {"opt", 0x8007, engine.PutVariant(10), "opt = Argument not provided."},
      {"v3", 7, engine.PutVariant(3, &three, 4), "v3 = text of subtype 3"},
      {"adt", 0x2004, 0, "adt = ADT - Not supported."},
      {"obj", 0x2008, 0, "obj = <Object>"},
      {"odd", 0x1234, 0, "odd = Unknown type."},
      {"lost", 0x81, 0xDEAD0000, "lost = "},  // unreadable: no value
  };
  // Each case formats a free-standing node. The name length counts " = " as three characters, and
  // the value length is the remainder, which is zero for the unreadable "lost" row. The "opt" case
  // shows that the optional-argument bit turns variant subtype 10 into "Argument not provided."
  // instead of "Error!".
  for (const Case& c : cases) {
    VariableNode node;
    node.name = c.name;
    node.type = c.type;
    node.value = c.value;
    FormattedLine line = FormatVariableLine(node, engine);
    EXPECT_EQ(line.text, c.expected) << c.name;
    EXPECT_EQ(line.nameLength, c.name.size() + 3) << c.name;
    EXPECT_EQ(line.valueLength, line.text.size() - line.nameLength) << c.name;
    EXPECT_EQ(line.expandState, 0);
  }
  // The long string was read only as far as it is shown.
  EXPECT_EQ(engine.textReads.end(), std::find(engine.textReads.begin(), engine.textReads.end(),
                                              static_cast<size_t>(6000)));
}

// Expandable rows carry only a marker and no value: 0x4081 has an array bit and 0x32000 has record
// code 0x2000. The expand state is 1 when collapsed and 2 when expanded.
TEST(FormatVariableLine, ExpandableRowsHaveNoValue) {
  FakeEngine engine;
  VariableNode array;
  array.name = "a";
  array.type = 0x4081;
  array.flags = kNodeExpandable;
  VariableNode record;
  record.name = "r";
  record.type = 0x32000;
  record.flags = kNodeExpandable | kNodeExpanded;
  FormattedLine a = FormatVariableLine(array, engine);
  FormattedLine r = FormatVariableLine(record, engine);
  EXPECT_EQ(a.text, "a() {...}");
  EXPECT_EQ(a.expandState, 1);
  EXPECT_EQ(a.valueLength, 0u);
  EXPECT_EQ(r.text, "r {...}");
  EXPECT_EQ(r.expandState, 2);
}

// ElementIndexes works as a mixed-radix counter: k = 5 with bounds {-2,0},{0,1} gives 5 % 3 = 2,
// so -2 + 2 = 0, then 5 / 3 = 1, so 0 + 1 = 1, hence {0, 1}.
TEST(ArrayElements, NamesAndMixedRadixOrder) {
  EXPECT_EQ(ElementName({2, 5}), "(2 ,5)");
  EXPECT_EQ(ElementName({0}), "(0)");
  EXPECT_EQ(ElementName({-1, 3}), "(-1 ,3)");
  std::vector<ArrayBoundData> bounds = {{1, 2}, {1, 3}};
  Strings names;
  for (uint32_t k = 0; k < 6; ++k) names.push_back(ElementName(ElementIndexes(k, bounds)));
  EXPECT_EQ(names, (Strings{"(1 ,1)", "(2 ,1)", "(1 ,2)", "(2 ,2)", "(1 ,3)", "(2 ,3)"}));
  EXPECT_EQ(ElementIndexes(5, {{-2, 0}, {0, 1}}), (std::vector<int>{0, 1}));
}

// ---------------------------------------------------------------------------
// Fetching
// ---------------------------------------------------------------------------

// A paused procedure with one variable of each scope, listed by the engine
// out of display order.
void AddOneOfEachScope(FakeEngine& engine) {
  // Codes 0x10, 0x01, 0x04 and 0x08 are the argument, local, module and global scopes (indexes 0
  // to 3), which together make kAllScopes 0x1D; 0x20 has no scope index.
  engine.Add("g", 0x81, 0x08, engine.PutValue<int32_t>(1));
  engine.Add("m", 0x81, 0x04, engine.PutValue<int32_t>(2));
  engine.Add("l1", 0x81, 0x01, engine.PutValue<int32_t>(3));
  engine.Add("a", 0x80, 0x10, engine.PutValue<int16_t>(4));
  engine.Add("l2", 0x81, 0x01, engine.PutValue<int32_t>(5));
  engine.Add("x", 0x81, 0x20, engine.PutValue<int32_t>(6));  // unknown scope: not shown
}

// Mask 0x3D also asks for 0x20, but its variable x has no scope index and is dropped; the rest are
// ordered by scope index and then by engine order.
TEST(Fetch, TopLevelRowsInScopeOrderThenEngineOrder) {
  FakeEngine engine;
  AddOneOfEachScope(engine);
  VariableTree tree(engine);
  ASSERT_TRUE(tree.Fetch(0x3D, FetchMode::Rebuild));
  EXPECT_EQ(Texts(tree), (Strings{"a = 4", "l1 = 3", "l2 = 5", "m = 2", "g = 1"}));
  std::vector<int> scopes;
  for (VariableNode* n : tree.Rows()) scopes.push_back(n->scope);
  EXPECT_EQ(scopes, (std::vector<int>{0, 1, 1, 2, 3}));
  EXPECT_EQ(tree.NodeCount(), 5);
  EXPECT_EQ(tree.First()->tag, 7);
}

TEST(Fetch, NothingWithoutAPausedScript) {
  FakeEngine engine;
  AddOneOfEachScope(engine);
  engine.paused = false;
  VariableTree tree(engine);
  EXPECT_FALSE(tree.Fetch(kAllScopes, FetchMode::Rebuild));
  EXPECT_EQ(tree.NodeCount(), 0);
  // The paused check comes first, so no enumeration is ever opened.
  EXPECT_TRUE(engine.masksAsked.empty());
}

TEST(Fetch, RefreshKeepsGlobalsAndRebuildsByPosition) {
  FakeEngine engine;
  AddOneOfEachScope(engine);
  VariableTree tree(engine);
  ASSERT_TRUE(tree.Fetch(kAllScopes, FetchMode::Refresh));
  VariableNode* g = Row(tree, "g");
  VariableNode* m = Row(tree, "m");
  VariableNode* l1 = Row(tree, "l1");

  // The same procedure: every node stays, no duplicates, and new references
  // are taken over (the engine hands out fresh ones at every pause).
  engine.variables[2].value = engine.PutValue<int32_t>(33);
  // Entry 2 is l1; its fresh reference holds 33, and the node from the first fetch shows the new
  // value.
  ASSERT_TRUE(tree.Fetch(kAllScopes, FetchMode::Refresh));
  EXPECT_EQ(Row(tree, "l1"), l1);
  EXPECT_EQ(Texts(tree), (Strings{"a = 4", "l1 = 33", "l2 = 5", "m = 2", "g = 1"}));

  // Another procedure in the same module: arguments and locals are new.
  engine.position.markB = 9;
  // This removes l1, a and l2, leaving g, m and x before k is added; with markB changed, the
  // argument and local rows are rebuilt while the m and g nodes survive.
  engine.variables.erase(engine.variables.begin() + 2, engine.variables.begin() + 5);
  engine.Add("k", 0x81, 0x01, engine.PutValue<int32_t>(8));
  ASSERT_TRUE(tree.Fetch(kAllScopes, FetchMode::Refresh));
  EXPECT_EQ(Texts(tree), (Strings{"k = 8", "m = 2", "g = 1"}));
  EXPECT_EQ(Row(tree, "m"), m);
  EXPECT_EQ(Row(tree, "g"), g);

  // Another module: the module group is read again, the globals stay.
  engine.position.moduleId = 2;
  // In module 2 the module-scope row is read again; the count of 3 (k, m, g) shows nothing was
  // duplicated.
  ASSERT_TRUE(tree.Fetch(kAllScopes, FetchMode::Refresh));
  EXPECT_NE(Row(tree, "m"), nullptr);
  EXPECT_EQ(Row(tree, "g"), g);
  EXPECT_EQ(tree.NodeCount(), 3);

  // A full rebuild likewise keeps the globals.
  ASSERT_TRUE(tree.Fetch(kAllScopes, FetchMode::Rebuild));
  // Rebuild also keeps the existing global node rather than creating a new one.
  EXPECT_EQ(Row(tree, "g"), g);
  EXPECT_EQ(Texts(tree), (Strings{"k = 8", "m = 2", "g = 1"}));
}

TEST(Fetch, SameProcedureKeepsExpansionAndRebasesChildren) {
  FakeEngine engine;
  engine.records[3] = {{"x", 0x81, 0}, {"y", 0x80, 4}};
  int32_t first[2] = {10, 20};
  // A local record of type id 3 whose members x and y lie at offsets 0 and 4 of the 8-byte block.
  engine.Add("r", 0x32000, 0x01, engine.Put(first, 8));
  VariableTree tree(engine);
  ASSERT_TRUE(tree.Fetch(kAllScopes, FetchMode::Refresh));
  ASSERT_EQ(tree.Expand(tree.First()), ExpandResult::Expanded);
  EXPECT_EQ(Texts(tree), (Strings{"r {...}", "x = 10", "y = 20"}));

  int32_t second[2] = {11, 21};
  engine.variables[0].value = engine.Put(second, 8);
  // The record stays expanded, and its members are read at their offsets in the new block, so they
  // show 11 and 21.
  ASSERT_TRUE(tree.Fetch(kAllScopes, FetchMode::Refresh));
  EXPECT_EQ(Texts(tree), (Strings{"r {...}", "x = 11", "y = 21"}));
}

TEST(Fetch, AddScopesReadsOnlyThatScopeAndChangeMaskRemoves) {
  FakeEngine engine;
  AddOneOfEachScope(engine);
  VariableTree tree(engine);
  ASSERT_TRUE(tree.Fetch(kAllScopes, FetchMode::Rebuild));
  // Removing 0x08 drops the global row and returns 0x1D & ~0x08 = 0x15.
  EXPECT_EQ(tree.ChangeMask(kAllScopes, kAllScopes & ~0x08), 0x15);
  EXPECT_EQ(Texts(tree), (Strings{"a = 4", "l1 = 3", "l2 = 5", "m = 2"}));
  EXPECT_EQ(tree.ChangeMask(0x15, kAllScopes), kAllScopes);
  // Adding the global scope back opens an enumeration for 0x08 only, not for the whole mask.
  EXPECT_EQ(engine.masksAsked.back(), 0x08);
  EXPECT_EQ(Texts(tree), (Strings{"a = 4", "l1 = 3", "l2 = 5", "m = 2", "g = 1"}));
  tree.ChangeMask(kAllScopes, 0x08);
  EXPECT_EQ(Texts(tree), (Strings{"g = 1"}));
}

TEST(Fetch, AnUndimensionedArrayDoesNotEndTheFetch) {
  FakeEngine engine;
  // Array type with reference 0: the fake has no array there, so its shape cannot be read, yet the
  // row is still listed as expandable and the fetch goes on.
  engine.Add("dyn", 0x4007, 0x01, 0);
  engine.Add("after", 0x81, 0x01, engine.PutValue<int32_t>(1));
  VariableTree tree(engine);
  ASSERT_TRUE(tree.Fetch(kAllScopes, FetchMode::Rebuild));
  EXPECT_EQ(Texts(tree), (Strings{"dyn() {...}", "after = 1"}));
  // The failed expansion leaves the count at the two top-level rows.
  EXPECT_EQ(tree.Expand(tree.First()), ExpandResult::ReadFailed);
  EXPECT_EQ(tree.NodeCount(), 2);
}

// ---------------------------------------------------------------------------
// Expanding and collapsing
// ---------------------------------------------------------------------------

TEST(Expand, ArrayElementsInOrderWithTheirValues) {
  FakeEngine engine;
  std::vector<uint32_t> elements;
  // Six 16-bit values 10 to 60, one block each, listed as element numbers 0 to 5.
  for (int16_t v = 1; v <= 6; ++v) elements.push_back(engine.PutValue<int16_t>(v * 10));
  engine.Add("a", 0x4080, 0x01, engine.PutArray({{1, 2}, {1, 3}}, elements));
  VariableTree tree(engine);
  ASSERT_TRUE(tree.Fetch(kAllScopes, FetchMode::Rebuild));
  VariableNode* a = tree.First();
  EXPECT_EQ(a->dimensions, 2);
  EXPECT_EQ(a->elementCount, 6);
  ASSERT_EQ(tree.Expand(a), ExpandResult::Expanded);
  EXPECT_EQ(Texts(tree), (Strings{"a() {...}", "(1 ,1) = 10", "(2 ,1) = 20", "(1 ,2) = 30",
                                  "(2 ,2) = 40", "(1 ,3) = 50", "(2 ,3) = 60"}));
  // The second element requested is (2, 1), which confirms that the first dimension varies
  // fastest.
  EXPECT_EQ(engine.elementsAsked[1], (std::vector<uint16_t>{2, 1}));
  VariableNode* element = a->firstChild;
  EXPECT_EQ(element->type, 0x80u);
  // Elements carry only the element flag, lose the array bits from their type and copy the
  // parent's dimension count.
  EXPECT_EQ(element->flags, kNodeArrayElement);
  EXPECT_EQ(element->level, 1);
  EXPECT_EQ(element->dimensions, 2);
  EXPECT_EQ(tree.NodeCount(), 7);
  // Collapsing releases the six element nodes and leaves only the array row.
  EXPECT_EQ(tree.Toggle(a), ExpandResult::Collapsed);
  EXPECT_EQ(tree.NodeCount(), 1);
  EXPECT_EQ(Texts(tree), (Strings{"a() {...}"}));
}

TEST(Expand, RecordMembersAtTheirOffsetsAndNestedArrays) {
  FakeEngine engine;
  const uint32_t inner = engine.PutArray({{0, 1}}, {engine.PutValue<int16_t>(5),
                                                    engine.PutValue<int16_t>(6)});
  // A 12-byte record image: a double at offset 0 and the inner array's cell at offset 8.
  uint8_t image[12] = {};
  const double d = 2.5;
  memcpy(image, &d, 8);
  memcpy(image + 8, &inner, 4);  // the array cell lies inside the record
  engine.records[3] = {{"d", 0x83, 0}, {"list", 0x4080, 8}};
  const uint32_t global = engine.Put(image, sizeof image);
  const uint32_t local = engine.Put(image, sizeof image);
  // As in the engine, a member array is named by the cell at its offset.
  engine.arrays[global + 8] = engine.arrays[local + 8] = engine.arrays[inner];
  engine.Add("r", 0x32000, 0x08, global);
  engine.Add("q", 0x32000, 0x01, local);
  VariableTree tree(engine);
  ASSERT_TRUE(tree.Fetch(kAllScopes, FetchMode::Rebuild));
  VariableNode* q = tree.First();
  VariableNode* r = q->next;
  // r is expanded before q, so the logged kinds run global first and then local.
  ASSERT_EQ(tree.Expand(r), ExpandResult::Expanded);
  ASSERT_EQ(tree.Expand(q), ExpandResult::Expanded);
  EXPECT_EQ(engine.recordKinds, (std::vector<int32_t>{8, 4}));  // global, then local
  // A member's reference is the record's reference plus its member offset: 0 for d and 8 for list.
  EXPECT_EQ(r->firstChild->value, global);
  EXPECT_EQ(r->lastChild->value, global + 8);
  // Members take their parent's scope index and tag.
  EXPECT_EQ(r->lastChild->scope, 3);
  EXPECT_EQ(r->lastChild->tag, 7);
  ASSERT_EQ(tree.Expand(r->lastChild), ExpandResult::Expanded);
  EXPECT_EQ(Texts(tree), (Strings{"q {...}", "d = 2.5", "list() {...}", "r {...}", "d = 2.5",
                                  "list() {...}", "(0) = 5", "(1) = 6"}));
  std::vector<int> levels;
  for (VariableNode* n : tree.Rows()) levels.push_back(n->level);
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 1, 0, 1, 1, 2, 2}));
  // Collapsing r releases its two members and list's two elements, so the count drops from 8 to 4.
  tree.Collapse(r);  // releases the grandchildren too
  EXPECT_EQ(tree.NodeCount(), 4);
  EXPECT_EQ(tree.Rows().size(), 4u);
}

TEST(Expand, NodeLimitAndLargeArraysAreRefusedWithNothingAdded) {
  FakeEngine engine;
  // 32767 elements that all refer to one stored value, the largest array that may be expanded.
  std::vector<uint32_t> many(32767, engine.PutValue<int16_t>(1));
  engine.Add("big", 0x4080, 0x01, engine.PutArray({{1, 32767}}, many));
  std::vector<uint32_t> tooMany(32768, many[0]);
  // 32768 elements exceed kMaxArrayElements, so this expansion is refused as too large before the
  // node limit is weighed.
  engine.Add("huge", 0x4080, 0x01, engine.PutArray({{0, 32767}}, tooMany));
  engine.Add("small", 0x4080, 0x01, engine.PutArray({{1, 2}}, {many[0], many[0]}));
  engine.records[1] = {{"a", 0x80, 0}};
  engine.Add("r", 0x12000, 0x01, engine.PutValue<int16_t>(3));
  VariableTree tree(engine);
  ASSERT_TRUE(tree.Fetch(kAllScopes, FetchMode::Rebuild));
  ASSERT_EQ(tree.NodeCount(), 4);
  EXPECT_EQ(tree.Expand(Row(tree, "huge")), ExpandResult::TooLarge);
  // 4 + 32767 reaches the limit.
  EXPECT_EQ(tree.Expand(Row(tree, "big")), ExpandResult::TooManyItems);
  // Neither refusal added any nodes.
  EXPECT_EQ(tree.NodeCount(), 4);
  ASSERT_EQ(tree.Expand(Row(tree, "small")), ExpandResult::Expanded);
  // All four rows are locals (scope index 1), so the tree becomes empty and only "big" is fetched
  // again.
  tree.RemoveScope(1);
  engine.variables.erase(engine.variables.begin() + 1, engine.variables.end());
  ASSERT_TRUE(tree.Fetch(kAllScopes, FetchMode::Rebuild));
  ASSERT_EQ(tree.NodeCount(), 1);
  // 1 + 32767 = 32768: still refused; one fewer node would fit.
  EXPECT_EQ(tree.Expand(tree.First()), ExpandResult::TooManyItems);
  // A null node is reported as not expandable.
  EXPECT_EQ(tree.Expand(nullptr), ExpandResult::NotExpandable);
  engine.paused = false;
  // With no paused script, NotPaused is returned even though the node limit would also refuse this
  // expansion.
  EXPECT_EQ(tree.Expand(tree.First()), ExpandResult::NotPaused);
}

TEST(Expand, ArrayCheckCollapsesAnArrayWhoseShapeChanged) {
  FakeEngine engine;
  const uint32_t one = engine.PutValue<int16_t>(1);
  const uint32_t cell = engine.PutArray({{1, 2}}, {one, one});
  engine.Add("a", 0x4080, 0x01, cell);
  VariableTree tree(engine);
  ASSERT_TRUE(tree.Fetch(kAllScopes, FetchMode::Rebuild));
  ASSERT_EQ(tree.Expand(tree.First()), ExpandResult::Expanded);
  EXPECT_TRUE(tree.CheckArrays());
  EXPECT_EQ(tree.NodeCount(), 3);
  // Replacing the array at the same cell stands for a ReDim: the element count goes from 2 to 3,
  // so CheckArrays collapses the node, drops its two elements and takes the new count.
  engine.arrays[cell] = FakeEngine::Array{{{1, 3}}, {one, one, one}};  // ReDim
  EXPECT_TRUE(tree.CheckArrays());
  EXPECT_FALSE(tree.First()->Expanded());
  EXPECT_EQ(tree.First()->elementCount, 3);
  EXPECT_EQ(tree.NodeCount(), 1);
  // With ArrayInfo failing, CheckArrays reports the failed read by returning false.
  engine.failArrayInfo = true;
  EXPECT_FALSE(tree.CheckArrays());
}

}  // namespace
}  // namespace vars
}  // namespace qx
