/*
 * Moves values between dialog controls and variables, and runs modal dialogs. UpdateData builds a
 * CDataExchange and calls the dialog's DoDataExchange, whose DDX and DDV calls either fill the
 * controls or read and check them. The first failure shows a message, focuses the offending
 * control and turns every later call into a no-op. DialogProc ties the dialog window to its object
 * through a window property set on WM_INITDIALOG.
 */
#include "fw/Dialog.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>

#include "fw/Ids.h"
#include "fw/Seams.h"
#include "fw/Strings.h"

namespace fw {

HWND CDataExchange::Control(int id) {
  // Remembers the control so that a later DDV failure can focus the last control that was
  // exchanged.
  m_lastControl = GetDlgItem(m_dialog->m_hWnd, id);
  return m_lastControl;
}

void CDataExchange::Fail(const std::string& message) {
  m_failed = true;
  MessageBoxText(message, MB_OK | MB_ICONEXCLAMATION);
  if (m_lastControl) {
    SetFocus(m_lastControl);
    char cls[16] = {};
    GetClassNameA(m_lastControl, cls, sizeof cls);
    // Selects all of an edit control's text so the user can retype the bad value at once.
    if (lstrcmpiA(cls, "Edit") == 0) ::SendMessageA(m_lastControl, EM_SETSEL, 0, -1);
  }
}

namespace {
std::string ControlText(HWND control) {
  int n = GetWindowTextLengthA(control);
  // One extra byte for the terminator. The string is then cut to the count actually copied, which
  // is 0 on failure.
  std::string text(n + 1, '\0');
  n = GetWindowTextA(control, &text[0], n + 1);
  text.resize(n > 0 ? n : 0);
  return text;
}
}  // namespace

void DDX_Text(CDataExchange& dx, int id, int& value) {
  if (dx.Failed()) return;
  HWND control = dx.Control(id);
  if (!dx.Saving()) {
    SetWindowTextA(control, std::to_string(value).c_str());
    return;
  }
  std::string text = ControlText(control);
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  char* end = nullptr;
  errno = 0;
  long parsed = std::strtol(p, &end, 10);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // Rejects empty text, trailing characters and overflow. " 42 " gives 42, while "12a" and ""
  // fail.
  if (end == p || (end && *end != '\0') || errno == ERANGE || parsed < INT_MIN ||
      parsed > INT_MAX) {
    dx.Fail(LoadStr(AFX_IDP_PARSE_INT));
    return;
  }
  value = static_cast<int>(parsed);
}

void DDX_Text(CDataExchange& dx, int id, std::string& value) {
  if (dx.Failed()) return;
  HWND control = dx.Control(id);
  if (dx.Saving())
    value = ControlText(control);
  else
    SetWindowTextA(control, value.c_str());
}

void DDX_Check(CDataExchange& dx, int id, int& value) {
  if (dx.Failed()) return;
  HWND control = dx.Control(id);
  if (dx.Saving())
    value = static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0));
  else
    ::SendMessageA(control, BM_SETCHECK, value, 0);
}

void DDV_MinMaxInt(CDataExchange& dx, int value, int minValue, int maxValue) {
  // Checks only when reading from the controls. Filling the controls never fails.
  if (dx.Failed() || !dx.Saving()) return;
  if (value < minValue || value > maxValue)
    dx.Fail(FormatMessageText(LoadStr(AFX_IDP_PARSE_INT_RANGE), std::to_string(minValue),
                              std::to_string(maxValue)));
}

void DDV_MaxChars(CDataExchange& dx, const std::string& value, int maxChars) {
  if (dx.Failed()) return;
  if (!dx.Saving()) {
    // Let the edit control refuse longer input in the first place.
    // (The exchange that filled the control named it last.)
    return;
  }
  if (static_cast<int>(value.size()) > maxChars)
    dx.Fail(FormatMessageText(LoadStr(AFX_IDP_PARSE_STRING_SIZE), std::to_string(maxChars)));
}

INT_PTR CDialog::DoModal() {
  // Passes this object as the init parameter, which DialogProc picks up at WM_INITDIALOG.
  return RunModalDialog(ResourceInstance(), static_cast<int>(m_templateId), m_owner, DialogProc,
                        reinterpret_cast<LPARAM>(this));
}

bool CDialog::UpdateData(bool saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(dx);
  return !dx.Failed();
}

bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void CDialog::OnOK() {
  // The dialog stays open when any exchange or check failed.
  if (UpdateData(true)) EndDialog(IDOK);
}

void CDialog::OnCancel() {
  EndDialog(IDCANCEL);
}

bool CDialog::OnCommand(UINT id, UINT code, HWND) {
  // Only button clicks on OK and Cancel are handled here. Any other command returns false.
  if (code != BN_CLICKED) return false;
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

void CDialog::EndDialog(INT_PTR code) {
  SetPropA(m_hWnd, "fw.ended", reinterpret_cast<HANDLE>(1));
  ::EndDialog(m_hWnd, code);
}

std::string CDialog::ItemText(int id) const {
  return ControlText(Item(id));
}

INT_PTR CALLBACK CDialog::DialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG has stored the object, so messages before it return FALSE.
  auto* self = reinterpret_cast<CDialog*>(GetPropA(dlg, "fw.CDialog"));
  try {
    if (msg == WM_INITDIALOG) {
      self = reinterpret_cast<CDialog*>(lp);
      SetPropA(dlg, "fw.CDialog", self);
      self->m_hWnd = dlg;
      return self->OnInitDialog() ? TRUE : FALSE;
    }
    if (!self) return FALSE;
    if (msg == WM_COMMAND)
      return self->OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)) ? TRUE : FALSE;
    // The properties are removed and the handle cleared when the window is finally destroyed.
    if (msg == WM_NCDESTROY) {
      RemovePropA(dlg, "fw.CDialog");
      RemovePropA(dlg, "fw.ended");
      self->m_hWnd = nullptr;
      return FALSE;
    }
    INT_PTR result = 0;
    // A handled message's result goes in DWLP_MSGRESULT, because a dialog procedure's return value
    // only says whether the message was handled.
    if (self->OnMessage(msg, wp, lp, &result)) {
      SetWindowLongPtrA(dlg, DWLP_MSGRESULT, result);
      return TRUE;
    }
  } catch (const std::exception&) {
    // Never let an exception unwind into the dialog manager.
  } catch (...) {
  }
  return FALSE;
}

}  // namespace fw
