// The Options menu, View Variables and File > Summary Info: each option
// dialog is filled from the current values and, on OK, its values are taken
// over in memory; they reach the settings file when the document and view are
// destroyed.
#include <windows.h>

#include "editor/app/QxeditApp.h"
#include "editor/app/QxeditDoc.h"
#include "editor/app/QxeditFrame.h"
#include "editor/app/QxeditView.h"
#include "editor/ledit/Ledit.h"
#include "editor/options/OptionDialogs.h"
#include "editor/storage/SummaryInfoDialog.h"
#include "editor/variables/VariablesWindow.h"
#include "fw/Frame.h"
#include "fw/Seams.h"
#include "fw/Strings.h"
#include "resources/editor_ids.h"

namespace {
HWND MainWindow() {
  fw::CWnd* main = QxeditApp().MainWnd();
  return main ? main->m_hWnd : nullptr;
}
}  // namespace

void CQxeditDoc::RegisterOptionCommands() {
  m_commands.On(ID_OPTIONS_COMPILER, [this] {
    qx::CompilerOptions values;
    values.requireDim = requireDim;
    values.requireSubDecl = requireSubDecl;
    if (!qx::ShowCompilerOptions(MainWindow(), &values)) return;
    requireDim = values.requireDim;
    requireSubDecl = values.requireSubDecl;
  });
  m_commands.On(ID_OPTIONS_RUNTIME, [this] {
    qx::RuntimeOptions values;
    values.scriptArguments = scriptArguments;
    values.autoSaveRun = autoSaveRun;
    if (!qx::ShowRuntimeOptions(MainWindow(), &values)) return;
    scriptArguments = values.scriptArguments;
    autoSaveRun = values.autoSaveRun;
  });
  m_commands.On(ID_OPTIONS_DEBUGGER, [] { qx::ShowDebuggerOptions(MainWindow()); });
  m_commands.On(ID_OPTIONS_GENERAL, [this] {
    CQxeditView* view = View();
    auto* frame = dynamic_cast<CQxeditFrame*>(QxeditApp().MainWnd());
    qx::GeneralOptions values;
    values.tabSize = view ? view->tabSize : 4;
    values.scriptAuthor = defaultAuthor;
    values.promptForSummary = promptForSummary;
    values.showToolTips = frame ? frame->ToolTipsEnabled() : true;
    if (!qx::ShowGeneralOptions(MainWindow(), &values)) return;
    if (view) {
      view->tabSize = values.tabSize;
      if (view->m_hWnd) view->SendMessage(LEM_SETTABSIZE, static_cast<WPARAM>(values.tabSize));
    }
    defaultAuthor = values.scriptAuthor;
    promptForSummary = values.promptForSummary;
    if (frame) frame->EnableToolTips(values.showToolTips);
  });
  m_commands.On(ID_OPTIONS_COLOR, [] { qx::ShowColourDialog(MainWindow()); });
  m_commands.On(ID_OPTIONS_FONT, [this] {
    CQxeditView* view = View();
    if (!view) return;
    fw::FontDialogCall call{MainWindow(), {}};
    if (!view->font || GetObjectA(view->font, sizeof call.font, &call.font) != sizeof call.font)
      GetObjectA(GetStockObject(SYSTEM_FIXED_FONT), sizeof call.font, &call.font);
    if (!fw::RunFontDialog(call)) return;
    if (HFONT chosen = CreateFontIndirectA(&call.font)) view->SetViewFont(chosen, true);
  });

  // The script's author, title and comments; an edit marks the script modified.
  m_commands.On(
      ID_FILE_SUMMARYINFO, [this] { qx::ShowSummaryInfo(MainWindow(), *this); },
      [](fw::CCmdUI& ui) { ui.Enable(QxeditApp().runState == RunStateIdle); });

  // View Variables: while paused, shows or hides the variables window; the
  // choice is remembered as "watch the variables at the next pause".
  m_commands.On(
      ID_DEBUG_VIEWVARIABLES,
      [] {
        CQxeditApp& app = QxeditApp();
        if (qx::IsVariableWindowVisible()) {
          qx::HideVariableWindow();
          app.watchEnabled = 0;
          return;
        }
        HWND window = qx::CreateVariableWindow(fw::ResourceInstance(), MainWindow());
        app.variablesWindow = window;
        if (!window) return;
        qx::RefreshVariables(false);
        app.watchEnabled = 1;
      },
      [this](fw::CCmdUI& ui) {
        ui.Enable(scriptFormat() && !untouchedNew && QxeditApp().runState == RunStatePaused);
        ui.SetCheck(qx::IsVariableWindowVisible() ? 1 : 0);
      });
}
