/*
 * Wraps the structured-storage API for compound files. Paths and element names arrive as ANSI
 * strings and are widened before each call. Win32 error codes are mapped onto storage status
 * codes. CQxOleStream holds one IStream and can complement every byte as it is read or written. A
 * stream must first be opened, created, attached or cloned into the holder; until then every
 * stream method answers E_UNEXPECTED.
 */
#include "editor/storage/OleStorage.h"

#include <cstring>
#include <vector>

namespace qx {

const char kSummaryStreamName[] = "\005SummaryInformation";
const char kSourceStreamName[] = "Source";
const char kContentsStreamName[] = "Contents";

// Converts with the ANSI code page in two calls: the first measures the wide length and the second
// fills the string. An empty input returns at once, so the conversion is never called with a zero
// length.
std::wstring Widen(const std::string& ansi) {
  if (ansi.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &wide[0], n);
  return wide;
}

// Each open and create helper clears the out pointer first, so a caller that ignores a failure
// sees null rather than an old value.
HRESULT CreateCompoundFile(const std::string& path, IStorage** storage) {
  *storage = nullptr;
  return StgCreateDocfile(Widen(path).c_str(), kModeCreateFile, 0, storage);
}

HRESULT OpenCompoundFileForRead(const std::string& path, IStorage** storage) {
  *storage = nullptr;
  return StgOpenStorage(Widen(path).c_str(), nullptr, kModeOpenRead, nullptr, 0, storage);
}

HRESULT OpenCompoundFileForUpdate(const std::string& path, IStorage** storage) {
  *storage = nullptr;
  return StgOpenStorage(Widen(path).c_str(), nullptr, kModeOpenUpdate, nullptr, 0, storage);
}

HRESULT OpenStreamForRead(IStorage* storage, const char* name, IStream** stream) {
  *stream = nullptr;
  return storage->OpenStream(Widen(name).c_str(), nullptr, kModeStreamRead, 0, stream);
}

HRESULT CreateStreamReplacing(IStorage* storage, const char* name, IStream** stream) {
  *stream = nullptr;
  return storage->CreateStream(Widen(name).c_str(), kModeStreamCreate, 0, 0, stream);
}

HRESULT DestroyElementByName(IStorage* storage, const char* name) {
  return storage->DestroyElement(Widen(name).c_str());
}

HRESULT WriteRootClassId(IStorage* storage, const ClassId& id) {
  CLSID clsid;
  static_assert(sizeof clsid == 16, "CLSID layout");
  // ClassId keeps the serialized byte order, which is the in-memory layout of
  // a CLSID on a little-endian machine.
  std::memcpy(&clsid, id.bytes.data(), 16);
  return WriteClassStg(storage, clsid);
}

HRESULT CommitStorage(IStorage* storage) {
  return storage->Commit(STGC_OVERWRITE);
}

// Unlisted nonzero codes are wrapped with HRESULT_FROM_WIN32. Zero gives E_FAIL, because
// HRESULT_FROM_WIN32(0) is S_OK and would report a failure as success.
HRESULT StatusFromWin32(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return STG_E_FILENOTFOUND;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return STG_E_PATHNOTFOUND;
    case ERROR_ACCESS_DENIED:
      return STG_E_ACCESSDENIED;
    case ERROR_SHARING_VIOLATION:
      return STG_E_SHAREVIOLATION;
    case ERROR_LOCK_VIOLATION:
      return STG_E_LOCKVIOLATION;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return STG_E_MEDIUMFULL;
    default:
      return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
  }
}

// ---- CQxOleStream ----

namespace {
// Caps the complement buffer in Write. For example, 2.5 MiB written with inversion goes out as
// chunks of 1 MiB, 1 MiB and 0.5 MiB.
constexpr ULONG kWriteChunk = 1024 * 1024;
}

HRESULT CQxOleStream::OpenForRead(IStorage* storage, const char* name) {
  return OpenStreamForRead(storage, name, stream_.out());
}

HRESULT CQxOleStream::CreateReplacing(IStorage* storage, const char* name) {
  return CreateStreamReplacing(storage, name, stream_.out());
}

// Takes a reference of its own on the given stream. A null argument leaves the slot null.
void CQxOleStream::Attach(IStream* stream) {
  IStream** slot = stream_.out();
  if (stream) stream->AddRef();
  *slot = stream;
}

HRESULT CQxOleStream::Read(void* buffer, ULONG size, ULONG* read) {
  *read = 0;
  if (!stream_) return E_UNEXPECTED;
  HRESULT hr = stream_->Read(buffer, size, read);
  if (FAILED(hr)) return hr;
  if (*read > size) *read = size;  // never trust a count beyond the buffer
  // Only the bytes actually read are complemented; the rest of the buffer is left untouched.
  if (invertOnRead) {
    unsigned char* p = static_cast<unsigned char*>(buffer);
    for (ULONG i = 0; i < *read; ++i) p[i] = static_cast<unsigned char>(~p[i]);
  }
  return hr;
}

// Without inversion the loop runs once and writes the whole size. A size of zero writes nothing
// and returns S_OK. A short write stops the loop with STG_E_WRITEFAULT, and chunks already written
// stay in the stream.
HRESULT CQxOleStream::Write(const void* buffer, ULONG size) {
  if (!stream_) return E_UNEXPECTED;
  const unsigned char* p = static_cast<const unsigned char*>(buffer);
  // The complement goes into a buffer of our own: the caller's bytes stay as they are.
  std::vector<unsigned char> chunk;
  if (invertOnWrite) chunk.resize(size < kWriteChunk ? size : kWriteChunk);
  while (size > 0) {
    ULONG n = size;
    const void* out = p;
    if (invertOnWrite) {
      if (n > chunk.size()) n = static_cast<ULONG>(chunk.size());
      for (ULONG i = 0; i < n; ++i) chunk[i] = static_cast<unsigned char>(~p[i]);
      out = chunk.data();
    }
    ULONG written = 0;
    HRESULT hr = stream_->Write(out, n, &written);
    if (FAILED(hr)) return hr;
    if (written != n) return STG_E_WRITEFAULT;
    p += n;
    size -= n;
  }
  return S_OK;
}

// The position is cast to a signed 64-bit offset from the start, and the resulting position is not
// returned.
HRESULT CQxOleStream::SeekTo(ULONGLONG position) {
  if (!stream_) return E_UNEXPECTED;
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(position);
  return stream_->Seek(to, STREAM_SEEK_SET, nullptr);
}

HRESULT CQxOleStream::Length(ULONGLONG* length) {
  *length = 0;
  if (!stream_) return E_UNEXPECTED;
  STATSTG stat;
  std::memset(&stat, 0, sizeof stat);
  // STATFLAG_NONAME asks for no name, so there is no name string to free afterwards.
  HRESULT hr = stream_->Stat(&stat, STATFLAG_NONAME);
  if (SUCCEEDED(hr)) *length = stat.cbSize.QuadPart;
  return hr;
}

// The inversion flags are copied before cloning so the clone decodes the same bytes in the same
// way. They are copied even if the clone fails.
HRESULT CQxOleStream::Clone(CQxOleStream* other) {
  if (!stream_) return E_UNEXPECTED;
  other->invertOnRead = invertOnRead;
  other->invertOnWrite = invertOnWrite;
  return stream_->Clone(other->stream_.out());
}

}  // namespace qx
