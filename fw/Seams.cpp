#include "fw/Seams.h"

#include <commdlg.h>

#include <utility>

namespace fw {
namespace {

MessageBoxHandler& MessageBoxSlot() {
  static MessageBoxHandler handler;
  return handler;
}
DialogHandler& DialogSlot() {
  static DialogHandler handler;
  return handler;
}
HelpHandler& HelpSlot() {
  static HelpHandler handler;
  return handler;
}

// State of a scripted modal dialog: the handler runs once the dialog has
// processed WM_INITDIALOG, then the dialog is ended with its answer.
struct ScriptedDialog {
  DLGPROC realProc;
  LPARAM realParam;
  int templateId;
  HWND owner;
};
constexpr UINT kRunHandler = WM_APP + 0x3A1;

INT_PTR CALLBACK ScriptedDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* scripted = reinterpret_cast<ScriptedDialog*>(GetPropA(dlg, "fw.scripted"));
  if (msg == WM_INITDIALOG) {
    scripted = reinterpret_cast<ScriptedDialog*>(lp);
    SetPropA(dlg, "fw.scripted", scripted);
    INT_PTR r = scripted->realProc ? scripted->realProc(dlg, msg, wp, scripted->realParam) : TRUE;
    PostMessageA(dlg, kRunHandler, 0, 0);
    return r;
  }
  if (msg == kRunHandler && scripted) {
    DialogCall call{scripted->owner, scripted->templateId, dlg};
    INT_PTR answer = DialogSlot()(call);
    // Let the dialog's own handler see the button, as a click would.
    if (answer == IDOK || answer == IDCANCEL) {
      if (scripted->realProc)
        scripted->realProc(dlg, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
      // A dialog that refused to close (its validation failed) is cancelled.
      if (IsWindow(dlg) && GetPropA(dlg, "fw.ended") == nullptr) EndDialog(dlg, IDCANCEL);
    } else {
      EndDialog(dlg, answer);
    }
    return TRUE;
  }
  if (msg == WM_DESTROY) RemovePropA(dlg, "fw.scripted");
  return scripted && scripted->realProc ? scripted->realProc(dlg, msg, wp, lp) : FALSE;
}

}  // namespace

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  if (MessageBoxSlot()) {
    return MessageBoxSlot()(MessageBoxCall{owner, text ? text : "", caption ? caption : "", type});
  }
  return MessageBoxA(owner, text, caption, type);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return std::exchange(MessageBoxSlot(), std::move(handler));
}

INT_PTR RunModalDialog(HINSTANCE instance, int templateId, HWND owner, DLGPROC proc, LPARAM param) {
  if (!DialogSlot()) {
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), owner, proc, param);
  }
  ScriptedDialog scripted{proc, param, templateId, owner};
  return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), owner, ScriptedDialogProc,
                         reinterpret_cast<LPARAM>(&scripted));
}

DialogHandler SetDialogHandler(DialogHandler handler) {
  return std::exchange(DialogSlot(), std::move(handler));
}

namespace {
FileDialogHandler& FileDialogSlot() {
  static FileDialogHandler handler;
  return handler;
}
}  // namespace

bool RunFileDialog(FileDialogCall& call) {
  if (FileDialogSlot()) return FileDialogSlot()(call);
  char buffer[MAX_PATH] = {};
  lstrcpynA(buffer, call.path.c_str(), sizeof buffer);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = call.owner;
  ofn.lpstrFilter = call.filter.empty() ? nullptr : call.filter.c_str();
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = sizeof buffer;
  ofn.lpstrDefExt = call.defaultExt.empty() ? nullptr : call.defaultExt.c_str();
  ofn.lpstrTitle = call.title.empty() ? nullptr : call.title.c_str();
  ofn.Flags =
      OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | (call.open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
  BOOL ok = call.open ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
  if (!ok) return false;
  call.path = buffer;
  return true;
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
  return std::exchange(FileDialogSlot(), std::move(handler));
}

BOOL CallHelp(HWND owner, const char* file, UINT command, ULONG_PTR data) {
  if (HelpSlot()) return HelpSlot()(HelpCall{owner, file ? file : "", command, data});
  return WinHelpA(owner, file, command, data);
}

HelpHandler SetHelpHandler(HelpHandler handler) {
  return std::exchange(HelpSlot(), std::move(handler));
}

}  // namespace fw
