#include "core/ledit/LineStore.h"

#include <cstdlib>
#include <cstring>

namespace qx {

// A record is a raw block: offset 0 u32 length, 4 u8 mark, 5 D data bytes,
// 5 + D text, then a zero. The data size is not stored in the record; the
// text pointer is found through the store's D.
struct LineRecord {
  // Only the fixed header is declared; NewRecord allocates D + length + 6 bytes and reaches the
  // data and the text by offsets past raw[5].
  unsigned char raw[6];
};

namespace {
// The four length bytes are copied with memcpy rather than read through a cast, so the read does
// not depend on how the raw bytes are typed or aligned.
uint32_t LoadU32(const LineRecord* r) {
  uint32_t v;
  std::memcpy(&v, r->raw, 4);
  return v;
}
}  // namespace

// A null record reads as length 0 and mark 0.
uint32_t RecordLength(const LineRecord* r) {
  return r ? LoadU32(r) : 0;
}
uint8_t RecordMark(const LineRecord* r) {
  return r ? r->raw[4] : 0;
}

LineStore::LineStore(uint16_t dataSize, LineStoreOwner* owner)
    : owner_(owner), dataSize_(dataSize) {}

// Every slot of every block goes to FreeRecord; free nodes and the reserved slot 0 of block 0 hold
// null, which std::free ignores.
LineStore::~LineStore() {
  ReleaseLog();
  for (LineNode*& block : blocks_) {
    if (!block) continue;
    for (uint32_t k = 0; k < kNodesPerBlock; ++k) FreeRecord(block[k].record);
    std::free(block);
    block = nullptr;
  }
}

void LineStore::Fail() {
  if (owner_) owner_->OnOutOfMemory();
}

// A negative budget means no limit and zero refuses every request. A positive budget drops by one
// for each successful malloc, so budget 2 lets two allocations through and fails the third.
void* LineStore::Allocate(size_t bytes) {
  if (budget_ == 0) return nullptr;
  void* p = std::malloc(bytes);
  if (p && budget_ > 0) --budget_;
  return p;
}

LineRecord* LineStore::NewRecord(const char* text, uint32_t length, uint8_t mark,
                                 const uint8_t* data) {
  // The six bytes cover the 4-byte length, the mark and the closing zero. With D = 1 and length 3
  // the block is 10 bytes: data at 5, text at 6 to 8 and the zero at 9.
  auto* r = static_cast<LineRecord*>(Allocate(size_t(dataSize_) + length + 6));
  if (!r) return nullptr;
  std::memcpy(r->raw, &length, 4);
  r->raw[4] = mark;
  unsigned char* d = r->raw + 5;
  if (data) {
    std::memcpy(d, data, dataSize_);
  } else {
    std::memset(d, 0, dataSize_);
  }
  if (length) std::memcpy(d + dataSize_, text, length);
  d[dataSize_ + length] = 0;
  return r;
}

void LineStore::FreeRecord(LineRecord* r) {
  std::free(r);
}

// A handle is block << 11 | slot, where 11 bits cover the 2048 slots, so 32 blocks fill all 16
// bits. Handle 0 (block 0, slot 0) is never handed out because 0 means none.
uint16_t LineStore::AllocNode() {
  // A block is allocated only when the free list is empty, into the first empty entry of blocks_,
  // and it is kept until the store is destroyed.
  if (freeList_ == 0) {
    uint32_t b = 0;
    while (b < kMaxBlocks && blocks_[b]) ++b;
    if (b == kMaxBlocks) return 0;
    auto* block = static_cast<LineNode*>(Allocate(sizeof(LineNode) * kNodesPerBlock));
    if (!block) return 0;
    blocks_[b] = block;
    const uint32_t first = (b == 0) ? 1 : 0;
    block[0] = LineNode{0, nullptr};
    for (uint32_t k = first; k < kNodesPerBlock; ++k) {
      // Slots are chained in rising order and the last one links to the old free list, which is 0
      // here. For example, in block 1 slot 5 links to handle 2054.
      uint16_t next = (k + 1 < kNodesPerBlock) ? uint16_t((b << 11) | (k + 1)) : freeList_;
      block[k] = LineNode{next, nullptr};
    }
    freeList_ = uint16_t((b << 11) | first);
  }
  uint16_t h = freeList_;
  freeList_ = Node(h).link;
  Node(h).link = 0;
  return h;
}

void LineStore::FreeNode(uint16_t h) {
  LineNode& n = Node(h);
  n.record = nullptr;
  n.link = freeList_;
  freeList_ = h;
}

uint16_t LineStore::Locate(uint32_t i) {
  if (i >= count_) return 0;
  if (prevIndex_ == kNone || i > prevIndex_) {
    while (nextIndex_ != i) {  // forwards: reverse each passed link to point back
      uint16_t h = nextNode_;
      LineNode& n = Node(h);
      uint16_t forward = n.link;
      n.link = prevNode_;
      prevNode_ = h;
      prevIndex_ = nextIndex_;
      nextNode_ = forward;
      ++nextIndex_;
    }
    return nextNode_;
  }
  while (prevIndex_ != i) {  // backwards: reverse each passed link to point forward
    uint16_t h = prevNode_;
    LineNode& n = Node(h);
    uint16_t back = n.link;
    n.link = nextNode_;
    nextNode_ = h;
    nextIndex_ = prevIndex_;
    prevNode_ = back;
    prevIndex_ = prevIndex_ == 0 ? kNone : prevIndex_ - 1;
  }
  return prevNode_;
}

// Moves the finger past the last line, so that nextNode_ is 0 and nextIndex_ equals count_, which
// is where an appended node goes.
void LineStore::WalkToEnd() {
  if (count_ == 0) return;
  Locate(count_ - 1);
  if (nextIndex_ == count_ - 1) {  // the last line sits on the next side: step past it
    uint16_t h = nextNode_;
    LineNode& n = Node(h);
    uint16_t forward = n.link;
    n.link = prevNode_;
    prevNode_ = h;
    prevIndex_ = nextIndex_;
    nextNode_ = forward;
    ++nextIndex_;
  }
}

// The node is taken first, so on failure the chains are untouched and the caller still owns rec.
bool LineStore::RawInsert(LineRecord* rec, uint32_t at) {
  uint16_t h = AllocNode();
  if (h == 0) return false;
  Node(h).record = rec;
  if (at < count_) {
    Locate(at);
    if (prevIndex_ == at) {  // splice behind it in the backward chain
      Node(h).link = Node(prevNode_).link;
      Node(prevNode_).link = h;
      // The old line at is now at + 1 and is still prevNode_, so both finger indexes move up.
      ++prevIndex_;
      ++nextIndex_;
    } else {
      // Line at is nextNode_, so the new node takes its place with the same index and links
      // forward to it; no index changes.
      Node(h).link = nextNode_;
      nextNode_ = h;
    }
  } else {
    WalkToEnd();
    Node(h).link = 0;
    nextNode_ = h;
  }
  ++count_;
  return true;
}

// Returns the record of line at, now owned by the caller, or null when at is out of range.
LineRecord* LineStore::RawRemove(uint32_t at) {
  uint16_t h = Locate(at);
  if (h == 0) return nullptr;
  // Removing prevNode_ makes its backward neighbour the new prevNode_, so both indexes move back
  // by one.
  if (prevIndex_ == at) {
    prevNode_ = Node(h).link;
    prevIndex_ = at == 0 ? kNone : at - 1;
    nextIndex_ = at;
  } else {
    nextNode_ = Node(h).link;
  }
  LineRecord* rec = Node(h).record;
  FreeNode(h);
  --count_;
  return rec;
}

void LineStore::ReleaseLog() {
  while (undoLog_) {
    UndoRecord* r = undoLog_;
    undoLog_ = r->next;
    FreeRecord(r->savedRecord);
    std::free(r);
  }
}

// While the group is open, logged changes no longer release the log, so they pile up as one undo
// step until EndGroup.
void LineStore::BeginGroup() {
  ReleaseLog();
  groupOpen_ = true;
}

// An index past count_ is clamped, so it appends. The record, the undo record and the node are
// taken in that order, and each failure frees what was already taken.
uint32_t LineStore::Insert(const char* text, uint32_t length, uint32_t at) {
  if (at > count_) at = count_;
  if (count_ >= kMaxLines) {
    Fail();
    return kNone;
  }
  LineRecord* rec = NewRecord(text, length, 0, nullptr);
  if (!rec) {
    Fail();
    return kNone;
  }
  UndoRecord* log = nullptr;
  if (recording_) {
    log = static_cast<UndoRecord*>(Allocate(sizeof(UndoRecord)));
    if (!log) {
      FreeRecord(rec);
      Fail();
      return kNone;
    }
  }
  if (!RawInsert(rec, at)) {
    FreeRecord(rec);
    std::free(log);
    Fail();
    return kNone;
  }
  if (log) {
    // Outside a group each change drops the previous log, so the log holds only the latest step;
    // this happens only after the change has succeeded.
    if (!groupOpen_) ReleaseLog();
    *log = UndoRecord{undoLog_, kUndoInserted, at, nullptr};
    undoLog_ = log;
  }
  return at;
}

// The undo record is allocated before the line is removed, so running out of memory leaves the
// line in place. The removed record is then either kept by the log or freed.
bool LineStore::Delete(uint32_t at) {
  if (at >= count_) return false;
  UndoRecord* log = nullptr;
  if (recording_) {
    log = static_cast<UndoRecord*>(Allocate(sizeof(UndoRecord)));
    if (!log) {
      Fail();
      return false;
    }
  }
  LineRecord* rec = RawRemove(at);
  if (log) {
    if (!groupOpen_) ReleaseLog();
    *log = UndoRecord{undoLog_, kUndoDeleted, at, rec};
    undoLog_ = log;
  } else {
    FreeRecord(rec);
  }
  return true;
}

bool LineStore::ReplaceText(uint32_t at, const char* text, uint32_t length) {
  uint16_t h = Locate(at);
  if (h == 0) return false;
  LineRecord* old = Node(h).record;
  // The new record copies the old mark and data bytes.
  LineRecord* rec = NewRecord(text, length, old->raw[4], old->raw + 5);
  if (!rec) {
    Fail();
    return false;
  }
  // Within a group the first replacement of a line already holds its text from
  // before the group, so a further one for the same line logs nothing.
  const bool coalesce = recording_ && groupOpen_ && undoLog_ && undoLog_->kind == kUndoReplaced &&
                        undoLog_->line == at;
  UndoRecord* log = nullptr;
  if (recording_ && !coalesce) {
    log = static_cast<UndoRecord*>(Allocate(sizeof(UndoRecord)));
    if (!log) {
      FreeRecord(rec);
      Fail();
      return false;
    }
  }
  Node(h).record = rec;
  if (log) {
    if (!groupOpen_) ReleaseLog();
    *log = UndoRecord{undoLog_, kUndoReplaced, at, old};
    undoLog_ = log;
  } else {
    FreeRecord(old);
  }
  return true;
}

const char* LineStore::LineText(uint32_t line, uint32_t* length) {
  uint16_t h = Locate(line);
  if (h == 0) {
    if (length) *length = 0;
    return nullptr;
  }
  const LineRecord* r = Node(h).record;
  if (length) *length = LoadU32(r);
  // The text follows the 5 header bytes and the D data bytes, at offset 6 when D = 1.
  return reinterpret_cast<const char*>(r->raw + 5 + dataSize_);
}

uint32_t LineStore::LineLength(uint32_t line) {
  uint32_t n = 0;
  LineText(line, &n);
  return n;
}

uint32_t LineStore::GetLineText(uint32_t line, char* buffer, uint32_t size) {
  if (!buffer || size == 0) return 0;
  uint32_t length = 0;
  const char* text = LineText(line, &length);
  if (!text) {
    buffer[0] = 0;
    return 0;
  }
  // One byte is left for the zero: with size 4 and a 10-character line, 3 characters are copied.
  uint32_t n = length < size - 1 ? length : size - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return n;
}

bool LineStore::GetMark(uint32_t line, uint8_t* mark) {
  uint16_t h = Locate(line);
  if (h == 0) return false;
  *mark = Node(h).record->raw[4];
  return true;
}

bool LineStore::SetMark(uint32_t line, uint8_t mark) {
  uint16_t h = Locate(line);
  if (h == 0) return false;
  Node(h).record->raw[4] = mark;
  return true;
}

bool LineStore::GetData(uint32_t line, uint8_t* bytes, uint32_t size) {
  if (size > dataSize_) return false;
  uint16_t h = Locate(line);
  if (h == 0) return false;
  std::memcpy(bytes, Node(h).record->raw + 5, size);
  return true;
}

bool LineStore::SetData(uint32_t line, const uint8_t* bytes, uint32_t size) {
  if (size > dataSize_) return false;
  uint16_t h = Locate(line);
  if (h == 0) return false;
  std::memcpy(Node(h).record->raw + 5, bytes, size);
  return true;
}

LineStore::UndoResult LineStore::Undo(const std::function<void(uint32_t)>& onReplaced) {
  UndoResult result;
  if (!undoLog_) return result;
  result.done = true;
  // With recording off, any store change made from onReplaced is not logged into the list being
  // built.
  recording_ = false;
  UndoRecord* old = undoLog_;
  undoLog_ = nullptr;
  UndoRecord* redo = nullptr;
  auto touch = [&](uint32_t line) {
    if (line < result.lowest) result.lowest = line;
    if (line > result.highest) result.highest = line;
  };
  // Each old record is turned into its inverse and pushed in front of the redo
  // list, so undo needs no allocation beyond a node for a re-inserted line.
  while (old) {
    UndoRecord* r = old;
    old = r->next;
    const uint32_t line = r->line;
    switch (r->kind) {
      case kUndoInserted: {
        // An inserted line that no longer exists is dropped from the redo step.
        if (line >= count_) {
          std::free(r);
          break;
        }
        touch(line);
        r->kind = kUndoDeleted;
        r->savedRecord = RawRemove(line);
        r->next = redo;
        redo = r;
        break;
      }
      case kUndoDeleted: {
        LineRecord* saved = r->savedRecord;
        r->savedRecord = nullptr;
        // A re-inserted line comes back with mark 0 and zero data bytes.
        saved->raw[4] = 0;
        std::memset(saved->raw + 5, 0, dataSize_);
        // The index is clamped, so a line that was deleted at the end comes back at the end.
        uint32_t at = line > count_ ? count_ : line;
        if (!RawInsert(saved, at)) {
          FreeRecord(saved);
          std::free(r);
          Fail();
          break;
        }
        touch(at);
        r->kind = kUndoInserted;
        r->line = at;
        r->next = redo;
        redo = r;
        break;
      }
      case kUndoReplaced: {
        uint16_t h = Locate(line);
        if (h == 0) {
          FreeRecord(r->savedRecord);
          std::free(r);
          break;
        }
        touch(line);
        LineRecord* current = Node(h).record;
        LineRecord* saved = r->savedRecord;
        // The line keeps its current mark and data bytes.
        saved->raw[4] = current->raw[4];
        std::memcpy(saved->raw + 5, current->raw + 5, dataSize_);
        Node(h).record = saved;
        // Records are visited newest first, so a redo record at the head for the same line already
        // holds the line's text from before this Undo; the intermediate text in current is freed
        // rather than logged.
        if (redo && redo->kind == kUndoReplaced && redo->line == line) {
          FreeRecord(current);
          std::free(r);
        } else {
          r->savedRecord = current;
          r->next = redo;
          redo = r;
        }
        if (onReplaced) onReplaced(line);
        break;
      }
    }
  }
  // Pushing each inverse to the front reverses the order, so the redo list starts with the oldest
  // change.
  undoLog_ = redo;
  recording_ = true;
  return result;
}

uint32_t LineStore::BlocksInUse() const {
  uint32_t n = 0;
  for (LineNode* b : blocks_) n += b != nullptr;
  return n;
}

bool LineStore::CheckInvariants() const {
  // expectPrev is the number of lines behind the finger. With prevIndex_ at kNone it is 0, and
  // kNone + 1 wraps to 0 for the nextIndex_ check.
  uint32_t expectPrev = prevIndex_ == kNone ? 0 : prevIndex_ + 1;
  if (nextIndex_ != uint32_t(prevIndex_ + 1)) return false;
  if (expectPrev > count_) return false;
  uint32_t n = 0;
  for (uint16_t h = prevNode_; h; h = Node(h).link) {
    if (++n > expectPrev || !Node(h).record) return false;
  }
  if (n != expectPrev) return false;
  n = 0;
  for (uint16_t h = nextNode_; h; h = Node(h).link) {
    if (++n > count_ - expectPrev || !Node(h).record) return false;
  }
  if (n != count_ - expectPrev) return false;
  // The usable slots are 2048 per allocated block, less the reserved slot of block 0, and each
  // must be either on the free list or holding a line.
  uint32_t slots = 0;
  for (uint32_t b = 0; b < kMaxBlocks; ++b) {
    if (blocks_[b]) slots += kNodesPerBlock - (b == 0 ? 1 : 0);
  }
  uint32_t free = 0;
  for (uint16_t h = freeList_; h; h = Node(h).link) {
    if (++free > slots || Node(h).record) return false;
  }
  return free + count_ == slots;
}

}  // namespace qx
