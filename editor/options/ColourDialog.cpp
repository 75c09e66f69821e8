/*
 * Edits the colours of every role in an owner-drawn list whose entries are heap ColourItem
 * records, each holding a working copy of one role's foreground and background palette indices.
 * Selecting an entry pushes its indices into the two colour grids and repaints the sample; a grid
 * notification writes the chosen index back into the selected entry. Defaults resets every entry
 * from the role defaults, only OK writes entries to the role settings and repaints the owner, and
 * Cancel simply discards them. OnInitDialog must run first, since it sets list_, the sample
 * rectangle and the list subclass that routes typed characters to the name search.
 */
#include "editor/options/ColourDialog.h"

#include <new>

#include "core/ledit/Colours.h"
#include "editor/ledit/Ledit.h"
#include "editor/options/ColourGrid.h"
#include "editor/options/OptionDialogs.h"
#include "fw/Strings.h"
#include "resources/options_ids.h"

namespace qx {

namespace {

constexpr int kMinItemHeight = 18;
constexpr int kSwatchWidth = 18;
constexpr int kSwatchHeight = 12;
// Names start right of both swatches: the foreground one spans left+3 to 21, the background one
// left+9 to 27.
constexpr int kNameLeft = 34;
// Property under which the dialog pointer is stored on the list window, so the static ListProc can
// reach its instance.
const char kDialogProp[] = "qx.colourDialog";

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// A swatch: the colour outlined in the window-frame colour.
void Swatch(HDC dc, int left, int top, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  Rectangle(dc, left, top, left + kSwatchWidth, top + kSwatchHeight);
  // Old objects are selected back first, because a pen or brush still selected into a DC cannot be
  // deleted.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

char UpperCase(char c) {
  char buffer[1] = {c};
  CharUpperBuffA(buffer, 1);
  return buffer[0];
}

}  // namespace

CColourDialog::CColourDialog(HWND owner)
    : COptionsDialog(IDD_OPTIONS_COLOR, owner), owner_(owner) {}

ColourItem* CColourDialog::ItemAt(int index) const {
  // LB_GETCURSEL reports no selection as LB_ERR (-1), which ends up here as null without querying
  // the list.
  if (index < 0) return nullptr;
  LRESULT data = SendMessageA(list_, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<ColourItem*>(data);
}

ColourItem* CColourDialog::SelectedItem() const {
  return ItemAt(static_cast<int>(SendMessageA(list_, LB_GETCURSEL, 0, 0)));
}

void CColourDialog::InvalidateSample() {
  InvalidateRect(m_hWnd, &sample_, FALSE);
}

void CColourDialog::AddItems() {
  for (int role = 0; role < kRoleCount; ++role) {
    // An item that cannot be allocated is left out of the list.
    auto* item = new (std::nothrow)
        ColourItem{role, GetRoleForegroundIndex(role), GetRoleBackgroundIndex(role), {}};
    if (!item) continue;
    GetRoleName(role, item->name, sizeof item->name);
    // The item pointer goes in as the LPARAM and ItemAt reads it back with LB_GETITEMDATA.
    LRESULT at = SendMessageA(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // A refused item never produces WM_DELETEITEM, so it is freed here instead.
    if (at == LB_ERR || at == LB_ERRSPACE) delete item;
  }
}

bool CColourDialog::OnInitDialog() {
  fw::CentreOverOwner(m_hWnd, owner_);
  char text[32] = "";
  // A longer string is truncated to 31 characters; on failure text stays empty.
  LoadStringA(fw::ResourceInstance(), IDS_OPTIONS_SAMPLE_TEXT, text, sizeof text);
  sampleText_ = text;

  // The sample's static only marks the place; the dialog paints the rectangle.
  HWND sample = Item(IDC_COLOR_SAMPLE);
  if (sample) {
    GetWindowRect(sample, &sample_);
    // Converts the two screen corners from GetWindowRect into dialog client coordinates. Without
    // the static, sample_ stays empty and nothing is painted.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&sample_), 2);
    ShowWindow(sample, SW_HIDE);
  }

  list_ = Item(IDC_COLOR_ITEMS);
  // Item height: the dialog font's height, at least 18 pixels.
  int height = kMinItemHeight;
  if (HDC dc = GetDC(m_hWnd)) {
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
    TEXTMETRICA metrics;
    // Example: a 16-pixel font keeps the 18 minimum, while a 20-pixel font raises the height to
    // 20.
    if (GetTextMetricsA(dc, &metrics) && metrics.tmHeight > height) height = metrics.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(m_hWnd, dc);
  }
  SendMessageA(list_, LB_SETITEMHEIGHT, 0, MAKELPARAM(height, 0));
  AddItems();

  // Typed characters are looked up by the dialog (see OnListChar).
  SetPropA(list_, kDialogProp, this);
  listProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(list_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListProc)));

  SendMessageA(list_, LB_SETCURSEL, 0, 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the grids and sample are synchronised explicitly.
  OnSelectionChanged();
  return true;
}

LRESULT CALLBACK CColourDialog::ListProc(HWND list, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<CColourDialog*>(GetPropA(list, kDialogProp));
  if (!self) return DefWindowProcA(list, msg, wp, lp);
  WNDPROC base = self->listProc_;
  if (msg == WM_CHAR && self->OnListChar(static_cast<char>(wp))) return 0;
  // The original procedure and the property are removed before the final forward, leaving no
  // pointer to this dialog on the list.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
    RemovePropA(list, kDialogProp);
  }
  return CallWindowProcA(base, list, msg, wp, lp);
}

// A character from '0' on selects the next role whose name starts with it,
// without regard to case: from the selected item on, then from the top.
bool CColourDialog::OnListChar(char typed) {
  // The unsigned cast makes bytes of 128 and above count as searchable; control keys and space go
  // to the list.
  if (static_cast<unsigned char>(typed) < '0') return false;
  int count = static_cast<int>(SendMessageA(list_, LB_GETCOUNT, 0, 0));
  int current = static_cast<int>(SendMessageA(list_, LB_GETCURSEL, 0, 0));
  if (current < 0) current = 0;
  char wanted = UpperCase(typed);
  for (int k = 0; k < count; ++k) {
    // Example: with 5 items and item 3 selected, indices 3, 4, 0, 1, 2 are tried. The selected
    // item itself comes first, so it stays selected if it matches.
    int index = (current + k) % count;
    ColourItem* item = ItemAt(index);
    if (item && UpperCase(item->name[0]) == wanted) {
      SendMessageA(list_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
      OnSelectionChanged();
      break;
    }
  }
  // Characters with no match are still consumed and never reach the list.
  return true;
}

void CColourDialog::OnSelectionChanged() {
  if (ColourItem* item = SelectedItem()) {
    // SetColourGridSelection only moves the grid highlight and sends no WM_QXCOLORGRID_SELECT, so
    // this does not loop back into OnGridSelect.
    SetColourGridSelection(Item(IDC_COLOR_FOREGROUND), item->foreground);
    SetColourGridSelection(Item(IDC_COLOR_BACKGROUND), item->background);
  }
  InvalidateSample();
}

void CColourDialog::OnGridSelect(int gridId, int index) {
  ColourItem* item = SelectedItem();
  if (!item || index < 0 || index >= kPaletteSize) return;
  // Any grid id other than the foreground one updates the background. OnMessage forwards only the
  // two grid ids.
  if (gridId == IDC_COLOR_FOREGROUND)
    item->foreground = index;
  else
    item->background = index;
  RECT r;
  int selected = static_cast<int>(SendMessageA(list_, LB_GETCURSEL, 0, 0));
  // Only the selected row is redrawn, so its swatches show the new colour.
  if (SendMessageA(list_, LB_GETITEMRECT, static_cast<WPARAM>(selected),
                   reinterpret_cast<LPARAM>(&r)) != LB_ERR)
    InvalidateRect(list_, &r, FALSE);
  InvalidateSample();
}

void CColourDialog::OnDefaults() {
  int count = static_cast<int>(SendMessageA(list_, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (ColourItem* item = ItemAt(i)) {
      item->foreground = GetRoleDefaultForegroundIndex(item->role);
      item->background = GetRoleDefaultBackgroundIndex(item->role);
    }
  }
  // The whole list is redrawn because every entry may have changed.
  InvalidateRect(list_, nullptr, TRUE);
  SendMessageA(list_, LB_SETCURSEL, 0, 0);
  OnSelectionChanged();
}

void CColourDialog::OnOK() {
  int count = static_cast<int>(SendMessageA(list_, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (ColourItem* item = ItemAt(i)) {
      SetRoleForegroundIndex(item->role, item->foreground);
      SetRoleBackgroundIndex(item->role, item->background);
    }
  }
  // The owner and its children (the source window) repaint in the new colours.
  if (owner_ && IsWindow(owner_))
    RedrawWindow(owner_, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // ShowColourDialog treats exactly 1 as accepted.
  EndDialog(1);
}

void CColourDialog::OnCancel() {
  EndDialog(0);
}

bool CColourDialog::OnCommand(UINT id, UINT code, HWND control) {
  if (id == IDC_COLOR_ITEMS && code == LBN_SELCHANGE) {
    OnSelectionChanged();
    return true;
  }
  if (id == IDC_COLOR_DEFAULTS && code == BN_CLICKED) {
    OnDefaults();
    return true;
  }
  return COptionsDialog::OnCommand(id, code, control);
}

void CColourDialog::OnDrawItem(const DRAWITEMSTRUCT* draw) {
  HDC dc = draw->hDC;
  RECT r = draw->rcItem;
  auto* item = reinterpret_cast<const ColourItem*>(draw->itemData);
  // An empty list or a focus-only change: just the focus rectangle.
  if (draw->itemID == static_cast<UINT>(-1) || !item || draw->itemAction == ODA_FOCUS) {
    if (draw->itemState & ODS_FOCUS || draw->itemAction == ODA_FOCUS) DrawFocusRect(dc, &r);
    return;
  }
  bool selected = (draw->itemState & ODS_SELECTED) != 0;
  COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  COLORREF fore = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  FillSolid(dc, r, back);
  int left = r.left + 3, top = r.top + 1;
  // The background swatch is drawn first, 6 right and 4 down, so the foreground swatch overlaps
  // it.
  Swatch(dc, left + 6, top + 4, GetPaletteColour(item->background));
  Swatch(dc, left, top, GetPaletteColour(item->foreground));
  RECT text = {r.left + kNameLeft, r.top, r.right, r.bottom};
  COLORREF oldText = SetTextColor(dc, fore);
  COLORREF oldBack = SetBkColor(dc, back);
  DrawTextA(dc, item->name, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetBkColor(dc, oldBack);
  SetTextColor(dc, oldText);
  if (draw->itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

void CColourDialog::OnDeleteItem(const DELETEITEMSTRUCT* deleted) {
  // Called once per entry as the list is emptied or destroyed, releasing what AddItems allocated.
  delete reinterpret_cast<ColourItem*>(deleted->itemData);
}

// "Sample Text" centred in the sample rectangle, in the selected role's colours
// and the dialog's font.
void CColourDialog::PaintSample(HDC dc) {
  ColourItem* item = SelectedItem();
  // With no selection the first entry is shown.
  if (!item) item = ItemAt(0);
  if (!item) return;
  FillSolid(dc, sample_, GetPaletteColour(item->background));
  HGDIOBJ oldFont =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
  COLORREF oldText = SetTextColor(dc, GetPaletteColour(item->foreground));
  // Text is drawn transparently over the palette background just filled.
  int oldMode = SetBkMode(dc, TRANSPARENT);
  RECT r = sample_;
  DrawTextA(dc, sampleText_.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldText);
  SelectObject(dc, oldFont);
}

void CColourDialog::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  if (!dc) return;
  PaintSample(dc);
  EndPaint(m_hWnd, &ps);
}

bool CColourDialog::OnMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR* result) {
  *result = 0;
  switch (msg) {
    case WM_DRAWITEM:
      // wParam is the sending control's id; other owner-drawn controls are left unclaimed.
      if (wp != IDC_COLOR_ITEMS) return false;
      OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
      *result = TRUE;
      return true;
    case WM_DELETEITEM:
      if (wp != IDC_COLOR_ITEMS) return false;
      OnDeleteItem(reinterpret_cast<const DELETEITEMSTRUCT*>(lp));
      *result = TRUE;
      return true;
    case WM_PAINT:
      OnPaint();
      return true;
    case WM_PRINTCLIENT: {
      RECT client;
      GetClientRect(m_hWnd, &client);
      // WM_PRINTCLIENT gives no paint cycle, so the client area is filled with button face before
      // the sample is drawn.
      FillRect(reinterpret_cast<HDC>(wp), &client, GetSysColorBrush(COLOR_BTNFACE));
      PaintSample(reinterpret_cast<HDC>(wp));
      return true;
    }
    case WM_QXCOLORGRID_SELECT:
      // The same number as DM_SETDEFID: only the grids' notifications are taken
      // here, anything else goes on to the dialog manager.
      if (wp != IDC_COLOR_FOREGROUND && wp != IDC_COLOR_BACKGROUND) return false;
      // The grid sends its own control id with its selected index in lParam.
      OnGridSelect(static_cast<int>(wp), static_cast<int>(lp));
      return true;
  }
  return false;
}

int ShowColourDialog(HWND owner) {
  // The class is registered before the dialog's grid controls are created; later calls return at
  // once.
  RegisterColourGrid(fw::ResourceInstance());
  fw::F1HelpHook f1;  // F1 presses the Help button while the dialog runs
  CColourDialog dialog(owner);
  // Cancel, failure or any other result becomes 0.
  return dialog.DoModal() == 1 ? 1 : 0;
}

}  // namespace qx
