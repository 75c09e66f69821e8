/*
 * Runs the property dialog of one design-surface element. The constructor picks the template from
 * the element's kind and keeps two copies of its fields: one as the dialog opened, and one that
 * the controls edit. OnInitDialog fills the drop-down lists, text limits and option groups before
 * calling the base OnInitDialog, then enables the caption or file fields to match m_fields.
 * DoDataExchange moves each field the template has between its control and m_fields. On save it
 * also refuses bad names and entries that would not read back, tying the failure to the control
 * concerned. OnCommand and OnMessage route the Help, Browse and drop-down notifications to their
 * handlers.
 */
#include "dlgedit/PropertyDialog.h"

#include <windows.h>

#include "fw/DialogHelp.h"
#include "fw/Seams.h"
#include "fw/Strings.h"
#include "resources/dlgedit_ids.h"

using qx::dlg::PropertyFields;

namespace {

// The order is the push-button type index that DDX_Index exchanges, so position 0 is the standard
// type, the only one whose caption OnInitDialog leaves enabled.
const char* const kPushTypes[] = {"Standard", "OK", "Cancel"};
// OnSourceChanged compares the selected position with qx::dlg::kSourceFile, so this order must
// agree with that constant.
const char* const kSources[] = {"File", "Clipboard"};

int ComboIndex(HWND combo) {
  // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected, and every caller tests for a negative
  // result.
  return static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
}

void Limit(HWND edit, int chars) {
  // A null handle is skipped because each template holds only some of the edits that OnInitDialog
  // limits.
  if (edit) SendMessageA(edit, EM_LIMITTEXT, static_cast<WPARAM>(chars), 0);
}

// A check box exchanged as a bool.
void DDX_Flag(fw::CDataExchange& dx, int id, bool& value) {
  // DDX_Check works on an int, so the bool goes in as 0 or 1. It is written back only on a save
  // that has not failed, so a failed exchange leaves the field as it was.
  int v = value ? 1 : 0;
  fw::DDX_Check(dx, id, v);
  if (dx.Saving() && !dx.Failed()) value = v == BST_CHECKED;
}

// A drop-down list's selection exchanged as an index.
void DDX_Index(fw::CDataExchange& dx, int id, int& index) {
  // Once an earlier step has failed, nothing more is exchanged in either direction.
  if (dx.Failed()) return;
  HWND combo = dx.Control(id);
  if (dx.Saving()) {
    int i = ComboIndex(combo);
    // A save with no selection (-1) keeps the previous index.
    if (i >= 0) index = i;
  } else {
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

}  // namespace

// m_fields is copied from m_opened, which works only because m_opened is declared first in the
// class. m_opened then stays fixed as the reference for the name and read-back checks and for the
// type and source handlers. The element and model are held by reference, so both must outlive the
// dialog.
CPropertyDialog::CPropertyDialog(const qx::dlg::DlgControlData& element,
                                 const qx::dlg::DlgModel& model, const qx::dlg::DialogUnits& units,
                                 HWND owner)
    : fw::CDialog(static_cast<UINT>(qx::dlg::PropertyTemplateOf(element.kind)), owner),
      m_element(element),
      m_model(model),
      m_units(units),
      m_template(qx::dlg::PropertyTemplateOf(element.kind)),
      m_opened(qx::dlg::FieldsOf(element)),
      m_fields(m_opened) {}

int CPropertyDialog::CaptionField() const {
  // List boxes show their contents, and pictures their file name, in the field that other kinds
  // use for the caption.
  if (m_template == IDD_PROP_LISTBOX) return IDC_PROP_CONTENTS;
  if (m_template == IDD_PROP_PICTURE) return IDC_PROP_FILENAME;
  return IDC_PROP_CAPTION;
}

int CPropertyDialog::CaptionLimit() const {
  return m_template == IDD_PROP_PICTURE ? qx::dlg::kMaxFileNameField : qx::dlg::kMaxCaptionField;
}

int CPropertyDialog::NameLimit() const {
  return m_template == IDD_PROP_DIALOGBOX ? qx::dlg::kMaxDialogNameField : qx::dlg::kMaxNameField;
}

bool CPropertyDialog::OnInitDialog() {
  // The drop-down lists' strings are the dialog's initial data.
  if (HWND type = Item(IDC_PROP_TYPE))
    for (const char* s : kPushTypes)
      SendMessageA(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  if (HWND source = Item(IDC_PROP_SOURCE))
    for (const char* s : kSources)
      SendMessageA(source, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));

  // A zero configTitle keeps the template's own title; otherwise the string resource with that
  // number becomes the window text.
  if (m_element.configTitle != 0)
    SetWindowTextA(m_hWnd, fw::LoadStr(static_cast<UINT>(m_element.configTitle)).c_str());

  // These limits stop typing at the same lengths that DoDataExchange checks again with
  // DDV_MaxChars on OK.
  Limit(Item(CaptionField()), CaptionLimit());
  Limit(Item(IDC_PROP_NAME), NameLimit());
  Limit(Item(IDC_PROP_COMMENT), qx::dlg::kMaxCommentField);
  Limit(Item(IDC_PROP_FUNCTION), qx::dlg::kMaxNameField);
  Limit(Item(IDC_PROP_BUTTONGROUP), qx::dlg::kMaxNameField);

  // Option buttons: every group of the list, so an existing one can be picked.
  if (HWND group = Item(IDC_PROP_GROUP)) {
    // Typed group names are capped at the same length that DoDataExchange enforces for
    // optionGroup.
    SendMessageA(group, CB_LIMITTEXT, qx::dlg::kMaxNameField, 0);
    for (const std::string& g : qx::dlg::OptionGroupsOf(m_model))
      SendMessageA(group, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g.c_str()));
  }

  // The enabling below reads m_fields, so it runs after the base initialisation, whose result is
  // passed back to decide the focus.
  bool focus = fw::CDialog::OnInitDialog();

  // Only the standard push type (index 0) has an editable caption.
  if (m_template == IDD_PROP_PUSHBUTTON) EnableCaption(m_fields.typeIndex == 0);
  if (m_template == IDD_PROP_PICTURE) EnableFile(m_fields.source == qx::dlg::kSourceFile);
  return focus;
}

void CPropertyDialog::DoDataExchange(fw::CDataExchange& dx) {
  // Templates without a caption, contents or file name field skip both the exchange and the check.
  if (Item(CaptionField())) {
    fw::DDX_Text(dx, CaptionField(), m_fields.caption);
    fw::DDV_MaxChars(dx, m_fields.caption, CaptionLimit());
  }
  fw::DDX_Text(dx, IDC_PROP_NAME, m_fields.name);
  fw::DDV_MaxChars(dx, m_fields.name, NameLimit());
  fw::DDX_Text(dx, IDC_PROP_COMMENT, m_fields.comment);
  fw::DDV_MaxChars(dx, m_fields.comment, qx::dlg::kMaxCommentField);
  // The expression box exists only in some templates.
  if (Item(IDC_PROP_EXPRESSION)) DDX_Flag(dx, IDC_PROP_EXPRESSION, m_fields.expression);

  switch (m_template) {
    case IDD_PROP_TEXTBOX:
      DDX_Flag(dx, IDC_PROP_PASSWORD, m_fields.noEcho);
      break;
    case IDD_PROP_PUSHBUTTON:
      DDX_Index(dx, IDC_PROP_TYPE, m_fields.typeIndex);
      break;
    case IDD_PROP_OPTIONBUTTON:
      fw::DDX_Text(dx, IDC_PROP_GROUP, m_fields.optionGroup);
      fw::DDV_MaxChars(dx, m_fields.optionGroup, qx::dlg::kMaxNameField);
      break;
    case IDD_PROP_DIALOGBOX:
      fw::DDX_Text(dx, IDC_PROP_FUNCTION, m_fields.dialogFunction);
      fw::DDV_MaxChars(dx, m_fields.dialogFunction, qx::dlg::kMaxNameField);
      fw::DDX_Text(dx, IDC_PROP_BUTTONGROUP, m_fields.buttonGroup);
      fw::DDV_MaxChars(dx, m_fields.buttonGroup, qx::dlg::kMaxNameField);
      break;
    case IDD_PROP_PICTURE:
      DDX_Index(dx, IDC_PROP_SOURCE, m_fields.source);
      DDX_Flag(dx, IDC_PROP_PICTURE_ERROR, m_fields.errorIfMissing);
      break;
    default:
      break;
  }

  // Names must read back as names: a new one is refused unless it is an identifier.
  if (dx.Saving() && !dx.Failed()) {
    // 0 means every name passed; any other value is the control the failure concerns.
    int field = 0;
    switch (qx::dlg::CheckNames(m_element, m_opened, m_fields)) {
      case qx::dlg::NameField::kName:
        field = IDC_PROP_NAME;
        break;
      case qx::dlg::NameField::kOptionGroup:
        field = IDC_PROP_GROUP;
        break;
      case qx::dlg::NameField::kButtonGroup:
        field = IDC_PROP_BUTTONGROUP;
        break;
      case qx::dlg::NameField::kDialogFunction:
        field = IDC_PROP_FUNCTION;
        break;
      case qx::dlg::NameField::kNone:
        break;
    }
    if (field != 0) {
      // The refused field is named through Control before Fail, so the failure is tied to that
      // field.
      dx.Control(field);
      dx.Fail(fw::LoadStr(IDS_PROP_BAD_NAME));
    }
  }

  // What OK leaves in the element must come back unchanged from the definition text:
  // the element is written and read back, and an entry that would change is refused.
  if (dx.Saving() && !dx.Failed()) {
    // This runs only when the names passed, so one OK shows at most one of the two messages.
    qx::dlg::PropertyField bad = qx::dlg::CheckReadsBack(m_element, m_opened, m_fields, m_units);
    if (bad != qx::dlg::PropertyField::kNone) {
      dx.Control(FieldOf(bad));
      dx.Fail(fw::LoadStr(IDS_PROP_NOT_READ_BACK));
    }
  }
}

// Properties without a field of their own fall to the default branch and land on the name field.
int CPropertyDialog::FieldOf(qx::dlg::PropertyField field) const {
  switch (field) {
    case qx::dlg::PropertyField::kCaption:
      return CaptionField();
    case qx::dlg::PropertyField::kComment:
      return IDC_PROP_COMMENT;
    case qx::dlg::PropertyField::kOptionGroup:
      return IDC_PROP_GROUP;
    case qx::dlg::PropertyField::kButtonGroup:
      return IDC_PROP_BUTTONGROUP;
    case qx::dlg::PropertyField::kDialogFunction:
      return IDC_PROP_FUNCTION;
    default:
      return IDC_PROP_NAME;
  }
}

// Each call enables or disables all three controls together.
void CPropertyDialog::EnableCaption(bool enable) {
  EnableWindow(Item(IDC_PROP_CAPTION), enable);
  EnableWindow(Item(IDC_PROP_CAPTION_LABEL), enable);
  EnableWindow(Item(IDC_PROP_EXPRESSION), enable);
}

void CPropertyDialog::EnableFile(bool enable) {
  EnableWindow(Item(IDC_PROP_FILENAME), enable);
  EnableWindow(Item(IDC_PROP_FILENAME_LABEL), enable);
  EnableWindow(Item(IDC_PROP_BROWSE), enable);
  EnableWindow(Item(IDC_PROP_EXPRESSION), enable);
}

// The new caption, name and expression come from PushTypeSwitch, applied to the chosen index and
// the fields as opened, not as edited. m_fields follows only at the next saving exchange.
void CPropertyDialog::OnPushTypeChanged() {
  int index = ComboIndex(Item(IDC_PROP_TYPE));
  if (index < 0) return;
  qx::dlg::PushTypeView v = qx::dlg::PushTypeSwitch(index, m_opened);
  SetItemText(IDC_PROP_CAPTION, v.caption);
  SetItemText(IDC_PROP_NAME, v.name);
  CheckDlgButton(m_hWnd, IDC_PROP_EXPRESSION, v.expression ? BST_CHECKED : BST_UNCHECKED);
  EnableCaption(v.captionEnabled);
}

void CPropertyDialog::OnSourceChanged() {
  int index = ComboIndex(Item(IDC_PROP_SOURCE));
  if (index < 0) return;
  const bool file = index == qx::dlg::kSourceFile;
  EnableFile(file);
  // Choosing File puts back the opened file name and expression; any other source clears both.
  SetItemText(IDC_PROP_FILENAME, file ? m_opened.caption : std::string());
  CheckDlgButton(m_hWnd, IDC_PROP_EXPRESSION,
                 file && m_opened.expression ? BST_CHECKED : BST_UNCHECKED);
}

void CPropertyDialog::OnBrowse() {
  fw::FileDialogCall call{};
  call.owner = m_hWnd;
  call.open = true;
  call.path = ItemText(IDC_PROP_FILENAME);
  // "Bitmaps (*.bmp)|*.bmp||": the '|' separators become the NULs the dialog wants.
  call.filter = fw::LoadStr(61238);
  // std::string keeps embedded NULs, so the filter keeps its full length after the replacement.
  for (char& c : call.filter)
    if (c == '|') c = '\0';
  call.defaultExt = "bmp";
  call.title = fw::LoadStr(61239);
  // A cancelled file dialog leaves the file name field unchanged.
  if (!fw::RunFileDialog(call)) return;
  m_fields.caption = call.path;
  SetItemText(IDC_PROP_FILENAME, call.path);
}

void CPropertyDialog::OnHelp() {
  // At most 64 characters of the window title are read and combined with the help key string to
  // build the keyword.
  char title[65] = "";
  GetWindowTextA(m_hWnd, title, sizeof title);
  std::string keyword = qx::dlg::HelpKeywordOf(fw::LoadStr(IDS_PROP_HELP_KEY), title);
  fw::CallHelp(m_hWnd, fw::HelpFile().c_str(), HELP_KEY,
               reinterpret_cast<ULONG_PTR>(keyword.c_str()));
}

bool CPropertyDialog::OnCommand(UINT id, UINT code, HWND control) {
  // Each handled notification returns true; anything else goes to the base class.
  if (id == IDC_PROP_HELP && code == BN_CLICKED) {
    OnHelp();
    return true;
  }
  if (id == IDC_PROP_BROWSE && code == BN_CLICKED) {
    OnBrowse();
    return true;
  }
  // CBN_SELENDOK is sent when a list choice is confirmed, not while the user moves through the
  // open list.
  if (id == IDC_PROP_TYPE && code == CBN_SELENDOK) {
    OnPushTypeChanged();
    return true;
  }
  if (id == IDC_PROP_SOURCE && code == CBN_SELENDOK) {
    OnSourceChanged();
    return true;
  }
  return fw::CDialog::OnCommand(id, code, control);
}

bool CPropertyDialog::OnMessage(UINT msg, WPARAM, LPARAM, INT_PTR* result) {
  if (msg != WM_HELP) return false;  // F1 anywhere in the dialog
  // WM_HELP is answered with TRUE in *result and reported as handled.
  OnHelp();
  *result = TRUE;
  return true;
}
