#pragma once
// The Breakpoints dialog: lists the breakpoints of every file as
// "{file, line}"; Delete and Delete All take entries off the list, Close
// drops the breakpoints whose entries are gone, Cancel keeps them all.
#include <string>
#include <vector>

#include "editor/app/Breakpoints.h"
#include "fw/Dialog.h"

class CBreakpointsDialog : public fw::CDialog {
 public:
  CBreakpointsDialog(HWND owner, const std::vector<BreakpointRecord>& records);

  // The list entry of a record: "{file, line}", "Untitled" for an untitled script.
  static std::string EntryText(const BreakpointRecord& record);
  // After Close: the records whose entries were deleted.
  const std::vector<BreakpointRecord>& Dropped() const { return m_dropped; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(UINT id, UINT code, HWND control) override;
  void OnOK() override;

 private:
  void OnDelete();
  void OnDeleteAll();
  void OnListEmptied();
  // While the list has the focus Delete is the default button, else Close.
  void SetDefaultButton(int id);

  HWND m_owner;
  std::vector<BreakpointRecord> m_records;
  std::vector<BreakpointRecord> m_dropped;
};
