/*
 * Sends every message box, modal dialog, file dialog, font dialog and help call through up to
 * three choices, in this order: a handler set in-process, the script read from the environment,
 * and then the real platform call. Each handler lives in a function-local static slot, and its Set
 * function swaps the new one in and returns the old one. The script is read once, on first use.
 * Its answers are consumed through one shared cursor by all kinds of call, so the order of calls
 * in a run decides which answer each call gets. Modal dialogs that are handled, and scripted
 * dialogs answered IDOK, run through ScriptedDialogProc, which wraps the caller's own dialog
 * procedure.
 */
#include "fw/Seams.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fw/DialogHelp.h"

namespace fw {
namespace {

// Each slot is a function-local static created on its first use, so a handler can be set from any
// static initialiser without depending on the order in which files are initialised.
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
  // realProc and realParam are the caller's dialog procedure and its init value. realProc may be
  // null: then the wrapper answers TRUE to WM_INITDIALOG and FALSE to the other messages.
  DLGPROC realProc;
  LPARAM realParam;
  int templateId;
  HWND owner;
};
// This message is posted during WM_INITDIALOG. Because it is posted, it arrives only after
// initialisation has finished and the modal loop is running, and that is when the handler may read
// or set the controls.
constexpr UINT kRunHandler = WM_APP + 0x3A1;

INT_PTR CALLBACK ScriptedDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // The ScriptedDialog pointer is kept as a window property so that later messages can find it.
  // Messages that arrive before WM_INITDIALOG find no property, so they get FALSE.
  auto* scripted = reinterpret_cast<ScriptedDialog*>(GetPropA(dlg, "fw.scripted"));
  if (msg == WM_INITDIALOG) {
    // Here lp is the ScriptedDialog passed to DialogBoxParamA. The real procedure gets the
    // caller's realParam instead, so it sees the same init value as it would in an unwrapped run.
    scripted = reinterpret_cast<ScriptedDialog*>(lp);
    SetPropA(dlg, "fw.scripted", scripted);
    INT_PTR r = scripted->realProc ? scripted->realProc(dlg, msg, wp, scripted->realParam) : TRUE;
    PostMessageA(dlg, kRunHandler, 0, 0);
    return r;
  }
  if (msg == kRunHandler && scripted) {
    // The live dialog window goes to the handler, so the handler can inspect the controls before
    // it picks the end code.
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
    // The private message is fully handled here and never reaches the real procedure.
    return TRUE;
  }
  // The property goes on WM_DESTROY, but `scripted` was already read, so this message still
  // reaches realProc.
  if (msg == WM_DESTROY) RemovePropA(dlg, "fw.scripted");
  return scripted && scripted->realProc ? scripted->realProc(dlg, msg, wp, lp) : FALSE;
}

// ---- scripting through the environment ----
struct Scripted {
  // active is true only when QX_SCRIPTED_UI holds a path shorter than MAX_PATH. next indexes the
  // first answer not yet consumed.
  bool active = false;
  std::string logPath;
  std::vector<std::string> answers;
  size_t next = 0;
};

Scripted& Script() {
  // This lambda runs once, on the first call from any seam, so later changes to the environment
  // are not seen.
  static Scripted script = [] {
    Scripted s;
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("QX_SCRIPTED_UI", path, sizeof path);
    // GetEnvironmentVariableA returns 0 when the variable is missing or empty, and the required
    // size (at least the buffer size) when the value does not fit. Either result leaves scripting
    // off.
    if (n == 0 || n >= sizeof path) return s;
    s.active = true;
    s.logPath.assign(path, n);
    std::vector<char> answers(32768);
    n = GetEnvironmentVariableA("QX_SCRIPTED_ANSWERS", answers.data(),
                                static_cast<DWORD>(answers.size()));
    // An answer list that is absent or does not fit in 32768 chars leaves answers empty, so every
    // call falls back to its default.
    if (n > 0 && n < answers.size()) {
      std::string list(answers.data(), n);
      size_t start = 0;
      for (;;) {
        size_t comma = list.find(',', start);
        // Splits at every comma and keeps empty entries: "1,,6" gives "1", "", "6". Once no comma
        // is left, substr(start, npos) takes the rest.
        s.answers.push_back(list.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    }
    return s;
  }();
  return script;
}

// Hands out one answer per call, whatever kind of UI asks. It returns false once the list is used
// up.
bool NextAnswer(std::string* answer) {
  Scripted& s = Script();
  if (s.next >= s.answers.size()) return false;
  *answer = s.answers[s.next++];
  return true;
}

void LogLine(const std::string& line) {
  // The log is opened for append and closed again for each line. The sharing flags let another
  // process read it while the program runs. If the open fails, the line is dropped.
  HANDLE file =
      CreateFileA(Script().logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string text = line;
  // Line breaks become '|' so that each call takes exactly one log line: "Save?\r\nNow" is logged
  // as "Save?||Now".
  for (char& c : text)
    if (c == '\r' || c == '\n') c = '|';
  text += "\r\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// This is the answer a scripted box gets once the list is used up: the leftmost button of its
// type. For example, MB_YESNOCANCEL gives IDYES, and MB_OK or an unlisted type gives IDOK.
int FirstButton(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return IDOK;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
      return IDYES;
    case MB_RETRYCANCEL:
      return IDRETRY;
    default:
      return IDOK;
  }
}

}  // namespace

bool ScriptedUiActive() {
  return Script().active;
}

// A null text or caption becomes "" for the handler and the log, but is passed unchanged to
// MessageBoxA.
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  if (MessageBoxSlot()) {
    return MessageBoxSlot()(MessageBoxCall{owner, text ? text : "", caption ? caption : "", type});
  }
  if (Script().active) {
    std::string answer;
    // The answer is parsed with atoi, so "6" gives IDYES, and an empty or non-numeric entry gives
    // 0.
    int result = NextAnswer(&answer) ? std::atoi(answer.c_str()) : FirstButton(type);
    LogLine("MessageBox type=" + std::to_string(type) + " caption=" + (caption ? caption : "") +
            " text=" + (text ? text : "") + " -> " + std::to_string(result));
    return result;
  }
  return MessageBoxA(owner, text, caption, type);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  // std::exchange returns the previous handler so a test can put it back. An empty function hands
  // the seam back to the script or the real box.
  return std::exchange(MessageBoxSlot(), std::move(handler));
}

INT_PTR RunModalDialog(HINSTANCE instance, int templateId, HWND owner, DLGPROC proc, LPARAM param) {
  // The script applies only while no handler is set. An answer other than IDOK (IDCANCEL when the
  // list is used up) returns without creating the dialog, so its procedure never runs.
  if (!DialogSlot() && Script().active) {
    std::string answer;
    INT_PTR result = NextAnswer(&answer) ? std::atoi(answer.c_str()) : IDCANCEL;
    LogLine("Dialog template=" + std::to_string(templateId) + " -> " + std::to_string(result));
    if (result != IDOK) return result;
    // IDOK runs the dialog for real and presses its OK button, so its data is exchanged.
    ScriptedDialog scripted{proc, param, templateId, owner};
    // For the length of the modal loop, a temporary handler that answers IDOK fills the slot that
    // ScriptedDialogProc reads. Afterwards the saved (empty) handler is put back.
    DialogHandler saved = DialogSlot();
    DialogSlot() = [](const DialogCall&) -> INT_PTR { return IDOK; };
    INT_PTR r = DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), owner, ScriptedDialogProc,
                                reinterpret_cast<LPARAM>(&scripted));
    DialogSlot() = saved;
    return r;
  }
  // With no handler and no script, the caller's procedure runs directly, without the wrapper.
  if (!DialogSlot()) {
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), owner, proc, param);
  }
  // With a handler set, the dialog runs live through the wrapper. `scripted` stays on this stack
  // frame for the whole modal call.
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

namespace {
// Hook of a file dialog with added controls: a click on one of them runs the
// call's action with the file dialog (the parent of the added child dialog).
// The file dialog itself, while it has a help topic: its Help button opens
// the topic (the platform's own handling, a message to the owner, is not
// relied on).
LRESULT CALLBACK FileDialogHelpProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                    DWORD_PTR data) {
  // data is the FileDialogCall given to SetWindowSubclass, which outlives the modal dialog.
  // Returning 0 keeps the click from reaching the dialog's own handling.
  if (msg == WM_COMMAND && LOWORD(wp) == pshHelp && HIWORD(wp) == BN_CLICKED) {
    ShowHelpTopic(dialog, reinterpret_cast<const FileDialogCall*>(data)->helpTopic);
    return 0;
  }
  // WM_NCDESTROY is the window's last message. The subclass is removed under the same id, 1, that
  // it was installed with.
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(dialog, FileDialogHelpProc, id);
  return DefSubclassProc(dialog, msg, wp, lp);
}

// With OFN_EXPLORER the hook gets the messages of the child dialog, not those of the file dialog.
// The lp of WM_INITDIALOG is the OPENFILENAMEA, and its lCustData carries the FileDialogCall.
UINT_PTR CALLBACK FileDialogHook(HWND child, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* ofn = reinterpret_cast<OPENFILENAMEA*>(lp);
    SetPropA(child, "fw.filecall", reinterpret_cast<HANDLE>(ofn->lCustData));
    auto* call = reinterpret_cast<FileDialogCall*>(ofn->lCustData);
    if (call && !call->helpTopic.empty())
      SetWindowSubclass(GetParent(child), FileDialogHelpProc, 1, reinterpret_cast<DWORD_PTR>(call));
    return TRUE;
  }
  // Each button click in the child goes to onTemplateCommand with the file dialog (the parent) and
  // the control id. When no action is set, FALSE leaves the click to the default handling.
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    auto* call = reinterpret_cast<FileDialogCall*>(GetPropA(child, "fw.filecall"));
    if (call && call->onTemplateCommand) {
      call->onTemplateCommand(GetParent(child), LOWORD(wp));
      return TRUE;
    }
  }
  if (msg == WM_DESTROY) RemovePropA(child, "fw.filecall");
  return FALSE;
}
}  // namespace

bool RunFileDialog(FileDialogCall& call) {
  if (FileDialogSlot()) return FileDialogSlot()(call);
  if (Script().active) {
    std::string answer;
    // The answer is the chosen path. "0", an empty entry or a used-up list cancels and leaves
    // call.path unchanged.
    bool chosen = NextAnswer(&answer) && answer != "0" && !answer.empty();
    LogLine(std::string(call.open ? "OpenFile" : "SaveFile") + " proposed=" + call.path + " -> " +
            (chosen ? answer : "cancel"));
    if (chosen) call.path = answer;
    return chosen;
  }
  char buffer[MAX_PATH] = {};
  // The proposed name is copied into a MAX_PATH buffer and cut if it is longer. The dialog writes
  // the chosen name back into this same buffer.
  lstrcpynA(buffer, call.path.c_str(), sizeof buffer);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = call.owner;
  // filter holds pairs of zero-terminated strings. c_str() adds the final terminator that closes
  // the list.
  ofn.lpstrFilter = call.filter.empty() ? nullptr : call.filter.c_str();
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = sizeof buffer;
  ofn.lpstrDefExt = call.defaultExt.empty() ? nullptr : call.defaultExt.c_str();
  ofn.lpstrTitle = call.title.empty() ? nullptr : call.title.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(call.filterIndex);
  ofn.Flags =
      OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | (call.open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
  // The hook is set when there are added controls or a help topic. lCustData points at the
  // caller's call, which lives throughout the modal dialog.
  if (call.templateId || !call.helpTopic.empty()) {
    // The hook runs the added controls and the Help button.
    ofn.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK;
    ofn.lpfnHook = FileDialogHook;
    ofn.lCustData = reinterpret_cast<LPARAM>(&call);
  }
  if (!call.helpTopic.empty()) ofn.Flags |= OFN_SHOWHELP;
  if (call.templateId) {
    ofn.Flags |= OFN_ENABLETEMPLATE;
    ofn.hInstance = call.templateInstance;
    ofn.lpTemplateName = MAKEINTRESOURCEA(call.templateId);
  }
  BOOL ok = call.open ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
  // A cancel leaves CommDlgExtendedError at 0, so a nonzero value marks an error. Only then, and
  // only when a template was given, is the dialog retried without the added controls. The hook
  // stays while a help topic needs it.
  if (!ok && call.templateId && CommDlgExtendedError() != 0) {
    // The platform cannot add the controls: the dialog without them (its
    // Help button stays).
    ofn.Flags &= ~static_cast<DWORD>(OFN_ENABLETEMPLATE);
    ofn.lpTemplateName = nullptr;
    if (call.helpTopic.empty()) {
      ofn.Flags &= ~static_cast<DWORD>(OFN_ENABLEHOOK);
      ofn.lpfnHook = nullptr;
    }
    ok = call.open ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
  }
  if (!ok) return false;
  // On success the chosen path and the chosen filter entry (counted from 1) go back to the caller.
  call.path = buffer;
  call.filterIndex = static_cast<int>(ofn.nFilterIndex);
  return true;
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
  return std::exchange(FileDialogSlot(), std::move(handler));
}

namespace {
FontDialogHandler& FontDialogSlot() {
  static FontDialogHandler handler;
  return handler;
}
}  // namespace

bool RunFontDialog(FontDialogCall& call) {
  if (FontDialogSlot()) return FontDialogSlot()(call);
  if (Script().active) {
    std::string answer;
    bool chosen = NextAnswer(&answer) && answer != "0" && !answer.empty();
    LogLine(std::string("FontDialog proposed=") + call.font.lfFaceName + ":" +
            std::to_string(call.font.lfHeight) + " -> " + (chosen ? answer : "cancel"));
    if (!chosen) return false;
    // The face is the text before the last colon, cut to LF_FACESIZE-1 chars, and the height is
    // atoi of the rest: "Courier New:-13" gives "Courier New" and -13. With no colon, only the
    // face changes.
    size_t colon = answer.rfind(':');
    std::string face = answer.substr(0, colon);
    lstrcpynA(call.font.lfFaceName, face.c_str(), LF_FACESIZE);
    if (colon != std::string::npos) call.font.lfHeight = atoi(answer.c_str() + colon + 1);
    return true;
  }
  CHOOSEFONTA cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = call.owner;
  cf.lpLogFont = &call.font;
  // CF_INITTOLOGFONTSTRUCT starts the dialog from call.font, and ChooseFontA writes the choice
  // back into that same LOGFONTA.
  cf.Flags = CF_SCREENFONTS | CF_FORCEFONTEXIST | CF_SHOWHELP | CF_INITTOLOGFONTSTRUCT;
  return ChooseFontA(&cf) != FALSE;
}

FontDialogHandler SetFontDialogHandler(FontDialogHandler handler) {
  return std::exchange(FontDialogSlot(), std::move(handler));
}

BOOL CallHelp(HWND owner, const char* file, UINT command, ULONG_PTR data) {
  if (HelpSlot()) return HelpSlot()(HelpCall{owner, file ? file : "", command, data});
  if (Script().active) {
    std::string key;
    // For these commands data is a string pointer and is logged as text. Other commands log it as
    // a number. A scripted help call returns TRUE.
    if (command == HELP_KEY || command == HELP_PARTIALKEY || command == HELP_COMMAND)
      key = data ? reinterpret_cast<const char*>(data) : "";
    else
      key = std::to_string(data);
    LogLine("Help file=" + std::string(file ? file : "") + " command=" + std::to_string(command) +
            " data=" + key);
    return TRUE;
  }
  return WinHelpA(owner, file, command, data);
}

HelpHandler SetHelpHandler(HelpHandler handler) {
  return std::exchange(HelpSlot(), std::move(handler));
}

}  // namespace fw
