#pragma once
// Reading and writing script files, without the document framework: the
// compound-file form (summary stream, "Source" complemented for 2.00,
// "Contents" for 1.00) and the text-only form.
//
// A save never leaves a half-written file behind: the new file is built and
// committed beside the target under a temporary name and then moved over the
// target; when updating a script file in place, the old file's other streams
// and storages are copied into the new one first.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/storage/Password.h"
#include "core/storage/PropertySet.h"

namespace qx {

// Texts shown when opening or saving fails. The ids are the string-table ids
// of the editor where it has them (0 where only the built-in text exists).
enum class StorageMessage {
  None,
  FileNotFound,        // "%1\nCannot find this file.\n..."
  UnrecognizedFormat,  // 1063
  FailedToOpen,        // "Failed to open document."
  FailedToSave,        // "Failed to save document."
  WriteDenied,         // "Unable to write to %1, it is read-only or opened by someone else."
  ReadDenied,          // "Unable to read from %1, it is opened by someone else."
  IncorrectPassword,   // 1044
  NewerVersion,        // 1058
  OlderVersion,        // 1059
  ConfirmTextOnly,     // 1060
  ConfirmConversion,   // 1061
};
UINT StorageMessageId(StorageMessage message);
const char* StorageMessageText(StorageMessage message);
// The text with "%1" replaced by `path`.
std::string FormatStorageMessage(StorageMessage message, const std::string& path);

// The status-code mapping of a failed open or save (ReportSaveLoadException).
StorageMessage MessageForStatus(HRESULT status, bool saving);

struct StorageResult {
  enum class Status {
    Ok,
    Failed,  // show `message` (already chosen, see MessageForStatus)
    Silent,  // failed; the user has been told or chose to stop
  };
  Status status = Status::Ok;
  StorageMessage message = StorageMessage::None;
  HRESULT hr = S_OK;  // the OLE status behind a failure, when there was one
  bool ok() const { return status == Status::Ok; }

  static StorageResult Success() { return StorageResult(); }
  static StorageResult Fail(StorageMessage m, HRESULT h = E_FAIL) {
    StorageResult r;
    r.status = Status::Failed;
    r.message = m;
    r.hr = h;
    return r;
  }
  static StorageResult Quiet() {
    StorageResult r;
    r.status = Status::Silent;
    return r;
  }
};

// The format state that CQxOleDocument keeps about its document.
struct ScriptDocState {
  PropertySet summaryInfo;
  uint16_t formatVersion = 0x200;  // 0x200 or 0x100 as read, 0 for text only
  bool isStorageFile = true;       // read from, or last saved to, a compound file
  bool saveAsScript = true;        // the next save writes the script format
  bool scriptFormat() const { return isStorageFile || saveAsScript; }
};

// Receives the text block while a file is read: Clear, then pieces of at most
// kTextPieceSize bytes in file order.
class ScriptTextSink {
 public:
  virtual ~ScriptTextSink() = default;
  virtual void ClearText() = 0;
  virtual bool AppendText(const char* data, size_t size) = 0;
  // The whole block has been appended (it may have been empty).
  virtual void EndText() {}
};
constexpr size_t kTextPieceSize = 4094;

// Gives the lines of the text for a save; each is followed by its line
// break, CR LF unless the source keeps the breaks it was loaded with.
class ScriptTextSource {
 public:
  virtual ~ScriptTextSource() = default;
  virtual size_t LineCount() const = 0;
  virtual std::string LineText(size_t line) const = 0;
  // The bytes written after line `line` (of LineCount() lines).
  virtual const char* LineEnd(size_t line) const {
    (void)line;
    return "\r\n";
  }
};

// The engine's file test (EngGetScriptInfo): nonzero for a compound script
// file; 0 with *code 53 (not found), -20012 (unrecognised) or -20011 (text).
class ScriptInfoQuery {
 public:
  virtual ~ScriptInfoQuery() = default;
  virtual int GetScriptInfo(const std::string& path, long* code) = 0;
};
constexpr long kInfoFileNotFound = 53;
constexpr long kInfoUnrecognized = -20012;
constexpr long kInfoNotCompound = -20011;

// The same test made locally with the platform's compound-file check.
class LocalScriptInfo : public ScriptInfoQuery {
 public:
  int GetScriptInfo(const std::string& path, long* code) override;
};

// Asks for the password of a protected script; false when cancelled.
using PasswordPrompt = std::function<bool(const std::string& lastAuthor, std::string* typed)>;

struct OpenOptions {
  ScriptInfoQuery* info = nullptr;  // null: LocalScriptInfo
  PasswordPrompt askPassword;       // null: a protected script cannot be opened (cancel)
  // Inputs of the summary defaults (ResetSummaryInfo).
  std::string defaultAuthor;
  std::string appName;
  // Refuses text blocks longer than this many bytes (0: no limit).
  uint64_t maxTextBytes = 0;
};

// The opening algorithm: recognises the form, reads the property set, checks
// the password and the version and hands the text to `sink` (ended by
// EndText). On success the state describes the file; on failure the sink has
// been cleared (once the text had begun) and the state is unchanged.
StorageResult OpenScriptFile(const std::string& path, ScriptDocState* state, ScriptTextSink* sink,
                             const OpenOptions& options);

// Points at which a test may make a save fail.
enum class SavePoint {
  Created,         // the new compound file exists
  SummaryWritten,  // the property set stream is written
  SourcePart,      // after each piece of the text block
  BeforeCommit,
  BeforeReplace,  // committed, not yet moved over the target
};

struct SaveOptions {
  std::string defaultAuthor;
  std::string appName;
  // Called before a save creates a new file (the summary prompt).
  std::function<void()> beforeCreate;
  // The clock; null uses the system time. Returns a FILETIME value.
  std::function<uint64_t()> now;
  // A failure to inject, or S_OK to go on.
  std::function<HRESULT(SavePoint)> fault;
};

// The script-format save. `savingToSamePath`: the target is the document's
// own path. On success the state holds the updated property set and the
// script-format flags (version 0x200); on failure it is unchanged and the
// file at `path` is as it was.
StorageResult SaveScriptFile(const std::string& path, bool savingToSamePath, ScriptDocState* state,
                             const ScriptTextSource& text, const SaveOptions& options);

// The text-only save: the text block alone, replacing `path` only once it is
// completely written. On success the state is set to text only.
StorageResult SaveTextFile(const std::string& path, ScriptDocState* state,
                           const ScriptTextSource& text, const SaveOptions& options);

// The platform's upper-case rule for the bytes of the ANSI code page in use
// (the code page scripts are written in), for comparing passwords.
const CaseFold& PlatformCaseFold();

// The current time as a FILETIME value (0 when the clock fails).
uint64_t CurrentFiletime();

}  // namespace qx
