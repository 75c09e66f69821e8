#include "editor/storage/QxOleDocument.h"

#include <cstring>

#include "core/storage/Password.h"
#include "editor/storage/PasswordDialog.h"
#include "editor/storage/SaveOptionsDialog.h"
#include "editor/storage/SummaryInfoDialog.h"
#include "fw/App.h"
#include "fw/FilePath.h"
#include "fw/Wnd.h"
#include "fw/Seams.h"
#include "fw/Strings.h"
#include "resources/saveoptions_ids.h"

namespace qx {

// ---- BufferedScriptText ----

void BufferedScriptText::ClearText() {
  lines_.assign(1, std::string());
  splitter_.Reset();
  layout_.Reset();
}

bool BufferedScriptText::AppendText(const char* data, size_t size) {
  std::string text;
  splitter_.Feed(data, size, &text);
  size_t start = 0;
  for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
    lines_.back().append(text, start, lf - start);
    lines_.emplace_back();
    start = lf + 1;
  }
  lines_.back().append(text, start, std::string::npos);
  return true;
}

void BufferedScriptText::EndText() {
  splitter_.Finish();
  layout_.Loaded(splitter_.Breaks());
}

std::string BufferedScriptText::Block() const {
  std::string out;
  for (size_t i = 0; i < lines_.size(); ++i) out += lines_[i] + LineEnd(i);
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

// The sink of an open: the text block is gathered here and reaches the
// document only once the whole file has been read, so a failed open leaves
// the document as it was.
class StagingSink : public ScriptTextSink {
 public:
  void ClearText() override { block.clear(); }
  bool AppendText(const char* data, size_t size) override {
    block.append(data, size);
    return true;
  }
  std::string block;
};

// The last-write time of a file in seconds since 1970; false when its status
// cannot be read.
bool ReadFileTime(const std::string& path, int64_t* seconds) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (path.empty() || !GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
    return false;
  uint64_t ft = data.ftLastWriteTime.dwLowDateTime |
                (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32);
  constexpr uint64_t kUnixEpoch = 116444736000000000ULL;  // 1970-01-01 in 100 ns units
  *seconds = ft >= kUnixEpoch ? static_cast<int64_t>((ft - kUnixEpoch) / 10000000ULL)
                              : -static_cast<int64_t>((kUnixEpoch - ft) / 10000000ULL);
  return true;
}

HWND MainWindow() {
  fw::CWinApp* app = fw::AfxGetApp();
  return app && app->MainWnd() ? app->MainWnd()->GetSafeHwnd() : nullptr;
}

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
  fileTime_ = 0;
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
  // The file is read aside: a missing, locked, damaged, refused or cancelled
  // file leaves the document's text, state and modified flag as they were.
  ScriptDocState read = state_;
  StagingSink staged;
  StorageResult r = OpenScriptFile(path, &read, &staged, options);
  if (!r.ok()) {
    ReportSaveLoadException(path, r, false, StorageMessage::FailedToOpen);
    return false;
  }
  DeleteContents();
  ScriptTextView* text = Text();
  text->ClearText();
  SetModifiedFlag(true);  // while loading
  for (size_t at = 0; at < staged.block.size(); at += kTextPieceSize) {
    size_t n =
        staged.block.size() - at < kTextPieceSize ? staged.block.size() - at : kTextPieceSize;
    if (!text->AppendText(staged.block.data() + at, n)) {
      text->ClearText();
      ReportSaveLoadException(path, StorageResult::Fail(StorageMessage::FailedToOpen), false,
                              StorageMessage::FailedToOpen);
      return false;
    }
  }
  text->EndText();
  state_ = std::move(read);
  SetModifiedFlag(false);
  ReadFileTime(path, &fileTime_);
  return true;
}

bool CQxOleDocument::OnSaveDocument(const char* pathText) {
  std::string path = pathText;
  savingToSamePath_ = fw::SameFilePath(path, GetPathName());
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

bool CQxOleDocument::DoSave(const std::string& path, bool replace) {
  std::string target = path;
  if (target.empty()) {
    fw::FileDialogCall call;
    call.owner = MainWindow();
    call.open = false;
    call.path = m_pathName.empty() ? m_title : m_pathName;
    int index = 1;
    call.filter = SaveFilter(&index);
    if (!call.filter.empty()) call.filter.push_back('\0');  // the list ends with an empty string
    call.filterIndex = index;
    call.defaultExt = DefaultExtension();
    call.title = "Save As";
    call.helpTopic = "Save As Dialog Box (Editor)";
    call.templateId = IDD_SAVEAS_OPTIONS;
    call.templateInstance = fw::ResourceInstance();
    call.onTemplateCommand = [this](HWND fileDialog, int id) {
      if (id == IDC_SAVEAS_OPTIONS) OnSaveAsOptions(fileDialog);
    };
    if (!fw::RunFileDialog(call)) return false;
    OnSaveFilterChosen(call.filterIndex);
    target = call.path;
  }
  // A failed save leaves no file behind (it writes beside the target and
  // only then moves over it), so nothing is deleted here: the target named in
  // the dialog may be an existing file the user chose to replace.
  if (!OnSaveDocument(target.c_str())) return false;
  if (replace) {
    SetPathName(target);
    ReadFileTime(GetPathName(), &fileTime_);
  }
  return true;
}

bool CQxOleDocument::OnSaveAsOptions(HWND fileDialog) {
  bool changed = false;
  if (!EditSaveOptions(fileDialog ? fileDialog : MainWindow(), &state_.summaryInfo, &changed))
    return false;
  if (changed) SetModifiedFlag(true);
  if (fileDialog) {
    // Nothing to cancel any more: the protection is already the document's.
    SetDlgItemTextA(fileDialog, IDCANCEL, "Close");
    if (HWND ok = GetDlgItem(fileDialog, IDOK))
      SendMessageA(fileDialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ok), TRUE);
  }
  return true;
}

bool CQxOleDocument::FileTimeChanged() const {
  int64_t now = 0;
  return ReadFileTime(m_pathName, &now) && now != fileTime_;
}

}  // namespace qx
