#pragma once
// The compound-file operations a script file needs, each with its fixed
// access mode, and the stream through which the text block is read and
// written. Failures are OLE status codes.
#include <objbase.h>
#include <windows.h>

#include <string>

#include "core/storage/PropertySet.h"

namespace qx {

// Access modes (STGM_* combinations).
constexpr DWORD kModeCreateFile = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;  // 0x1012
constexpr DWORD kModeOpenRead = STGM_READ | STGM_SHARE_DENY_WRITE;                      // 0x20
constexpr DWORD kModeOpenUpdate = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;                // 0x12
constexpr DWORD kModeStreamRead = STGM_READ | STGM_SHARE_EXCLUSIVE;                     // 0x10
constexpr DWORD kModeStreamCreate = STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE;    // 0x1011

// Name of the summary stream: the byte 0x05 then "SummaryInformation".
extern const char kSummaryStreamName[];
extern const char kSourceStreamName[];    // "Source": the complemented text block (2.00)
extern const char kContentsStreamName[];  // "Contents": the plain text block (1.00)

// Holds one COM interface pointer and releases it.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() { Reset(); }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T** out() {
    Reset();
    return &p_;
  }
  void Reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

std::wstring Widen(const std::string& ansi);

HRESULT CreateCompoundFile(const std::string& path, IStorage** storage);
HRESULT OpenCompoundFileForRead(const std::string& path, IStorage** storage);
HRESULT OpenCompoundFileForUpdate(const std::string& path, IStorage** storage);
HRESULT OpenStreamForRead(IStorage* storage, const char* name, IStream** stream);
HRESULT CreateStreamReplacing(IStorage* storage, const char* name, IStream** stream);
HRESULT DestroyElementByName(IStorage* storage, const char* name);
HRESULT WriteRootClassId(IStorage* storage, const ClassId& id);
HRESULT CommitStorage(IStorage* storage);  // STGC_OVERWRITE

// An OLE status for a Win32 error code of a file operation.
HRESULT StatusFromWin32(DWORD error);

// The stream file of the text block. Reading complements every byte read when
// invertOnRead is set; writing writes the complement of the caller's bytes
// when invertOnWrite is set (the caller's buffer is left as it was).
class CQxOleStream {
 public:
  CQxOleStream() = default;
  ~CQxOleStream() = default;
  CQxOleStream(const CQxOleStream&) = delete;
  CQxOleStream& operator=(const CQxOleStream&) = delete;

  bool invertOnRead = false;
  bool invertOnWrite = false;

  HRESULT OpenForRead(IStorage* storage, const char* name);
  HRESULT CreateReplacing(IStorage* storage, const char* name);
  void Attach(IStream* stream);  // takes a reference of its own
  void Close() { stream_.Reset(); }
  IStream* stream() const { return stream_.get(); }

  // Reads up to `size` bytes; *read gets the count actually read.
  HRESULT Read(void* buffer, ULONG size, ULONG* read);
  // Writes all `size` bytes or fails.
  HRESULT Write(const void* buffer, ULONG size);
  HRESULT SeekTo(ULONGLONG position);
  HRESULT Length(ULONGLONG* length);
  // A second stream on the same data with its own seek pointer.
  HRESULT Clone(CQxOleStream* other);

 private:
  ComRef<IStream> stream_;
};

}  // namespace qx
