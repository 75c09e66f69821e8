/*
 * Manages the script document's lifetime and its file operations. The constructor makes this
 * document the application's current one, reads the compile, run and misc options, and registers
 * the run and option commands. The destructor writes the same options back. New and Open reset the
 * module number and refresh the breakpoints. A save moves the breakpoints on Save As and compiles
 * a script-format document without reporting. Engine queries for the host name and script info get
 * an answer only while the engine is loaded.
 */
#include "editor/app/QxeditDoc.h"

#include "core/settings/SettingsFormats.h"
#include "editor/app/Breakpoints.h"
#include "editor/app/EditorSettings.h"
#include "editor/app/QxeditApp.h"
#include "editor/app/QxeditView.h"
#include "editor/debug/EngineApi.h"
#include "fw/App.h"
#include "fw/FilePath.h"
#include "fw/Ids.h"
#include "fw/Seams.h"
#include "fw/Strings.h"

namespace s = qx::settings;

namespace {
// The engine decides what a file is (script, text, missing, unknown).
class EngineScriptInfo : public qx::ScriptInfoQuery {
 public:
  // The engine's 32-bit code goes out through the long pointer, and the engine's own return value
  // is passed back unchanged.
  int GetScriptInfo(const std::string& path, long* code) override {
    int32_t out = 0;
    int result = qx::Eng().EngGetScriptInfo(static_cast<int32_t>(QxeditApp().engineHandle),
                                            path.c_str(), &out);
    *code = out;
    return result;
  }
};
}  // namespace

CQxeditDoc::CQxeditDoc() {
  QxeditApp().currentDocument = this;
  requireDim = ReadFlagSetting(s::kCompileOptions, s::kRequireDim);
  requireSubDecl = ReadFlagSetting(s::kCompileOptions, s::kRequireSubDecl);
  autoSaveRun = ReadFlagSetting(s::kRunOptions, s::kAutoSaveRun);
  defaultAuthor = s::CutDefaultAuthor(ReadTextSetting(s::kMiscOptions, s::kDefaultAuthor));
  promptForSummary = ReadFlagSetting(s::kMiscOptions, s::kPromptForSummary);
  RegisterRunCommands();
  RegisterOptionCommands();
}

CQxeditDoc::~CQxeditDoc() {
  WriteFlagSetting(s::kCompileOptions, s::kRequireDim, requireDim);
  WriteFlagSetting(s::kCompileOptions, s::kRequireSubDecl, requireSubDecl);
  WriteFlagSetting(s::kRunOptions, s::kAutoSaveRun, autoSaveRun);
  WriteTextSetting(s::kMiscOptions, s::kDefaultAuthor, defaultAuthor);
  WriteFlagSetting(s::kMiscOptions, s::kPromptForSummary, promptForSummary);
  // The pointer is cleared only if it still names this document, so a newer document that took its
  // place keeps the entry.
  if (QxeditApp().currentDocument == this) QxeditApp().currentDocument = nullptr;
}

qx::ScriptTextView* CQxeditDoc::TextView() {
  auto* view = dynamic_cast<CQxeditView*>(GetView());
  // A view whose window does not exist yet counts as no view, so callers get null rather than an
  // uncreated text control.
  return view && view->m_hWnd ? &view->Text() : nullptr;
}

std::string CQxeditDoc::HostAppName() const {
  if (!qx::Engine::IsLoaded()) return std::string();
  char name[32] = {};
  qx::Eng().EngGetAppName(static_cast<int32_t>(QxeditApp().engineHandle), name);
  // The engine writes into a fixed 32-byte buffer, so the last byte is forced to zero to end the
  // string inside it.
  name[sizeof name - 1] = '\0';
  return name;
}

qx::ScriptInfoQuery* CQxeditDoc::ScriptInfo() {
  // One stateless instance is shared by every document and forwards each query with the current
  // engine handle.
  static EngineScriptInfo engineInfo;
  return qx::Engine::IsLoaded() ? &engineInfo : nullptr;
}

bool CQxeditDoc::OnNewDocument() {
  // The empty path names the unsaved script, so this drops breakpoints left on an earlier untitled
  // document.
  BreakpointList::Instance().RemoveFileBreakpoints(std::string());
  QxeditApp().documentModule = 0;
  if (!qx::CQxOleDocument::OnNewDocument()) return false;
  // Set only after the base call succeeds; it keeps Save, Save As and the debug commands disabled.
  untouchedNew = true;
  return true;
}

bool CQxeditDoc::OnOpenDocument(const char* path) {
  // A file that cannot be opened leaves the current script, its marks and
  // its run bindings as they were.
  if (!qx::CQxOleDocument::OnOpenDocument(path)) return false;
  QxeditApp().documentModule = 0;
  if (auto* view = dynamic_cast<CQxeditView*>(GetView())) {
    // Marks left by the previous script (the traced line and the error line) are dropped with its
    // text.
    view->Text().FinishLoad();
    view->tracedMarked = false;
    view->errorMarked = false;
  }
  untouchedNew = false;
  BreakpointList::Instance().ShowBreakpoints(path);
  return true;
}

bool CQxeditDoc::OnSaveDocument(const char* path) {
  if (!qx::CQxOleDocument::OnSaveDocument(path)) return false;
  // A saved document is no longer untouched, which enables Save, Save As and debugging.
  untouchedNew = false;
  return true;
}

bool CQxeditDoc::DoSave(const std::string& path, bool replace) {
  // Taken before the base save, because a Save As changes the path name.
  const std::string oldPath = GetPathName();
  if (!qx::CQxOleDocument::DoSave(path, replace)) return false;
  // Save As: the breakpoints move with the script to its new name; a
  // cancelled or failed Save As keeps them under the old one.
  if (replace && !fw::SameFilePath(GetPathName(), oldPath))
    BreakpointList::Instance().RemoveFileBreakpoints(oldPath);
  BreakpointList::Instance().CollectBreakpoints();
  // A saved script-format document is compiled at once, without reporting,
  // under the name it was just saved to.
  if (scriptFormat()) Compile(false, replace ? GetPathName() : path);
  return true;
}

bool CQxeditDoc::SaveModified() {
  // An unmodified document closes without a question.
  if (!IsModified()) return true;
  // The question names the script's full path.
  const std::string name = GetPathName().empty() ? GetTitle() : GetPathName();
  std::string pattern = fw::LoadStr(AFX_IDP_ASK_TO_SAVE);
  // This fallback is used when the resource string is missing.
  if (pattern.empty()) pattern = "Save changes to %1?";
  switch (fw::MessageBoxText(fw::FormatMessageText(pattern, name), MB_YESNOCANCEL)) {
    case IDCANCEL:
      return false;
    case IDYES:
      // The save's result decides, so a failed or cancelled save also cancels the close.
      return DoFileSave();
    default:
      // No, and any other answer, discards the changes.
      return true;
  }
}

std::string CQxeditDoc::OpenFilter(int* firstIndex) const {
  *firstIndex = 2;
  return fw::FilterFromResource(fw::LoadStr(1042));
}

std::string CQxeditDoc::SaveFilter(int* firstIndex) const {
  *firstIndex = 1;
  return fw::FilterFromResource(fw::LoadStr(1043));
}
