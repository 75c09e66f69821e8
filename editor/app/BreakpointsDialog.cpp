/*
 * Shows a copy of the breakpoint records as "{file, line}" list entries. Delete and Delete All
 * change only the list box. On Close, OnOK compares each record's entry text with what is left and
 * collects the missing ones, which the caller then drops. The default button moves between Delete
 * and Close as the list gains and loses focus, and an empty list disables everything but Close.
 */
#include "editor/app/BreakpointsDialog.h"

#include "fw/DialogHelp.h"
#include "fw/Ids.h"
#include "fw/Strings.h"
#include "resources/editor_ids.h"

// The records are copied into the dialog, so changes to the live list while it is open do not
// reach it.
CBreakpointsDialog::CBreakpointsDialog(HWND owner, const std::vector<BreakpointRecord>& records)
    : fw::CDialog(IDD_BREAKPOINTS, owner), m_owner(owner), m_records(records) {}

std::string CBreakpointsDialog::EntryText(const BreakpointRecord& record) {
  std::string file = record.fileName;
  if (file.empty()) {
    file = fw::LoadStr(AFX_IDS_UNTITLED);
    if (file.empty()) file = "Untitled";
  }
  return "{" + file + ", " + std::to_string(record.line) + "}";
}

bool CBreakpointsDialog::OnInitDialog() {
  fw::CentreOverOwner(m_hWnd, m_owner);
  fw::CDialog::OnInitDialog();
  HWND list = Item(IDC_BREAKPOINTS_LIST);
  // Redraw is off while filling, and one invalidate then repaints the list once.
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  for (const BreakpointRecord& record : m_records) {
    std::string entry = EntryText(record);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  if (m_records.empty()) {
    OnListEmptied();
    return false;  // the focus is set already
  }
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  return true;
}

// The button styles are set along with DM_SETDEFID so the default border moves with the default
// button.
void CBreakpointsDialog::SetDefaultButton(int id) {
  int other = id == IDOK ? IDC_BREAKPOINTS_DELETE : IDOK;
  SendMessageA(m_hWnd, DM_SETDEFID, id, 0);
  SendMessageA(Item(other), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  SendMessageA(Item(id), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void CBreakpointsDialog::OnListEmptied() {
  SetDefaultButton(IDOK);
  SetFocus(Item(IDOK));
  for (int id : {IDC_BREAKPOINTS_LIST, IDC_BREAKPOINTS_LABEL, IDC_BREAKPOINTS_DELETE_ALL,
                 IDC_BREAKPOINTS_DELETE})
    EnableWindow(Item(id), FALSE);
}

void CBreakpointsDialog::OnDelete() {
  HWND list = Item(IDC_BREAKPOINTS_LIST);
  LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (at == LB_ERR) return;
  // LB_DELETESTRING returns the count left. The selection stays at the same index or moves to the
  // new last entry: with three entries, deleting index 2 selects 1 and deleting index 0 selects 0.
  LRESULT left = SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  if (left == LB_ERR || left == 0) {
    OnListEmptied();
    return;
  }
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at < left ? at : left - 1), 0);
}

void CBreakpointsDialog::OnDeleteAll() {
  SendMessageA(Item(IDC_BREAKPOINTS_LIST), LB_RESETCONTENT, 0, 0);
  OnListEmptied();
}

bool CBreakpointsDialog::OnCommand(UINT id, UINT code, HWND control) {
  switch (id) {
    case IDC_BREAKPOINTS_DELETE:
      if (code == BN_CLICKED) OnDelete();
      return true;
    case IDC_BREAKPOINTS_DELETE_ALL:
      if (code == BN_CLICKED) OnDeleteAll();
      return true;
    case IDC_BREAKPOINTS_LIST:
      // Delete is the default only while the list has focus.
      if (code == LBN_SETFOCUS) SetDefaultButton(IDC_BREAKPOINTS_DELETE);
      if (code == LBN_KILLFOCUS) SetDefaultButton(IDOK);
      return true;
    case IDC_DIALOG_HELP:
      fw::ShowHelpTopic(m_hWnd, "Breakpoints Dialog Box (Editor)");
      return true;
    default:
      return fw::CDialog::OnCommand(id, code, control);
  }
}

void CBreakpointsDialog::OnOK() {
  HWND list = Item(IDC_BREAKPOINTS_LIST);
  m_dropped.clear();
  // Two records with the same file and line make the same entry text, so while one of them is
  // still listed neither is dropped.
  for (const BreakpointRecord& record : m_records) {
    std::string entry = EntryText(record);
    // Whole-entry search, case ignored.
    if (SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(entry.c_str())) == LB_ERR)
      m_dropped.push_back(record);
  }
  fw::CDialog::OnOK();
}
