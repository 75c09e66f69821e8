#include "editor/storage/QxOleDocument.h"

#include <cstring>

#include "core/storage/Password.h"
#include "editor/storage/PasswordDialog.h"
#include "editor/storage/SummaryInfoDialog.h"
#include "fw/App.h"
#include "fw/Wnd.h"
#include "fw/Seams.h"
#include "fw/Strings.h"

namespace qx {

// ---- BufferedScriptText ----

void BufferedScriptText::ClearText() {
  lines_.clear();
  pendingCr_ = false;
  open_ = false;
}

bool BufferedScriptText::AppendText(const char* data, size_t size) {
  size_t i = 0;
  while (i < size) {
    if (!open_) {
      lines_.emplace_back();
      open_ = true;
    }
    // Up to the next LF in one append.
    const void* lf = std::memchr(data + i, '\n', size - i);
    size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - data) : size;
    if (end > i) {
      lines_.back().append(data + i, end - i);
      pendingCr_ = data[end - 1] == '\r';
    }
    i = end;
    if (!lf) break;
    ++i;  // the LF
    if (pendingCr_) {
      lines_.back().pop_back();  // CR LF ends the line (it may span two pieces)
      open_ = false;
    } else {
      lines_.back().push_back('\n');  // a LF alone stays in the line
    }
    pendingCr_ = false;
  }
  return true;
}

std::string BufferedScriptText::Block() const {
  std::string out;
  for (const std::string& line : lines_) out += line + "\r\n";
  return out;
}

// ---- CQxOleDocument ----

namespace {

// Wait cursor for the duration of an open or a save.
class WaitCursor {
 public:
  WaitCursor() : old_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(old_); }

 private:
  HCURSOR old_;
};

// The sink of an open: clearing the text also clears the document.
class ClearingSink : public ScriptTextSink {
 public:
  ClearingSink(fw::CDocument* doc, ScriptTextSink* text) : doc_(doc), text_(text) {}
  void ClearText() override {
    doc_->DeleteContents();
    text_->ClearText();
    doc_->SetModifiedFlag(true);  // while loading
  }
  bool AppendText(const char* data, size_t size) override { return text_->AppendText(data, size); }

 private:
  fw::CDocument* doc_;
  ScriptTextSink* text_;
};

}  // namespace

CQxOleDocument::CQxOleDocument() {
  ResetSummaryInfo();
}

void CQxOleDocument::ResetSummaryInfo() {
  qx::ResetSummaryInfo(&state_.summaryInfo, DefaultAuthor(), HostAppName());
  // The originating system: the platform version word (major in the low byte).
  DWORD version = GetVersion();
  state_.summaryInfo.setOriginatingSystem(OriginatingSystemWord(LOWORD(version)));
}

bool CQxOleDocument::OnNewDocument() {
  if (!fw::CDocument::OnNewDocument()) return false;
  Text()->ClearText();
  state_.isStorageFile = true;
  state_.saveAsScript = true;
  state_.formatVersion = 0x200;
  ResetSummaryInfo();
  return true;
}

bool CQxOleDocument::AskPassword(const std::string& lastAuthor, std::string* typed) {
  fw::CWinApp* app = fw::AfxGetApp();
  HWND owner = app && app->MainWnd() ? app->MainWnd()->GetSafeHwnd() : nullptr;
  CPasswordDialog dialog(owner, lastAuthor);
  if (dialog.DoModal() != IDOK) return false;
  *typed = dialog.password;
  return true;
}

void CQxOleDocument::ShowSummaryPrompt(const std::string& path) {
  fw::CWinApp* app = fw::AfxGetApp();
  HWND owner = app && app->MainWnd() ? app->MainWnd()->GetSafeHwnd() : nullptr;
  EditSummaryInfo(owner, &state_.summaryInfo, path);
}

SaveOptions CQxOleDocument::MakeSaveOptions(const std::string& path) {
  SaveOptions options;
  options.defaultAuthor = DefaultAuthor();
  options.appName = HostAppName();
  options.beforeCreate = [this, path] {
    if (PromptForSummary()) ShowSummaryPrompt(path);
  };
  return options;
}

std::string CQxOleDocument::MessageText(StorageMessage message, const std::string& path) const {
  UINT id = StorageMessageId(message);
  std::string pattern = id ? fw::LoadStr(id) : std::string();
  if (pattern.empty()) return FormatStorageMessage(message, path);
  return fw::FormatMessageText(pattern, path);
}

void CQxOleDocument::ReportSaveLoadException(const std::string& path, const StorageResult& result,
                                             bool saving, StorageMessage defaultMessage) {
  (void)saving;  // the result's message already follows the status mapping for this direction
  if (result.status == StorageResult::Status::Silent) return;
  StorageMessage message = result.message == StorageMessage::None ? defaultMessage : result.message;
  fw::MessageBoxText(MessageText(message, path), MB_OK | MB_ICONEXCLAMATION);
}

bool CQxOleDocument::OnOpenDocument(const char* path) {
  WaitCursor wait;
  OpenOptions options;
  options.info = ScriptInfo();
  options.defaultAuthor = DefaultAuthor();
  options.appName = HostAppName();
  options.askPassword = [this](const std::string& lastAuthor, std::string* typed) {
    return AskPassword(lastAuthor, typed);
  };
  // The document is cleared only once the file is known to be readable, so a
  // missing file leaves the current text as it was.
  ClearingSink sink(this, Text());
  StorageResult r = OpenScriptFile(path, &state_, &sink, options);
  if (!r.ok()) {
    ReportSaveLoadException(path, r, false, StorageMessage::FailedToOpen);
    return false;
  }
  SetModifiedFlag(false);
  return true;
}

bool CQxOleDocument::OnSaveDocument(const char* pathText) {
  std::string path = pathText;
  savingToSamePath_ = path == GetPathName();
  SaveOptions options = MakeSaveOptions(path);
  StorageResult r;
  if (!state_.saveAsScript) {
    if (savingToSamePath_ && state_.isStorageFile &&
        fw::MessageBoxText(MessageText(StorageMessage::ConfirmTextOnly, path),
                           MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
      return false;
    WaitCursor wait;
    r = SaveTextFile(path, &state_, *Text(), options);
  } else {
    if (!state_.isStorageFile &&
        fw::MessageBoxText(MessageText(StorageMessage::ConfirmConversion, path),
                           MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
      return false;
    WaitCursor wait;
    r = SaveScriptFile(path, savingToSamePath_, &state_, *Text(), options);
  }
  if (!r.ok()) {
    ReportSaveLoadException(path, r, true, StorageMessage::FailedToSave);
    return false;
  }
  SetModifiedFlag(false);
  return true;
}

}  // namespace qx
