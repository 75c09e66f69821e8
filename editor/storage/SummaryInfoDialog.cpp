/*
 * Shows the summary-information dialog for a script document. It fills the read-only statistics
 * from the summary section of the property set and lets the user edit title, author and comments
 * through data exchange on `fields`. Those edits are written back only when OK is pressed and at
 * least one edit field was modified. The dialog opens cut off at the rule, and the Statistics
 * button restores the full size recorded during initialisation.
 */
#include "editor/storage/SummaryInfoDialog.h"

#include <objbase.h>

#include "editor/storage/QxOleDocument.h"
#include "fw/DialogHelp.h"
#include "resources/summary_ids.h"

namespace qx {

namespace {

// The texts below the rule that get the light font, with the file name.
constexpr int kLightTexts[] = {IDC_SUMMARY_FILENAME,  IDC_SUMMARY_REVISION,   IDC_SUMMARY_CREATED,
                               IDC_SUMMARY_LASTSAVED, IDC_SUMMARY_LASTAUTHOR, IDC_SUMMARY_PRODUCT};
// OnOK reads the EM_GETMODIFY flag of each of these fields to decide whether the dialog counts as
// changed.
constexpr int kEditFields[] = {IDC_SUMMARY_AUTHOR, IDC_SUMMARY_TITLE, IDC_SUMMARY_COMMENTS};
// A LOGFONT weight below the normal 400.
constexpr LONG kLightWeight = 300;

// `path` shortened to the client width of the text control, measured in its font.
std::string ShortenedForControl(HWND control, const std::string& path) {
  RECT client;
  // With no control or client rectangle, the path is shown unshortened rather than failing.
  if (!control || !GetClientRect(control, &client)) return path;
  HDC dc = GetDC(control);
  if (!dc) return path;
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  // The control's own font is selected so the measured widths match the drawn text. The previous
  // font is put back before the DC is released.
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  auto measure = [dc](std::string_view text) {
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  // The lead-byte test of the current ANSI code page is handed to the shortening, so it can
  // recognise double-byte characters.
  auto lead = [](unsigned char c) { return IsDBCSLeadByte(c) != FALSE; };
  std::string shown = ShortenPathToWidth(path, client.right - client.left, measure, lead);
  if (old) SelectObject(dc, old);
  ReleaseDC(control, dc);
  return shown;
}

}  // namespace

std::string FormatSummaryTime(uint64_t filetime) {
  // Zero means no time was stored. It gives an empty string, as does any failed conversion below.
  if (filetime == 0) return std::string();
  FILETIME utc;
  // The 64-bit value is split into halves, e.g. 0x0000000100000002 gives high 1 and low 2.
  utc.dwLowDateTime = static_cast<DWORD>(filetime);
  utc.dwHighDateTime = static_cast<DWORD>(filetime >> 32);
  // Saves store the time in UTC; the user reads it in local time.
  FILETIME local;
  if (!FileTimeToLocalFileTime(&utc, &local)) return std::string();
  WORD date = 0, time = 0;
  // DOS date and time only cover the years 1980 to 2107, so times outside that range come out
  // empty.
  if (!CoFileTimeToDosDateTime(&local, &date, &time)) return std::string();
  return FormatDosDateTime(date, time);
}

std::string SummaryHelpKeyword(HWND dialog) {
  char caption[256] = "";
  GetWindowTextA(dialog, caption, sizeof caption);
  // E.g. a caption "Summary Info" gives the keyword "Summary Info Dialog Box (Editor)". Longer
  // captions are cut at 255 characters.
  return std::string(caption) + " Dialog Box (Editor)";
}

CSummaryInfoDialog::CSummaryInfoDialog(HWND owner, const PropertySet& summary,
                                       const std::string& path)
    : fw::CDialog(IDD_SUMMARYINFO, owner), owner_(owner), summary_(summary), path_(path) {
  // The editable values are copied out so that Cancel leaves the caller's property set untouched.
  fields = ReadSummaryFields(summary);
}

CSummaryInfoDialog::~CSummaryInfoDialog() {
  if (lightFont_) DeleteObject(lightFont_);
}

bool CSummaryInfoDialog::OnInitDialog() {
  // Without a summary section, every statistic is left blank.
  const PropertySection* si = summary_.FindSection(kFmtidSummaryInformation);
  auto text = [si](uint32_t id) { return si ? si->GetString(id) : std::string(); };
  auto time = [si](uint32_t id) {
    uint64_t value = 0;
    return si && si->GetFiletime(id, &value) ? FormatSummaryTime(value) : std::string();
  };
  SetItemText(IDC_SUMMARY_REVISION, text(kPidsiRevNumber));
  SetItemText(IDC_SUMMARY_CREATED, time(kPidsiCreateDtm));
  SetItemText(IDC_SUMMARY_LASTSAVED, time(kPidsiLastSaveDtm));
  SetItemText(IDC_SUMMARY_LASTAUTHOR, text(kPidsiLastAuthor));
  SetItemText(IDC_SUMMARY_PRODUCT, text(kPidsiAppName));

  // A light copy of the dialog font for the file name and the statistics;
  // without it they keep the dialog font.
  if (lightFont_) DeleteObject(lightFont_);
  lightFont_ = nullptr;
  HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
  LOGFONTA logFont = {};
  // GetObjectA returns the byte count it filled. Any other count leaves lightFont_ null, and the
  // texts keep the dialog font.
  if (dialogFont && GetObjectA(dialogFont, sizeof logFont, &logFont) == sizeof logFont) {
    logFont.lfWeight = kLightWeight;
    lightFont_ = CreateFontIndirectA(&logFont);
  }
  if (lightFont_) {
    for (int id : kLightTexts)
      SendDlgItemMessageA(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(lightFont_), FALSE);
  }

  // Only the part above the rule shows until "&Statistics >>" is pressed.
  GetWindowRect(m_hWnd, &fullRect_);
  RECT rule;
  if (GetWindowRect(Item(IDC_SUMMARY_RULE), &rule)) {
    // The new height is the distance from the dialog's top edge to the rule's top edge, both in
    // screen coordinates.
    SetWindowPos(m_hWnd, nullptr, 0, 0, fullRect_.right - fullRect_.left, rule.top - fullRect_.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Centring runs after the shrink, so the short dialog is the one centred.
  fw::CentreOverOwner(m_hWnd, owner_);

  SendDlgItemMessageA(m_hWnd, IDC_SUMMARY_TITLE, EM_LIMITTEXT, kSummaryTitleLimit, 0);
  SendDlgItemMessageA(m_hWnd, IDC_SUMMARY_AUTHOR, EM_LIMITTEXT, kSummaryAuthorLimit, 0);
  SendDlgItemMessageA(m_hWnd, IDC_SUMMARY_COMMENTS, EM_LIMITTEXT, kSummaryCommentsLimit, 0);
  // Set after the light font is applied, so the path is measured in the font it is drawn with.
  SetItemText(IDC_SUMMARY_FILENAME, ShortenedForControl(Item(IDC_SUMMARY_FILENAME), path_));
  // Fills the edit fields, which also clears their modified state.
  return fw::CDialog::OnInitDialog();
}

void CSummaryInfoDialog::DoDataExchange(fw::CDataExchange& dx) {
  fw::DDX_Text(dx, IDC_SUMMARY_TITLE, fields.title);
  fw::DDX_Text(dx, IDC_SUMMARY_AUTHOR, fields.author);
  fw::DDX_Text(dx, IDC_SUMMARY_COMMENTS, fields.comments);
}

void CSummaryInfoDialog::OnOK() {
  // Reset on every OK, so only the final state of the fields counts.
  changed = false;
  for (int id : kEditFields)
    if (SendDlgItemMessageA(m_hWnd, id, EM_GETMODIFY, 0, 0)) changed = true;
  fw::CDialog::OnOK();
}

void CSummaryInfoDialog::ShowStatistics() {
  // Grows downwards from where the short dialog stands.
  SetWindowPos(m_hWnd, nullptr, 0, 0, fullRect_.right - fullRect_.left,
               fullRect_.bottom - fullRect_.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  HWND button = Item(IDC_SUMMARY_STATISTICS);
  // A disabled button cannot keep the focus: pass it on first.
  if (GetFocus() == button) SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, FALSE);
  EnableWindow(button, FALSE);
}

bool CSummaryInfoDialog::OnCommand(UINT id, UINT code, HWND control) {
  if (code == BN_CLICKED && id == IDC_SUMMARY_STATISTICS) {
    ShowStatistics();
    return true;
  }
  if (code == BN_CLICKED && id == IDC_SUMMARY_HELP) {
    fw::ShowHelpTopic(m_hWnd, SummaryHelpKeyword(m_hWnd));
    return true;
  }
  return fw::CDialog::OnCommand(id, code, control);
}

bool EditSummaryInfo(HWND owner, PropertySet* summary, const std::string& path) {
  CSummaryInfoDialog dialog(owner, *summary, path);
  // Cancel, or OK with no field modified, returns false and leaves `summary` as it was.
  if (dialog.DoModal() != IDOK || !dialog.changed) return false;
  StoreSummaryFields(summary, dialog.fields);
  return true;
}

bool ShowSummaryInfo(HWND owner, CQxOleDocument& document) {
  if (!EditSummaryInfo(owner, &document.summaryInfo(), document.GetPathName())) return false;
  // The document is marked modified only after a change has actually been stored.
  document.SetModifiedFlag(true);
  return true;
}

}  // namespace qx
