// qxs on Windows: the editor's storage code on the platform's compound files.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <ctime>

#include "editor/storage/OleStorage.h"
#include "editor/storage/ScriptFile.h"
#include "tools/qxs/ScriptIo.h"

namespace qxs {

namespace {

// Collects the text that the storage layer streams out into the caller's string: ClearText empties
// it, and each AppendText adds bytes and always reports success.
class StringSink : public qx::ScriptTextSink {
 public:
  explicit StringSink(std::string* out) : out_(out) {}
  void ClearText() override { out_->clear(); }
  bool AppendText(const char* data, size_t size) override {
    out_->append(data, size);
    return true;
  }

 private:
  std::string* out_;
};

// Turns a storage message and the file's path into the text the editor would show for that case.
Failure Message(qx::StorageMessage m, const std::string& path) {
  return qx::FormatStorageMessage(m, path);
}

// Returns the folder part for temporary files, keeping a root's trailing separator: "C:\a.qxs"
// gives "C:\", "/x" gives "/", "a\b\c.qxs" gives "a\b", and a bare "c.qxs" gives ".".
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

// A temporary file beside the target, deleted unless it was moved over it.
class TempBeside {
 public:
  // GetTempFileNameA with a zero unique number creates an empty file in the target's folder, so
  // the later move stays on one volume and the name is already reserved.
  HRESULT Make(const std::string& target) {
    char name[MAX_PATH];
    if (!GetTempFileNameA(DirectoryOf(target).c_str(), "qxs", 0, name))
      return qx::StatusFromWin32(GetLastError());
    name_ = name;
    return S_OK;
  }
  // A temporary file that was never moved over the target is removed here, so every early return
  // in the writers cleans up after itself.
  ~TempBeside() {
    if (!name_.empty()) DeleteFileA(name_.c_str());
  }
  const std::string& name() const { return name_; }
  // Replaces the target in one step and flushes before returning; clearing the name afterwards
  // keeps the destructor from deleting the file that now holds the target's contents.
  HRESULT MoveOver(const std::string& target) {
    if (!MoveFileExA(name_.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return qx::StatusFromWin32(GetLastError());
    name_.clear();
    return S_OK;
  }

 private:
  std::string name_;
};

// The target may be replaced: not a directory, not read-only, not locked.
HRESULT ProbeTarget(const std::string& path) {
  // A path that does not exist yet is acceptable, since the move will create it.
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return S_OK;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return E_FAIL;
  if (attributes & FILE_ATTRIBUTE_READONLY) return STG_E_ACCESSDENIED;
  // Opening for writing with no sharing fails while another process holds the file, so a locked
  // target is reported before any temporary file is made.
  HANDLE probe = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return qx::StatusFromWin32(GetLastError());
  CloseHandle(probe);
  return S_OK;
}

}  // namespace

Failure ReadScript(const std::string& path, const std::string* password, ScriptData* out) {
  qx::OpenOptions options;
  std::string typed = password ? *password : std::string();
  // Every password prompt gets the same answer: the given password, or an empty one when none was
  // passed.
  options.askPassword = [typed](const std::string&, std::string* answer) {
    *answer = typed;
    return true;
  };
  qx::ScriptDocState state;
  StringSink sink(&out->text);
  qx::StorageResult r = qx::OpenScriptFile(path, &state, &sink, options);
  if (!r.ok()) {
    // The sink may already hold part of the text, so it is emptied and a failed read never returns
    // half a script.
    out->text.clear();
    // Lets a caller such as textconv tell a refused password apart from other failures.
    out->passwordRefused = r.message == qx::StorageMessage::IncorrectPassword;
    return Message(r.status == qx::StorageResult::Status::Failed ? r.message
                                                                 : qx::StorageMessage::FailedToOpen,
                   path);
  }
  out->compound = state.isStorageFile;
  out->version = state.formatVersion;
  out->set = state.summaryInfo;
  return Failure();
}

// Reads only the summary stream, without asking for a password, so the summary of a protected
// script can still be shown.
Failure ReadSummary(const std::string& path, qx::PropertySet* set) {
  qx::ComRef<IStorage> storage;
  HRESULT hr = qx::OpenCompoundFileForRead(path, storage.out());
  if (FAILED(hr)) return Message(qx::MessageForStatus(hr, false), path);
  qx::CQxOleStream summary;
  hr = summary.OpenForRead(storage.get(), qx::kSummaryStreamName);
  ULONGLONG length = 0;
  if (SUCCEEDED(hr)) hr = summary.Length(&length);
  if (FAILED(hr)) return Message(qx::MessageForStatus(hr, false), path);
  // Streams over 16 MiB (16u << 20 = 16777216 bytes) are refused before the buffer is allocated.
  if (length > (16u << 20)) return Message(qx::StorageMessage::FailedToOpen, path);
  std::string image(static_cast<size_t>(length), '\0');
  ULONG got = 0;
  // An empty stream is not read; got stays 0, which equals length, and the empty image goes to
  // Deserialize.
  if (length > 0) hr = summary.Read(&image[0], static_cast<ULONG>(length), &got);
  if (FAILED(hr) || got != length ||
      !set->Deserialize(reinterpret_cast<const uint8_t*>(image.data()), image.size()))
    return Message(qx::StorageMessage::FailedToOpen, path);
  return Failure();
}

Failure WriteScript(const std::string& path, const qx::PropertySet& set, const std::string& text) {
  auto fail = [&path](HRESULT hr) { return Message(qx::MessageForStatus(hr, true), path); };
  std::string image;
  // The property set is serialized before anything touches the disk, so a set that cannot be saved
  // leaves no file behind.
  if (!set.Serialize(&image)) return Message(qx::StorageMessage::FailedToSave, path);
  HRESULT hr = ProbeTarget(path);
  if (FAILED(hr)) return fail(hr);
  TempBeside temp;
  hr = temp.Make(path);
  if (FAILED(hr)) return fail(hr);
  {
    qx::ComRef<IStorage> storage;
    hr = qx::CreateCompoundFile(temp.name(), storage.out());
    if (FAILED(hr)) return fail(hr);
    qx::CQxOleStream summary;
    hr = summary.CreateReplacing(storage.get(), qx::kSummaryStreamName);
    if (SUCCEEDED(hr)) hr = summary.Write(image.data(), static_cast<ULONG>(image.size()));
    summary.Close();
    // Format 0x100 stores the text in the contents stream as it is; any other version writes the
    // source stream with invertOnWrite set.
    bool old = qx::ScriptFormatVersion(set) == 0x100;
    qx::CQxOleStream source;
    source.invertOnWrite = !old;
    if (SUCCEEDED(hr))
      hr = source.CreateReplacing(storage.get(),
                                  old ? qx::kContentsStreamName : qx::kSourceStreamName);
    // Empty text still creates the stream but writes nothing to it.
    if (SUCCEEDED(hr) && !text.empty())
      hr = source.Write(text.data(), static_cast<ULONG>(text.size()));
    source.Close();
    if (SUCCEEDED(hr)) hr = qx::WriteRootClassId(storage.get(), qx::kClsidScriptStorage);
    if (SUCCEEDED(hr)) hr = qx::CommitStorage(storage.get());
    if (FAILED(hr)) return Message(qx::StorageMessage::FailedToSave, path);
  }
  hr = temp.MoveOver(path);
  return FAILED(hr) ? fail(hr) : Failure();
}

// Missing files and missing folders both map to FileNotFound, and a sharing violation maps to the
// message for a file in use.
Failure ReadPlainFile(const std::string& path, std::string* bytes) {
  HANDLE f =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    qx::StorageMessage m =
        (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            ? qx::StorageMessage::FileNotFound
            : qx::MessageForStatus(error == ERROR_SHARING_VIOLATION ? STG_E_SHAREVIOLATION : E_FAIL,
                                   false);
    return Message(m, path);
  }
  char buffer[65536];
  DWORD got = 0;
  bytes->clear();
  BOOL ok;
  // The loop ends either at end of file (ok with zero bytes read) or on a read error, which makes
  // ok false.
  while ((ok = ReadFile(f, buffer, sizeof buffer, &got, nullptr)) && got > 0)
    bytes->append(buffer, got);
  CloseHandle(f);
  return ok ? Failure() : Message(qx::StorageMessage::FailedToOpen, path);
}

Failure WritePlainFile(const std::string& path, const std::string& bytes) {
  auto fail = [&path](HRESULT hr) { return Message(qx::MessageForStatus(hr, true), path); };
  HRESULT hr = ProbeTarget(path);
  if (FAILED(hr)) return fail(hr);
  TempBeside temp;
  hr = temp.Make(path);
  if (FAILED(hr)) return fail(hr);
  HANDLE f = CreateFileA(temp.name().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return fail(qx::StatusFromWin32(GetLastError()));
  DWORD written = 0;
  // Empty content skips WriteFile, leaving the empty temporary file that GetTempFileNameA created.
  BOOL ok = bytes.empty() ||
            (WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
             written == bytes.size());
  CloseHandle(f);
  if (!ok) return Message(qx::StorageMessage::FailedToSave, path);
  hr = temp.MoveOver(path);
  return FAILED(hr) ? fail(hr) : Failure();
}

// A folder that already exists counts as success.
Failure MakeDirectory(const std::string& path) {
  if (CreateDirectoryA(path.c_str(), nullptr)) return Failure();
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return Failure();
  return Message(qx::MessageForStatus(qx::StatusFromWin32(GetLastError()), true), path);
}

bool StartPlatform() {
  return SUCCEEDED(CoInitialize(nullptr));
}

void StopPlatform() {
  CoUninitialize();
}

uint64_t NowFiletime() {
  return qx::CurrentFiletime();
}

// Returns the low word of GetVersion, which holds the major version in its low byte and the minor
// version in its high byte.
uint16_t PlatformVersionWord() {
  return LOWORD(GetVersion());
}

// Mixing the process id into the time gives two runs started in the same second different seeds.
unsigned RandomSeed() {
  return static_cast<unsigned>(std::time(nullptr)) ^ GetCurrentProcessId();
}

// Keeps the C runtime from translating bytes written to stdout, so text and CR LF pairs come out
// unchanged.
void SetBinaryOutput() {
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace qxs
