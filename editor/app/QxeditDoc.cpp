#include "editor/app/QxeditDoc.h"

#include "core/settings/SettingsFormats.h"
#include "editor/app/Breakpoints.h"
#include "editor/app/EditorSettings.h"
#include "editor/app/QxeditApp.h"
#include "editor/app/QxeditView.h"
#include "editor/debug/EngineApi.h"
#include "fw/App.h"
#include "fw/Strings.h"

namespace s = qx::settings;

namespace {
// The engine decides what a file is (script, text, missing, unknown).
class EngineScriptInfo : public qx::ScriptInfoQuery {
 public:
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
  if (QxeditApp().currentDocument == this) QxeditApp().currentDocument = nullptr;
}

qx::ScriptTextView* CQxeditDoc::TextView() {
  auto* view = dynamic_cast<CQxeditView*>(GetView());
  return view && view->m_hWnd ? &view->Text() : nullptr;
}

std::string CQxeditDoc::HostAppName() const {
  if (!qx::Engine::IsLoaded()) return std::string();
  char name[32] = {};
  qx::Eng().EngGetAppName(static_cast<int32_t>(QxeditApp().engineHandle), name);
  name[sizeof name - 1] = '\0';
  return name;
}

qx::ScriptInfoQuery* CQxeditDoc::ScriptInfo() {
  static EngineScriptInfo engineInfo;
  return qx::Engine::IsLoaded() ? &engineInfo : nullptr;
}

bool CQxeditDoc::OnNewDocument() {
  BreakpointList::Instance().RemoveFileBreakpoints(std::string());
  QxeditApp().documentModule = 0;
  if (!qx::CQxOleDocument::OnNewDocument()) return false;
  untouchedNew = true;
  return true;
}

bool CQxeditDoc::OnOpenDocument(const char* path) {
  QxeditApp().documentModule = 0;
  bool ok = qx::CQxOleDocument::OnOpenDocument(path);
  if (auto* view = dynamic_cast<CQxeditView*>(GetView())) {
    view->Text().FinishLoad();
    view->tracedMarked = false;
    view->errorMarked = false;
  }
  if (ok) {
    untouchedNew = false;
    BreakpointList::Instance().ShowBreakpoints(path);
  }
  return ok;
}

bool CQxeditDoc::OnSaveDocument(const char* path) {
  if (!qx::CQxOleDocument::OnSaveDocument(path)) return false;
  untouchedNew = false;
  // A saved script-format document is compiled at once, without reporting.
  if (scriptFormat()) Compile(false);
  return true;
}

bool CQxeditDoc::DoSave(const std::string& path, bool replace) {
  // Save As: the breakpoints move with the script to its new name.
  if (path.empty()) BreakpointList::Instance().RemoveFileBreakpoints(GetPathName());
  if (!qx::CQxOleDocument::DoSave(path, replace)) return false;
  BreakpointList::Instance().CollectBreakpoints();
  return true;
}

std::string CQxeditDoc::OpenFilter(int* firstIndex) const {
  *firstIndex = 2;
  return fw::FilterFromResource(fw::LoadStr(1042));
}

std::string CQxeditDoc::SaveFilter(int* firstIndex) const {
  *firstIndex = 1;
  return fw::FilterFromResource(fw::LoadStr(1043));
}
