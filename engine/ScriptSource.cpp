/*
 * Reads a script's text from disk after probing what kind of file it is. A compound storage file
 * is opened and its "Source" stream is read with every byte bitwise-complemented. If that stream
 * cannot be opened, an uncomplemented "Contents" stream is read instead. A plain file is read
 * whole. Both paths reject a size above kMaxScriptBytes before allocating anything, and write
 * *text only on success, so ReadScriptSource's initial clear leaves it empty on every failure.
 */
#include "engine/ScriptSource.h"

#include <windows.h>
#include <objbase.h>

#include <vector>

#include "engine/ScriptFileProbe.h"

namespace qxeng {

namespace {

// Returns false only when the named stream cannot be opened, so the caller can try another name.
// Once the stream is open, the outcome goes to *status and the return is true.
bool ReadStream(IStorage* storage, const wchar_t* name, bool complement, std::string* text,
                SourceStatus* status) {
  IStream* stream = nullptr;
  if (FAILED(storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
    return false;
  }
  STATSTG stat = {};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) {
    stream->Release();
    *status = SourceStatus::kUnreadable;
    return true;
  }
  // The size is checked before allocating, so an oversized stream is never read.
  if (stat.cbSize.QuadPart > kMaxScriptBytes) {
    stream->Release();
    *status = SourceStatus::kTooLarge;
    return true;
  }
  std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
  ULONG read = 0;
  // A zero-length stream skips Read and ends as empty text with kOk.
  const HRESULT hr =
      bytes.empty() ? S_OK : stream->Read(&bytes[0], static_cast<ULONG>(bytes.size()), &read);
  stream->Release();
  if (FAILED(hr)) {
    *status = SourceStatus::kUnreadable;
    return true;
  }
  // Read may deliver fewer bytes than Stat reported, so the text is trimmed to what actually
  // arrived.
  bytes.resize(read);
  if (complement) {
    // For example, a stored byte 0xBE becomes 0x41 ('A').
    for (char& c : bytes) c = static_cast<char>(~static_cast<unsigned char>(c));
  }
  *text = std::move(bytes);
  *status = SourceStatus::kOk;
  return true;
}

SourceStatus ReadCompound(const std::string& path, std::string* text) {
  // The buffer holds one wide character per input byte plus the terminator; a failed conversion
  // returns 0.
  std::vector<wchar_t> wide(path.size() + 1);
  if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(),
                          static_cast<int>(wide.size())) == 0) {
    return SourceStatus::kUnreadable;
  }
  IStorage* storage = nullptr;
  if (FAILED(StgOpenStorage(wide.data(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0,
                            &storage))) {
    return SourceStatus::kUnreadable;
  }
  // Starts as unreadable, so a storage with neither stream reports kUnreadable.
  SourceStatus status = SourceStatus::kUnreadable;
  // "Contents" is tried only when "Source" cannot be opened, not when "Source" is too large or
  // fails to read.
  if (!ReadStream(storage, L"Source", true, text, &status)) {
    ReadStream(storage, L"Contents", false, text, &status);
  }
  storage->Release();
  return status;
}

SourceStatus ReadPlain(const std::string& path, std::string* text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return SourceStatus::kUnreadable;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) {
    CloseHandle(file);
    return SourceStatus::kUnreadable;
  }
  // The limit is cast to LONGLONG so that it is compared signed against the file size.
  if (size.QuadPart > static_cast<LONGLONG>(kMaxScriptBytes)) {
    CloseHandle(file);
    return SourceStatus::kTooLarge;
  }
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  const BOOL ok =
      bytes.empty() || ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  if (!ok) return SourceStatus::kUnreadable;
  bytes.resize(read);
  *text = std::move(bytes);
  return SourceStatus::kOk;
}

}  // namespace

SourceStatus ReadScriptSource(const std::string& path, std::string* text) {
  // Cleared first so that every failing return leaves *text empty.
  text->clear();
  switch (ProbeScriptFile(path.c_str())) {
    case ProbeResult::kNotFound:
      return SourceStatus::kNotFound;
    case ProbeResult::kUnreadable:
      return SourceStatus::kUnreadable;
    case ProbeResult::kScriptFile:
      return ReadCompound(path, text);
    case ProbeResult::kNotCompound:
      return ReadPlain(path, text);
    case ProbeResult::kUnrecognised:
      // An unrecognised file falls out of the switch and is reported as unreadable.
      break;
  }
  return SourceStatus::kUnreadable;
}

}  // namespace qxeng
