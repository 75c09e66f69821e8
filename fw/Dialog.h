#pragma once
// Modal dialogs from resource templates with data exchange and validation.
#include <windows.h>

#include <string>

#include "fw/Wnd.h"

namespace fw {

class CDialog;

// Moves values between controls and variables; validation failures show the
// standard messages and put the focus on the offending control.
class CDataExchange {
 public:
  CDataExchange(CDialog* dialog, bool saveAndValidate)
      : m_dialog(dialog), m_save(saveAndValidate) {}
  bool Saving() const { return m_save; }
  bool Failed() const { return m_failed; }
  HWND Control(int id);
  // Shows the message, focuses the last control and marks the exchange failed.
  void Fail(const std::string& message);
  CDialog* Dialog() const { return m_dialog; }

 private:
  CDialog* m_dialog;
  bool m_save;
  bool m_failed = false;
  HWND m_lastControl = nullptr;
};

void DDX_Text(CDataExchange& dx, int id, int& value);
void DDX_Text(CDataExchange& dx, int id, std::string& value);
void DDX_Check(CDataExchange& dx, int id, int& value);
// "Please enter an integer between %1 and %2."
void DDV_MinMaxInt(CDataExchange& dx, int value, int minValue, int maxValue);
// "Please enter no more than %1 characters."
void DDV_MaxChars(CDataExchange& dx, const std::string& value, int maxChars);

class CDialog {
 public:
  CDialog(UINT templateId, HWND owner) : m_templateId(templateId), m_owner(owner) {}
  virtual ~CDialog() = default;
  // Runs the dialog through the program's dialog seam; returns the end code.
  INT_PTR DoModal();
  HWND m_hWnd = nullptr;
  UINT TemplateId() const { return m_templateId; }
  bool UpdateData(bool saveAndValidate);

 protected:
  virtual bool OnInitDialog();  // exchanges data into the controls; true = default focus
  virtual void DoDataExchange(CDataExchange& dx) { (void)dx; }
  virtual void OnOK();
  virtual void OnCancel();
  // A command from a control; true when handled.
  virtual bool OnCommand(UINT id, UINT code, HWND control);
  // Any other message; true when handled, with *result set.
  virtual bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR* result) {
    (void)msg;
    (void)wp;
    (void)lp;
    (void)result;
    return false;
  }
  void EndDialog(INT_PTR code);
  HWND Item(int id) const { return GetDlgItem(m_hWnd, id); }
  std::string ItemText(int id) const;
  void SetItemText(int id, const std::string& text) { SetDlgItemTextA(m_hWnd, id, text.c_str()); }

 private:
  static INT_PTR CALLBACK DialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
  UINT m_templateId;
  HWND m_owner;
};

}  // namespace fw
