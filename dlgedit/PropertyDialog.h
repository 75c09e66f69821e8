#pragma once
// The property dialog of an element of the design surface. One class serves every
// kind; the template (picked by the element's kind) decides which fields exist.
// The dialog edits a copy of the element's fields; the caller writes them back
// into the element on OK (qx::dlg::ApplyFields).
#include "core/dialog/ControlData.h"
#include "core/dialog/Properties.h"
#include "fw/Dialog.h"

class CPropertyDialog : public fw::CDialog {
 public:
  // `model` is the control list the element belongs to (option groups); `units`
  // those of the surface, with which OK writes the element and reads it back.
  CPropertyDialog(const qx::dlg::DlgControlData& element, const qx::dlg::DlgModel& model,
                  const qx::dlg::DialogUnits& units, HWND owner);
  const qx::dlg::PropertyFields& Fields() const { return m_fields; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(fw::CDataExchange& dx) override;
  bool OnCommand(UINT id, UINT code, HWND control) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR* result) override;

 private:
  // The field that holds the caption, contents or file name.
  int CaptionField() const;
  int CaptionLimit() const;
  int NameLimit() const;
  // The dialog's field of a property that OK refuses.
  int FieldOf(qx::dlg::PropertyField field) const;
  void EnableCaption(bool enable);  // push buttons: caption, its label, expression
  void EnableFile(bool enable);     // pictures: file name, its label, Browse, expression
  void OnPushTypeChanged();
  void OnSourceChanged();
  void OnBrowse();
  void OnHelp();

  const qx::dlg::DlgControlData& m_element;
  const qx::dlg::DlgModel& m_model;
  qx::dlg::DialogUnits m_units;
  int m_template;
  qx::dlg::PropertyFields m_opened;  // as the dialog opened
  qx::dlg::PropertyFields m_fields;  // as exchanged
};
