#pragma once
// The line store of the source editor control: a chain of lines held in a pool
// of 16-bit node handles, split at a movable finger so that access near the
// previous access is cheap, plus the one-step undo log.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace qx {

// One line: u32 length, u8 mark, D data bytes, the text and a terminating zero,
// allocated from the heap as one block of D + length + 6 bytes.
struct LineRecord;

uint32_t RecordLength(const LineRecord* r);
uint8_t RecordMark(const LineRecord* r);

// Kinds of logged change.
enum UndoKind : uint8_t { kUndoInserted = 0, kUndoDeleted = 1, kUndoReplaced = 2 };

struct UndoRecord {
  UndoRecord* next;  // older record, null at the end
  UndoKind kind;
  uint32_t line;            // line index at the time of the change
  LineRecord* savedRecord;  // kinds 1 and 2: the removed record (owned); null for kind 0
};

// Told about allocation failures so the control can report them once per operation.
class LineStoreOwner {
 public:
  virtual ~LineStoreOwner() = default;
  virtual void OnOutOfMemory() = 0;
};

class LineStore {
 public:
  static constexpr uint32_t kNodesPerBlock = 2048;
  static constexpr uint32_t kMaxBlocks = 32;
  // Handle 0 means none, so the pool holds one node fewer than its slots.
  static constexpr uint32_t kMaxLines = kNodesPerBlock * kMaxBlocks - 1;  // 65 535
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  explicit LineStore(uint16_t dataSize = 1, LineStoreOwner* owner = nullptr);
  ~LineStore();
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;

  uint16_t DataSize() const { return dataSize_; }
  uint32_t Count() const { return count_; }

  // Inserts a new line (mark 0, zero data) in front of line `at`, or at the end
  // when at >= Count(). Returns the new line's index, or kNone on failure (the
  // store is then unchanged and the owner was told).
  uint32_t Insert(const char* text, uint32_t length, uint32_t at);
  // Deletes line `at`. False when the line does not exist or logging failed.
  bool Delete(uint32_t at);
  // Replaces the text of line `at`, keeping its mark and data bytes.
  bool ReplaceText(uint32_t at, const char* text, uint32_t length);

  // Copies min(size - 1, length) characters and a zero; returns the number copied
  // (0 when the line does not exist or size is 0).
  uint32_t GetLineText(uint32_t line, char* buffer, uint32_t size);
  // Direct view of a line's text (valid until the next change); null if absent.
  const char* LineText(uint32_t line, uint32_t* length);
  uint32_t LineLength(uint32_t line);
  bool GetMark(uint32_t line, uint8_t* mark);
  bool SetMark(uint32_t line, uint8_t mark);
  // Reads or writes `size` data bytes starting at 0; size > D fails.
  bool GetData(uint32_t line, uint8_t* bytes, uint32_t size);
  bool SetData(uint32_t line, const uint8_t* bytes, uint32_t size);

  // Undo log.
  void BeginGroup();  // releases the whole log, then opens a group
  void EndGroup() { groupOpen_ = false; }
  bool GroupOpen() const { return groupOpen_; }
  void SetRecording(bool on) { recording_ = on; }
  bool Recording() const { return recording_; }
  bool CanUndo() const { return undoLog_ != nullptr; }
  const UndoRecord* UndoLog() const { return undoLog_; }
  void ReleaseLog();

  struct UndoResult {
    bool done = false;        // false when the log was empty
    uint32_t lowest = kNone;  // lowest line touched
    uint32_t highest = 0;     // highest line touched
  };
  // Undoes the logged step and installs its inverse as the new log, so that the
  // next Undo redoes it. `onReplaced(line)` is called after each line whose text
  // was put back. Recording is on afterwards.
  UndoResult Undo(const std::function<void(uint32_t)>& onReplaced);

  // Testing aid: allow only `n` more allocations (records, nodes, blocks, undo
  // records); a negative value removes the limit.
  void SetAllocationBudget(long n) { budget_ = n; }
  // Consistency check used by tests and the fuzzer: walks both halves of the
  // chain and the free list and verifies counts and link structure.
  bool CheckInvariants() const;
  uint32_t BlocksInUse() const;

 private:
  struct LineNode {
    uint16_t link;       // next node in this node's direction, 0 for none
    LineRecord* record;  // null while the node is free
  };

  void* Allocate(size_t bytes);
  LineRecord* NewRecord(const char* text, uint32_t length, uint8_t mark, const uint8_t* data);
  static void FreeRecord(LineRecord* r);
  uint16_t AllocNode();
  void FreeNode(uint16_t h);
  LineNode& Node(uint16_t h) const { return blocks_[h >> 11][h & 0x7FF]; }
  // Walks the finger so that line i is prevNode_ (when i <= prevIndex_) or nextNode_.
  uint16_t Locate(uint32_t i);
  void WalkToEnd();
  // Logs a change; false when the undo record could not be allocated.
  bool Log(UndoKind kind, uint32_t line, LineRecord* saved);
  // Raw operations without logging; Remove hands back the record instead of freeing it.
  bool RawInsert(LineRecord* rec, uint32_t at);
  LineRecord* RawRemove(uint32_t at);
  void Fail();

  LineStoreOwner* owner_;
  uint16_t dataSize_;
  uint16_t prevNode_ = 0;
  uint16_t nextNode_ = 0;
  uint32_t prevIndex_ = kNone;  // line just before the finger, kNone if none
  uint32_t nextIndex_ = 0;      // always prevIndex_ + 1 (wrapping kNone to 0)
  uint16_t freeList_ = 0;
  UndoRecord* undoLog_ = nullptr;
  bool groupOpen_ = false;
  bool recording_ = true;
  uint32_t count_ = 0;
  LineNode* blocks_[kMaxBlocks] = {};
  long budget_ = -1;
};

}  // namespace qx
