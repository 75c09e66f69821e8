#include "editor/storage/ScriptFile.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "core/storage/CompoundFileCheck.h"
#include "core/storage/ScriptProperties.h"
#include "editor/storage/OleStorage.h"

namespace qx {

// ---- messages ----

UINT StorageMessageId(StorageMessage message) {
  switch (message) {
    case StorageMessage::UnrecognizedFormat:
      return 1063;
    case StorageMessage::FailedToOpen:
      return 61697;
    case StorageMessage::FailedToSave:
      return 61698;
    case StorageMessage::IncorrectPassword:
      return 1044;
    case StorageMessage::NewerVersion:
      return 1058;
    case StorageMessage::OlderVersion:
      return 1059;
    case StorageMessage::ConfirmTextOnly:
      return 1060;
    case StorageMessage::ConfirmConversion:
      return 1061;
    default:
      return 0;
  }
}

const char* StorageMessageText(StorageMessage message) {
  switch (message) {
    case StorageMessage::None:
      return "";
    case StorageMessage::FileNotFound:
      return "%1\nCannot find this file.\nPlease verify that the correct path and file name are "
             "given.";
    case StorageMessage::UnrecognizedFormat:
      return "The Velmor Basic Editor is unable to open this file. The file is stored in an "
             "unrecognized format.";
    case StorageMessage::FailedToOpen:
      return "Failed to open document.";
    case StorageMessage::FailedToSave:
      return "Failed to save document.";
    case StorageMessage::WriteDenied:
      return "Unable to write to %1, it is read-only or opened by someone else.";
    case StorageMessage::ReadDenied:
      return "Unable to read from %1, it is opened by someone else.";
    case StorageMessage::IncorrectPassword:
      return "Incorrect password. You will not be allowed to open this file.";
    case StorageMessage::NewerVersion:
      return "This script was created with a newer version of Velmor Basic, and cannot be edited "
             "in this older version.";
    case StorageMessage::OlderVersion:
      return "This script was created with an older version of Velmor Basic, and cannot be edited "
             "in this newer version.";
    case StorageMessage::ConfirmTextOnly:
      return "You are about to save this file as text only, overwriting the current script file. "
             "Are you sure you want to do this?";
    case StorageMessage::ConfirmConversion:
      return "This file was originally saved as text only, and will now be converted to the "
             "current Velmor Basic script format.";
  }
  return "";
}

std::string FormatStorageMessage(StorageMessage message, const std::string& path) {
  std::string text = StorageMessageText(message);
  for (size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at)) {
    text.replace(at, 2, path);
    at += path.size();
  }
  return text;
}

StorageMessage MessageForStatus(HRESULT status, bool saving) {
  switch (static_cast<uint32_t>(status)) {
    case 0x80030002:  // STG_E_FILENOTFOUND
    case 0x80030003:  // STG_E_PATHNOTFOUND
      return StorageMessage::FileNotFound;
    case 0x80030005:  // STG_E_ACCESSDENIED
    case 0x80030020:  // STG_E_SHAREVIOLATION
    case 0x80030021:  // STG_E_LOCKVIOLATION
      return saving ? StorageMessage::WriteDenied : StorageMessage::ReadDenied;
    default:
      return saving ? StorageMessage::FailedToSave : StorageMessage::FailedToOpen;
  }
}

// ---- the engine's file test, made locally ----

int LocalScriptInfo::GetScriptInfo(const std::string& path, long* code) {
  *code = 0;
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME) {
      *code = kInfoFileNotFound;
      return 0;
    }
    return 1;  // let the compound-file open report what is wrong
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    *code = kInfoUnrecognized;
    return 0;
  }
  HRESULT hr = StgIsStorageFile(Widen(path).c_str());
  if (hr == S_OK) return 1;
  if (hr == S_FALSE) {
    *code = kInfoNotCompound;
    return 0;
  }
  // Any failure here (a sharing violation shows as "file not found" on some
  // systems) on a file that exists: let the compound-file open report it.
  return 1;  // locked or unreadable: the open reports the sharing or access error
}

const CaseFold& PlatformCaseFold() {
  static const CaseFold fold = [] {
    // One table per process: every byte of the code page upper-cased by the
    // platform (CharUpperBuff follows the ANSI code page's letters).
    auto table = std::make_shared<std::array<unsigned char, 256>>();
    for (int c = 0; c < 256; ++c) {
      char byte = static_cast<char>(c);
      if (c != 0) CharUpperBuffA(&byte, 1);
      (*table)[c] = static_cast<unsigned char>(byte);
    }
    return CaseFold([table](unsigned char c) { return (*table)[c]; });
  }();
  return fold;
}

uint64_t CurrentFiletime() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

namespace {

// Summary streams larger than this are not read into memory (ours are at most
// 4096 bytes; other writers add thumbnails of some kilobytes).
constexpr ULONGLONG kMaxSummaryStream = 16u << 20;

// Reads the whole stream (at most `limit` bytes) into `out`.
HRESULT ReadWholeStream(CQxOleStream& stream, ULONGLONG limit, std::string* out) {
  ULONGLONG length = 0;
  HRESULT hr = stream.Length(&length);
  if (FAILED(hr)) return hr;
  if (length > limit) return STG_E_DOCFILECORRUPT;
  out->assign(static_cast<size_t>(length), '\0');
  size_t done = 0;
  while (done < out->size()) {
    ULONG want = static_cast<ULONG>(out->size() - done > 65536 ? 65536 : out->size() - done);
    ULONG got = 0;
    hr = stream.Read(&(*out)[done], want, &got);
    if (FAILED(hr)) return hr;
    if (got == 0) return STG_E_READFAULT;
    done += got;
  }
  return S_OK;
}

// The file as a ByteSource for the structural check.
class FileByteSource : public ByteSource {
 public:
  explicit FileByteSource(HANDLE file) : file_(file) {
    LARGE_INTEGER size;
    size_ = GetFileSizeEx(file, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
  }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buffer, size_t size) override {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD got = 0;
    return SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) &&
           ReadFile(file_, buffer, static_cast<DWORD>(size), &got, nullptr) && got == size;
  }

 private:
  HANDLE file_;
  uint64_t size_ = 0;
};

// Checks the compound file's structure before the platform reads it: a
// damaged directory or sector chain could make the platform's reader loop.
// S_OK when sound, STG_E_DOCFILECORRUPT when damaged, else the status of
// opening the file (sharing or access errors, which the caller reports).
HRESULT CheckCompoundStructure(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return StatusFromWin32(GetLastError());
  FileByteSource source(file);
  bool sound = CheckCompoundFile(source, nullptr);
  CloseHandle(file);
  return sound ? S_OK : STG_E_DOCFILECORRUPT;
}

bool HasQxsExtension(const std::string& path) {
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  return ext.size() == 3 && (ext[0] == 'q' || ext[0] == 'Q') && (ext[1] == 'x' || ext[1] == 'X') &&
         (ext[2] == 's' || ext[2] == 'S');
}

StorageResult ReadTextOnly(const std::string& path, ScriptTextSink* sink, uint64_t maxBytes) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return StorageResult::Fail(StorageMessage::FailedToOpen);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    HRESULT hr = StatusFromWin32(GetLastError());
    return StorageResult::Fail(MessageForStatus(hr, false), hr);
  }
  LARGE_INTEGER size;
  if (maxBytes && GetFileSizeEx(file, &size) && static_cast<uint64_t>(size.QuadPart) > maxBytes) {
    CloseHandle(file);
    return StorageResult::Fail(StorageMessage::FailedToOpen);
  }
  sink->ClearText();
  char piece[kTextPieceSize];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, piece, sizeof piece, &got, nullptr)) {
      HRESULT hr = StatusFromWin32(GetLastError());
      CloseHandle(file);
      sink->ClearText();
      return StorageResult::Fail(MessageForStatus(hr, false), hr);
    }
    if (got == 0) break;
    if (!sink->AppendText(piece, got)) {
      CloseHandle(file);
      sink->ClearText();
      return StorageResult::Fail(StorageMessage::FailedToOpen);
    }
  }
  CloseHandle(file);
  sink->EndText();
  return StorageResult::Success();
}

}  // namespace

StorageResult OpenScriptFile(const std::string& path, ScriptDocState* state, ScriptTextSink* sink,
                             const OpenOptions& options) {
  LocalScriptInfo local;
  ScriptInfoQuery* info = options.info ? options.info : &local;
  long code = 0;
  if (!info->GetScriptInfo(path, &code)) {
    switch (code) {
      case kInfoFileNotFound:
        return StorageResult::Fail(StorageMessage::FileNotFound, STG_E_FILENOTFOUND);
      case kInfoUnrecognized:
        return StorageResult::Fail(StorageMessage::UnrecognizedFormat);
      case kInfoNotCompound: {
        StorageResult r = ReadTextOnly(path, sink, options.maxTextBytes);
        if (!r.ok()) return r;
        state->saveAsScript = HasQxsExtension(path);
        state->isStorageFile = false;
        state->formatVersion = 0;
        ResetSummaryInfo(&state->summaryInfo, options.defaultAuthor, options.appName);
        return r;
      }
      default:
        return StorageResult::Fail(StorageMessage::FailedToOpen);
    }
  }

  // A compound script file. The state changes only once the whole file has
  // been read.
  sink->ClearText();
  auto fail = [sink](StorageResult r) {
    sink->ClearText();
    return r;
  };
  ComRef<IStorage> storage;
  HRESULT hr = CheckCompoundStructure(path);
  if (hr == STG_E_DOCFILECORRUPT)
    return fail(StorageResult::Fail(StorageMessage::FailedToOpen, hr));
  if (FAILED(hr)) return fail(StorageResult::Fail(MessageForStatus(hr, false), hr));
  hr = OpenCompoundFileForRead(path, storage.out());
  if (FAILED(hr)) return fail(StorageResult::Fail(MessageForStatus(hr, false), hr));

  PropertySet set;
  {
    CQxOleStream summary;
    hr = summary.OpenForRead(storage.get(), kSummaryStreamName);
    if (FAILED(hr)) return fail(StorageResult::Fail(MessageForStatus(hr, false), hr));
    std::string image;
    hr = ReadWholeStream(summary, kMaxSummaryStream, &image);
    if (FAILED(hr)) return fail(StorageResult::Fail(StorageMessage::FailedToOpen, hr));
    if (!set.Deserialize(reinterpret_cast<const uint8_t*>(image.data()), image.size()))
      return fail(StorageResult::Fail(StorageMessage::FailedToOpen, STG_E_DOCFILECORRUPT));
  }

  if (IsPasswordProtected(set)) {
    const PropertySection* si = set.FindSection(kFmtidSummaryInformation);
    std::string lastAuthor = si ? si->GetString(kPidsiLastAuthor) : std::string();
    std::string typed;
    if (!options.askPassword || !options.askPassword(lastAuthor, &typed))
      return fail(StorageResult::Quiet());
    if (!PasswordMatches(set, typed, PlatformCaseFold()))
      return fail(StorageResult::Fail(StorageMessage::IncorrectPassword));
  }

  // A property set without the script section or its version is not ours.
  const PropertySection* script = set.FindSection(kFmtidScriptInfo);
  int32_t versionValue = 0;
  if (!script || !script->GetI4(kPidScriptVersion, &versionValue))
    return fail(StorageResult::Fail(StorageMessage::UnrecognizedFormat));
  uint16_t version = static_cast<uint16_t>(static_cast<uint32_t>(versionValue) >> 16);
  if (version > 0x200) return fail(StorageResult::Fail(StorageMessage::NewerVersion));
  if (version < 0x200 && version != 0x100)
    return fail(StorageResult::Fail(StorageMessage::OlderVersion));

  {
    CQxOleStream text;
    text.invertOnRead = version == 0x200;
    hr =
        text.OpenForRead(storage.get(), version == 0x200 ? kSourceStreamName : kContentsStreamName);
    if (FAILED(hr)) return fail(StorageResult::Fail(MessageForStatus(hr, false), hr));
    ULONGLONG remaining = 0;
    hr = text.Length(&remaining);
    if (FAILED(hr)) return fail(StorageResult::Fail(MessageForStatus(hr, false), hr));
    if (options.maxTextBytes && remaining > options.maxTextBytes)
      return fail(StorageResult::Fail(StorageMessage::FailedToOpen));
    char piece[kTextPieceSize];
    while (remaining > 0) {
      ULONG want = static_cast<ULONG>(remaining < sizeof piece ? remaining : sizeof piece);
      ULONG got = 0;
      hr = text.Read(piece, want, &got);
      if (FAILED(hr)) return fail(StorageResult::Fail(MessageForStatus(hr, false), hr));
      if (got > 0 && !sink->AppendText(piece, got))
        return fail(StorageResult::Fail(StorageMessage::FailedToOpen));
      if (got < want) break;  // a short read ends the text
      remaining -= got;
    }
  }

  sink->EndText();
  state->summaryInfo = std::move(set);
  state->formatVersion = version;
  state->isStorageFile = true;
  state->saveAsScript = true;
  return StorageResult::Success();
}

// ---- saving ----

namespace {

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

// Checks that `path` could be replaced by a save: not a directory, not
// read-only, not held open by another process.
HRESULT ProbeTarget(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    return (error == ERROR_FILE_NOT_FOUND) ? S_OK : StatusFromWin32(error);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return E_FAIL;
  if (attributes & FILE_ATTRIBUTE_READONLY) return STG_E_ACCESSDENIED;
  HANDLE probe = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return StatusFromWin32(GetLastError());
  CloseHandle(probe);
  return S_OK;
}

// A temporary file beside `path`, removed unless Keep() is called.
class TempFile {
 public:
  HRESULT Make(const std::string& path) {
    char name[MAX_PATH];
    if (!GetTempFileNameA(DirectoryOf(path).c_str(), "qxs", 0, name))
      return StatusFromWin32(GetLastError());
    name_ = name;
    return S_OK;
  }
  ~TempFile() {
    if (!name_.empty()) DeleteFileA(name_.c_str());
  }
  const std::string& name() const { return name_; }
  // Moves the temporary file over `path`. A replaced file's creation time and
  // attributes (hidden, system, archive, ...) carry over to the new one, as
  // they would had it been rewritten in place.
  HRESULT ReplaceTarget(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA old;
    bool existed = GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &old) != 0;
    if (!MoveFileExA(name_.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return StatusFromWin32(GetLastError());
    name_.clear();
    if (existed) {
      HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        SetFileTime(file, &old.ftCreationTime, nullptr, nullptr);
        CloseHandle(file);
      }
      DWORD keep =
          old.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
      if (keep) SetFileAttributesA(path.c_str(), keep);
    }
    return S_OK;
  }

 private:
  std::string name_;
};

HRESULT Inject(const SaveOptions& options, SavePoint point) {
  return options.fault ? options.fault(point) : S_OK;
}

// Writes every line with its line break through `write` in pieces of about
// 1 MB (fewer, larger writes let the compound file grow in fewer steps).
template <class Write>
HRESULT WriteTextBlock(const ScriptTextSource& text, const SaveOptions& options, Write write) {
  std::string buffer;
  buffer.reserve((1 << 20) + 4096);
  size_t lines = text.LineCount();
  for (size_t i = 0; i < lines; ++i) {
    buffer += text.LineText(i);
    buffer += text.LineEnd(i);
    if (buffer.size() >= (1u << 20) || (i + 1 == lines && !buffer.empty())) {
      HRESULT hr = write(buffer.data(), buffer.size());
      if (FAILED(hr)) return hr;
      buffer.clear();
      hr = Inject(options, SavePoint::SourcePart);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

// Copies one stream or storage (with everything below it) by name. The
// element is opened and copied explicitly rather than through MoveElementTo,
// which not every compound-file implementation provides.
HRESULT CopyElement(IStorage* from, IStorage* to, const std::wstring& name, DWORD type) {
  if (type == STGTY_STREAM) {
    ComRef<IStream> in, out;
    HRESULT hr = from->OpenStream(name.c_str(), nullptr, kModeStreamRead, 0, in.out());
    if (SUCCEEDED(hr)) hr = to->CreateStream(name.c_str(), kModeStreamCreate, 0, 0, out.out());
    if (FAILED(hr)) return hr;
    ULARGE_INTEGER all;
    all.QuadPart = ~0ULL;
    return in->CopyTo(out.get(), all, nullptr, nullptr);
  }
  if (type == STGTY_STORAGE) {
    ComRef<IStorage> in, out;
    HRESULT hr = from->OpenStorage(name.c_str(), nullptr, kModeStreamRead, nullptr, 0, in.out());
    if (SUCCEEDED(hr))
      hr = to->CreateStorage(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                             0, out.out());
    if (FAILED(hr)) return hr;
    return in->CopyTo(0, nullptr, nullptr, out.get());
  }
  return S_OK;  // property storages and lock bytes are not carried over
}

// Copies every element of `from` into `to` except the streams a save writes.
HRESULT CopyOtherElements(IStorage* from, IStorage* to, bool dropContents) {
  ComRef<IEnumSTATSTG> elements;
  HRESULT hr = from->EnumElements(0, nullptr, 0, elements.out());
  if (FAILED(hr)) return hr;
  const std::wstring skip[] = {Widen(kSummaryStreamName), Widen(kSourceStreamName),
                               Widen(kContentsStreamName)};
  for (;;) {
    STATSTG stat;
    std::memset(&stat, 0, sizeof stat);
    ULONG fetched = 0;
    hr = elements->Next(1, &stat, &fetched);
    if (FAILED(hr)) return hr;
    if (hr != S_OK || fetched == 0) break;
    std::wstring name = stat.pwcsName ? stat.pwcsName : L"";
    CoTaskMemFree(stat.pwcsName);
    if (name == skip[0] || name == skip[1] || (dropContents && name == skip[2])) continue;
    hr = CopyElement(from, to, name, stat.type);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

StorageResult SaveScriptFile(const std::string& path, bool savingToSamePath, ScriptDocState* state,
                             const ScriptTextSource& text, const SaveOptions& options) {
  auto oleFail = [](HRESULT hr) { return StorageResult::Fail(MessageForStatus(hr, true), hr); };
  auto fileFail = [](HRESULT hr) { return StorageResult::Fail(StorageMessage::FailedToSave, hr); };

  // The file being replaced, when updating a script file in place: its other
  // elements are carried over, and it stays locked until the new one is ready.
  ComRef<IStorage> old;
  bool created = true;
  if (savingToSamePath && state->isStorageFile) {
    // The file is replaced rather than written in place, which a read-only
    // attribute alone would not stop.
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
      return oleFail(STG_E_ACCESSDENIED);
    // A damaged file is replaced by a new one, as a file that is not a
    // compound file is: its other elements cannot be read safely.
    HRESULT hr = CheckCompoundStructure(path);
    if (SUCCEEDED(hr)) hr = OpenCompoundFileForUpdate(path, old.out());
    if (SUCCEEDED(hr)) {
      created = false;
    } else if (hr != STG_E_FILEALREADYEXISTS && hr != STG_E_DOCFILECORRUPT) {
      // 0x80030050: the file exists but is not a compound file.
      return oleFail(hr);
    }
  }
  if (created) {
    if (options.beforeCreate) options.beforeCreate();
    HRESULT hr = ProbeTarget(path);
    if (FAILED(hr)) return oleFail(hr);
  }

  TempFile temp;
  HRESULT hr = temp.Make(path);
  if (FAILED(hr)) return oleFail(hr);
  ComRef<IStorage> storage;
  hr = CreateCompoundFile(temp.name(), storage.out());
  if (SUCCEEDED(hr)) hr = Inject(options, SavePoint::Created);
  if (FAILED(hr)) return oleFail(hr);
  if (old) {
    hr = CopyOtherElements(old.get(), storage.get(), state->formatVersion == 0x100);
    if (FAILED(hr)) return oleFail(hr);
  }

  // The property set, updated on a copy so that a failed save changes nothing.
  PropertySet set = state->summaryInfo;
  UpdateSummaryForSave(&set, created, options.now ? options.now() : CurrentFiletime(),
                       options.defaultAuthor, options.appName);
  std::string image;
  if (!set.Serialize(&image)) return fileFail(E_FAIL);
  {
    CQxOleStream summary;
    hr = summary.CreateReplacing(storage.get(), kSummaryStreamName);
    if (SUCCEEDED(hr)) hr = summary.Write(image.data(), static_cast<ULONG>(image.size()));
    if (SUCCEEDED(hr)) hr = Inject(options, SavePoint::SummaryWritten);
    if (FAILED(hr)) return fileFail(hr);
  }
  {
    CQxOleStream source;
    source.invertOnWrite = true;
    hr = source.CreateReplacing(storage.get(), kSourceStreamName);
    if (SUCCEEDED(hr)) {
      hr = WriteTextBlock(text, options, [&source](const char* data, size_t size) {
        return source.Write(data, static_cast<ULONG>(size));
      });
    }
    if (FAILED(hr)) return fileFail(hr);
  }
  hr = WriteRootClassId(storage.get(), kClsidScriptStorage);
  if (SUCCEEDED(hr)) hr = Inject(options, SavePoint::BeforeCommit);
  if (SUCCEEDED(hr)) hr = CommitStorage(storage.get());
  if (FAILED(hr)) return oleFail(hr);
  storage.Reset();
  old.Reset();
  hr = Inject(options, SavePoint::BeforeReplace);
  if (SUCCEEDED(hr)) hr = temp.ReplaceTarget(path);
  if (FAILED(hr)) return oleFail(hr);

  state->summaryInfo = std::move(set);
  state->isStorageFile = true;
  state->saveAsScript = true;
  state->formatVersion = 0x200;
  return StorageResult::Success();
}

StorageResult SaveTextFile(const std::string& path, ScriptDocState* state,
                           const ScriptTextSource& text, const SaveOptions& options) {
  auto fail = [](HRESULT hr) { return StorageResult::Fail(MessageForStatus(hr, true), hr); };
  HRESULT hr = ProbeTarget(path);
  if (FAILED(hr)) return fail(hr);
  TempFile temp;
  hr = temp.Make(path);
  if (FAILED(hr)) return fail(hr);
  HANDLE file = CreateFileA(temp.name().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail(StatusFromWin32(GetLastError()));
  hr = Inject(options, SavePoint::Created);
  if (SUCCEEDED(hr)) {
    hr = WriteTextBlock(text, options, [file](const char* data, size_t size) -> HRESULT {
      DWORD written = 0;
      if (!WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr))
        return StatusFromWin32(GetLastError());
      return written == size ? S_OK : STG_E_WRITEFAULT;
    });
  }
  if (SUCCEEDED(hr) && !FlushFileBuffers(file)) hr = StatusFromWin32(GetLastError());
  CloseHandle(file);
  if (SUCCEEDED(hr)) hr = Inject(options, SavePoint::BeforeReplace);
  if (SUCCEEDED(hr)) hr = temp.ReplaceTarget(path);
  if (FAILED(hr)) return fail(hr);
  state->isStorageFile = false;
  state->saveAsScript = false;
  state->formatVersion = 0;
  return StorageResult::Success();
}

}  // namespace qx
