#include "fw/Bars.h"

#include <algorithm>

#include "fw/Frame.h"
#include "fw/Strings.h"

namespace fw {

namespace {
void EnsureCommonControls() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  done = true;
}

// A toolbar button or status pane as the enabling rule sees it.
class ToolCmdUI : public CCmdUI {
 public:
  using CCmdUI::CCmdUI;
};
}  // namespace

bool CToolBar::Create(CWnd* parent, UINT barId, bool builtInTips) {
  EnsureCommonControls();
  m_barId = barId;
  if (!CreateEx(0, TOOLBARCLASSNAMEA, "",
                WS_CHILD | WS_VISIBLE | CCS_TOP | (builtInTips ? TBSTYLE_TOOLTIPS : 0) | TBSTYLE_FLAT,
                0, 0, 0, 0,
                parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(barId))))
    return false;
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  return true;
}

CToolBar::~CToolBar() {
  if (m_disabledImages) {
    if (m_hWnd && IsWindow(m_hWnd)) SendMessage(TB_SETDISABLEDIMAGELIST, 0, 0);
    ImageList_Destroy(m_disabledImages);
  }
}

bool CToolBar::LoadBitmap(UINT bitmapId, UINT disabledBitmapId) {
  m_bitmap = static_cast<HBITMAP>(LoadImageA(ResourceInstance(), MAKEINTRESOURCEA(bitmapId),
                                             IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
  if (!m_bitmap) return false;
  BITMAP bm{};
  GetObjectA(m_bitmap, sizeof bm, &bm);
  m_images = bm.bmWidth / 16;
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 15));
  TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(m_bitmap)};
  if (SendMessage(TB_ADDBITMAP, m_images, reinterpret_cast<LPARAM>(&add)) == -1) return false;
  if (disabledBitmapId == 0) return true;
  // The disabled pictures: the face colour of the mapped bitmap is transparent.
  auto disabled =
      static_cast<HBITMAP>(LoadImageA(ResourceInstance(), MAKEINTRESOURCEA(disabledBitmapId),
                                      IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
  if (!disabled) return false;
  m_disabledImages = ImageList_Create(16, 15, ILC_COLOR24 | ILC_MASK, m_images, 0);
  const bool added = m_disabledImages && ImageList_AddMasked(m_disabledImages, disabled,
                                                             GetSysColor(COLOR_BTNFACE)) == 0;
  DeleteObject(disabled);
  if (!added) return false;
  SendMessage(TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(m_disabledImages));
  return true;
}

bool CToolBar::SetButtons(const UINT* ids, int count) {
  m_ids.assign(ids, ids + count);
  std::vector<TBBUTTON> buttons(count);
  int image = 0;
  for (int i = 0; i < count; ++i) {
    TBBUTTON& b = buttons[i];
    b.idCommand = static_cast<int>(ids[i]);
    if (ids[i] == 0) {
      b.fsStyle = TBSTYLE_SEP;
      b.iBitmap = 6;
    } else {
      b.fsStyle = TBSTYLE_BUTTON;
      b.fsState = TBSTATE_ENABLED;
      b.iBitmap = image < m_images || m_images == 0 ? image : 0;
      ++image;
    }
  }
  if (!SendMessage(TB_ADDBUTTONSA, count, reinterpret_cast<LPARAM>(buttons.data()))) return false;
  SendMessage(TB_AUTOSIZE);
  return true;
}

int CToolBar::HitTest(POINT client) const {
  int index = static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&client)));
  if (index < 0 || index >= ButtonCount() || m_ids[index] == 0) return -1;
  return index;
}

bool CToolBar::IsButtonEnabled(UINT id) const {
  return SendMessage(TB_ISBUTTONENABLED, id) != 0;
}

void CToolBar::UpdateCmdUI(CFrameWnd* target) {
  for (UINT id : m_ids) {
    if (id == 0) continue;
    ToolCmdUI ui(id);
    bool known = target->RouteUpdate(ui);
    bool enabled = known && ui.m_enabled;
    if ((SendMessage(TB_ISBUTTONENABLED, id) != 0) != enabled)
      SendMessage(TB_ENABLEBUTTON, id, MAKELONG(enabled ? TRUE : FALSE, 0));
    bool checked = known && ui.m_check != 0;
    if ((SendMessage(TB_ISBUTTONCHECKED, id) != 0) != checked)
      SendMessage(TB_CHECKBUTTON, id, MAKELONG(checked ? TRUE : FALSE, 0));
  }
}

bool CStatusBar::Create(CWnd* parent, UINT barId) {
  EnsureCommonControls();
  m_barId = barId;
  return CreateEx(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | CCS_BOTTOM | SBARS_SIZEGRIP, 0,
                  0, 0, 0, parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(barId)));
}

bool CStatusBar::SetIndicators(const UINT* ids, int count) {
  m_panes.clear();
  for (int i = 0; i < count; ++i) {
    Pane p{ids[i], ids[i] ? LoadStr(ids[i]) : std::string(), std::string(), 0, ids[i] == 0, true};
    if (ids[i] && p.sample.empty()) return false;
    p.text = p.sample;
    m_panes.push_back(p);
  }
  RecalcWidths();
  for (size_t i = 0; i < m_panes.size(); ++i) SetPaneText(static_cast<int>(i), m_panes[i].text);
  return true;
}

void CStatusBar::SetFont(HFONT font) {
  m_font = font;
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  RecalcWidths();
}

void CStatusBar::SetPaneStretch(int index, int minWidth) {
  if (index < 0 || index >= static_cast<int>(m_panes.size())) return;
  m_panes[index].stretch = true;
  m_panes[index].width = minWidth;
  RecalcWidths();
}

void CStatusBar::RecalcWidths() {
  if (!m_hWnd || m_panes.empty()) return;
  HDC dc = GetDC(m_hWnd);
  HGDIOBJ old =
      SelectObject(dc, m_font ? m_font : reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
  std::vector<int> widths(m_panes.size());
  for (size_t i = 0; i < m_panes.size(); ++i) {
    Pane& p = m_panes[i];
    if (!p.stretch) {
      SIZE size{};
      GetTextExtentPoint32A(dc, p.sample.c_str(), static_cast<int>(p.sample.size()), &size);
      p.width = size.cx + 8;
    }
  }
  SelectObject(dc, old);
  ReleaseDC(m_hWnd, dc);
  RECT client{};
  GetClientRect(m_hWnd, &client);
  int fixed = 0;
  for (const Pane& p : m_panes) fixed += p.stretch ? 0 : p.width;
  int right = 0;
  for (size_t i = 0; i < m_panes.size(); ++i) {
    int w = m_panes[i].width;
    if (m_panes[i].stretch) w = std::max<int>(w, client.right - fixed - 20);
    right += w;
    widths[i] = i + 1 == m_panes.size() ? -1 : right;
  }
  SendMessage(SB_SETPARTS, widths.size(), reinterpret_cast<LPARAM>(widths.data()));
}

void CStatusBar::SetPaneText(int index, const std::string& text) {
  if (index < 0 || index >= static_cast<int>(m_panes.size())) return;
  m_panes[index].text = text;
  if (m_panes[index].shown) SendMessage(SB_SETTEXTA, index, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string CStatusBar::GetPaneText(int index) const {
  if (index < 0 || index >= static_cast<int>(m_panes.size())) return std::string();
  return m_panes[index].text;
}

bool CStatusBar::IsPaneShown(int index) const {
  return index >= 0 && index < static_cast<int>(m_panes.size()) && m_panes[index].shown;
}

int CStatusBar::CommandToIndex(UINT id) const {
  for (size_t i = 0; i < m_panes.size(); ++i)
    if (m_panes[i].id == id) return static_cast<int>(i);
  return -1;
}

void CStatusBar::UpdateCmdUI(CFrameWnd* target) {
  for (size_t i = 0; i < m_panes.size(); ++i) {
    Pane& p = m_panes[i];
    if (p.id == 0) continue;
    ToolCmdUI ui(p.id);
    // A pane without a rule keeps its text; with one it shows its text while
    // enabled and is blank while disabled.
    if (!target->RouteUpdate(ui)) continue;
    if (ui.m_textSet) p.text = ui.m_text;
    bool shown = ui.m_enabled;
    if (shown != p.shown || ui.m_textSet) {
      p.shown = shown;
      SendMessage(SB_SETTEXTA, i, reinterpret_cast<LPARAM>(shown ? p.text.c_str() : ""));
    }
  }
}

HFONT CreateStatusBarFont(bool newShell) {
  if (newShell) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      return CreateFontIndirectA(&metrics.lfStatusFont);
    return nullptr;
  }
  return CreateFontA(8, 0, 0, 0, 300, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS,
                     "MS Sans Serif");
}

}  // namespace fw
