/*
 * Tests the line store directly, with no editor model involved. The random test compares it
 * against a std::vector, and others cover the block pool's line limit and node reuse, each line's
 * mark and data bytes, GetLineText truncating to its buffer, and allocation budgets that make an
 * insert or replacement fail while leaving the store unchanged. The undo tests read the log and
 * check that outside a group it holds one change, that inside a group repeated replacements of one
 * line merge, that Undo reports the touched line range and a second Undo redoes, and that
 * recording can be switched off.
 */
#include "core/ledit/LineStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace qx {
namespace {

// Counts OnOutOfMemory calls, so a test can check that each refused operation was reported exactly
// once.
struct CountingOwner : LineStoreOwner {
  int failures = 0;
  void OnOutOfMemory() override { ++failures; }
};

std::string TextOf(LineStore& s, uint32_t line) {
  uint32_t n = 0;
  const char* t = s.LineText(line, &n);
  return t ? std::string(t, n) : std::string("<none>");
}

std::vector<std::string> All(LineStore& s) {
  std::vector<std::string> v;
  for (uint32_t i = 0; i < s.Count(); ++i) v.push_back(TextOf(s, i));
  return v;
}

// The finger must give the same answers as a plain vector under any mix of
// inserts, deletes, replacements and reads at scattered places.
TEST(LineStore, MatchesVectorUnderRandomEdits) {
  LineStore store;
  // With recording off, the 20000 edits are applied without building undo records.
  store.SetRecording(false);
  std::vector<std::string> ref;
  std::mt19937 rng(12345);
  for (int step = 0; step < 20000; ++step) {
    // op 0–3 inserts (and so does any op while the store is empty, since the others need a line),
    // 4–5 deletes, 6 replaces and 7–9 reads. The insert position may equal n, which appends, and
    // Insert returns the index the line went to.
    int op = rng() % 10;
    uint32_t n = uint32_t(ref.size());
    if (op < 4 || n == 0) {
      uint32_t at = n ? rng() % (n + 1) : 0;
      std::string t = "L" + std::to_string(step);
      ASSERT_EQ(at, store.Insert(t.data(), uint32_t(t.size()), at));
      ref.insert(ref.begin() + at, t);
    } else if (op < 6) {
      uint32_t at = rng() % n;
      ASSERT_TRUE(store.Delete(at));
      ref.erase(ref.begin() + at);
    } else if (op < 7) {
      uint32_t at = rng() % n;
      std::string t = "R" + std::to_string(step);
      ASSERT_TRUE(store.ReplaceText(at, t.data(), uint32_t(t.size())));
      ref[at] = t;
    } else {
      uint32_t at = rng() % n;
      ASSERT_EQ(ref[at], TextOf(store, at)) << "step " << step;
    }
    // The full invariant check runs only at steps 0, 997, 1994 and so on.
    if (step % 997 == 0) {
      ASSERT_TRUE(store.CheckInvariants()) << "step " << step;
    }
  }
  ASSERT_EQ(ref.size(), store.Count());
  EXPECT_EQ(ref, All(store));
  EXPECT_TRUE(store.CheckInvariants());
}

TEST(LineStore, PoolHoldsExactly65535LinesIn32Blocks) {
  CountingOwner owner;
  // The store is built with one data byte per line. Block use is checked at the edges: 2047 lines
  // fit in one block and the 2048th opens a second. When the pool is full, Insert returns kNone,
  // calls OnOutOfMemory once and changes nothing; after a Delete, the freed node lets an insert
  // succeed again.
  LineStore store(1, &owner);
  store.SetRecording(false);
  for (uint32_t i = 0; i < LineStore::kMaxLines; ++i) {
    ASSERT_EQ(i, store.Insert("x", 1, i)) << "line " << i;
    if (i == 2046) {
      EXPECT_EQ(1u, store.BlocksInUse()) << "block 0 holds 2047 nodes";
    }
    if (i == 2047) {
      EXPECT_EQ(2u, store.BlocksInUse());
    }
  }
  EXPECT_EQ(32u, store.BlocksInUse());
  EXPECT_EQ(0, owner.failures);
  EXPECT_EQ(LineStore::kNone, store.Insert("y", 1, 0));
  EXPECT_EQ(1, owner.failures);
  EXPECT_EQ(LineStore::kMaxLines, store.Count());
  EXPECT_EQ("x", TextOf(store, 0));
  // A freed node is reused.
  ASSERT_TRUE(store.Delete(100));
  EXPECT_EQ(5u, store.Insert("again", 5, 5));
  EXPECT_EQ("again", TextOf(store, 5));
  EXPECT_TRUE(store.CheckInvariants());
}

TEST(LineStore, RecordsKeepMarkAndDataAcrossReplacement) {
  LineStore store(1);
  store.Insert("abc", 3, 0);
  ASSERT_TRUE(store.SetMark(0, 4));
  uint8_t one = 1;
  ASSERT_TRUE(store.SetData(0, &one, 1));
  uint8_t two[2] = {1, 1};
  EXPECT_FALSE(store.SetData(0, two, 2)) << "more than D data bytes must fail";
  ASSERT_TRUE(store.ReplaceText(0, "hello", 5));
  uint8_t mark = 0, data = 0;
  ASSERT_TRUE(store.GetMark(0, &mark));
  ASSERT_TRUE(store.GetData(0, &data, 1));
  EXPECT_EQ(4, mark);
  EXPECT_EQ(1, data);
  EXPECT_FALSE(store.GetMark(1, &mark));
  EXPECT_FALSE(store.SetMark(1, 2));
}

// GetLineText writes at most size - 1 characters plus a terminator and returns the count written.
// A size of 6 gives "abcde" (5), a size of 1 gives "" (0), and a missing line also gives a
// terminated "". With size 0 it writes nothing at all.
TEST(LineStore, GetLineTextCutsToBufferSize) {
  LineStore store;
  store.Insert("abcdef", 6, 0);
  struct Case {
    uint32_t line, size;
    uint32_t result;
    const char* text;
  } cases[] = {
      {0, 10, 6, "abcdef"}, {0, 7, 6, "abcdef"}, {0, 6, 5, "abcde"}, {0, 1, 0, ""}, {1, 10, 0, ""}};
  for (const Case& c : cases) {
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(c.result, store.GetLineText(c.line, buf, c.size)) << c.line << "/" << c.size;
    EXPECT_STREQ(c.text, buf) << c.line << "/" << c.size;
  }
  char untouched = '#';
  EXPECT_EQ(0u, store.GetLineText(0, &untouched, 0));
  EXPECT_EQ('#', untouched);
}

TEST(LineStore, AllocationFailureLeavesStoreUnchanged) {
  // Insert needs a record and an undo record (the node comes from the free
  // list); Replace needs a record and an undo record.
  struct Case {
    long budget;
    bool inserted, replaced;
  } cases[] = {{0, false, false}, {1, false, false}, {2, true, false}, {4, true, true}};
  for (const Case& c : cases) {
    CountingOwner owner;
    LineStore store(1, &owner);
    store.Insert("a", 1, 0);
    store.Insert("b", 1, 1);
    store.BeginGroup();
    store.SetAllocationBudget(c.budget);
    EXPECT_EQ(c.inserted, store.Insert("new", 3, 1) != LineStore::kNone) << c.budget;
    EXPECT_EQ(c.replaced, store.ReplaceText(0, "zz", 2)) << c.budget;
    store.SetAllocationBudget(-1);
    EXPECT_TRUE(store.CheckInvariants());
    std::vector<std::string> expect = {c.replaced ? "zz" : "a"};
    if (c.inserted) expect.push_back("new");
    expect.push_back("b");
    EXPECT_EQ(expect, All(store)) << "budget " << c.budget;
    // The owner must be told once for each refused operation and never for a successful one.
    EXPECT_EQ(int(!c.inserted) + int(!c.replaced), owner.failures) << "budget " << c.budget;
  }
}

TEST(LineStoreUndo, LogOutsideGroupHoldsOnlyTheLastChange) {
  LineStore store;
  store.Insert("a", 1, 0);
  store.Insert("b", 1, 1);
  ASSERT_TRUE(store.ReplaceText(0, "A", 1));
  const UndoRecord* r = store.UndoLog();
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(kUndoReplaced, r->kind);
  EXPECT_EQ(0u, r->line);
  EXPECT_EQ(nullptr, r->next);
}

TEST(LineStoreUndo, GroupCoalescesRepeatedReplacementOfOneLine) {
  LineStore store;
  store.Insert("orig", 4, 0);
  store.BeginGroup();
  store.ReplaceText(0, "one", 3);
  store.ReplaceText(0, "two", 3);
  store.Insert("x", 1, 1);
  store.ReplaceText(0, "three", 5);
  store.EndGroup();
  int n = 0;
  for (const UndoRecord* r = store.UndoLog(); r; r = r->next) ++n;
  EXPECT_EQ(3, n) << "replace, insert, replace: the second replacement is coalesced";
  auto r = store.Undo(nullptr);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(std::vector<std::string>{"orig"}, All(store));
  EXPECT_EQ(0u, r.lowest);
  EXPECT_EQ(1u, r.highest);
  store.Undo(nullptr);
  EXPECT_EQ((std::vector<std::string>{"three", "x"}), All(store)) << "undo again redoes";
  store.Undo(nullptr);
  EXPECT_EQ(std::vector<std::string>{"orig"}, All(store));
}

TEST(LineStoreUndo, ReinsertedLinesComeBackWithoutMarkOrData) {
  LineStore store;
  store.Insert("keep", 4, 0);
  store.Insert("bp", 2, 1);
  store.SetMark(1, 4);
  uint8_t one = 1;
  store.SetData(1, &one, 1);
  store.SetMark(0, 2);
  store.BeginGroup();
  store.Delete(1);
  store.ReplaceText(0, "changed", 7);
  store.EndGroup();
  store.Undo(nullptr);
  ASSERT_EQ((std::vector<std::string>{"keep", "bp"}), All(store));
  uint8_t mark = 9, data = 9;
  store.GetMark(1, &mark);
  store.GetData(1, &data, 1);
  EXPECT_EQ(0, mark);
  EXPECT_EQ(0, data);
  store.GetMark(0, &mark);
  EXPECT_EQ(2, mark) << "a replaced line keeps its current mark";
}

// With recording off, Insert leaves nothing to undo and Undo reports not done. Once recording is
// back on, a Delete can be undone until BeginGroup opens a new group.
TEST(LineStoreUndo, EmptyLogAndRecordingOff) {
  LineStore store;
  store.SetRecording(false);
  store.Insert("a", 1, 0);
  EXPECT_FALSE(store.CanUndo());
  EXPECT_FALSE(store.Undo(nullptr).done);
  store.SetRecording(true);
  store.Delete(0);
  EXPECT_TRUE(store.CanUndo());
  store.BeginGroup();
  EXPECT_FALSE(store.CanUndo()) << "opening a group releases the previous step";
}

}  // namespace
}  // namespace qx
