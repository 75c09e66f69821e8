/*
 * Implements the main frame window: it builds itself from a resource id, sends commands through
 * the view, the document, itself and then the application, and updates menus and bars through the
 * same chain. It lays out the self-placing bars, the docked toolbars and the view, shows menu
 * prompts and tooltips from the same resource strings, and ties closing to the document's save
 * prompt. Creating the frame makes the view through the template, and destroying the main frame
 * ends the message loop.
 */
#include "fw/Frame.h"

#include "fw/App.h"
#include "fw/Bars.h"
#include "fw/DocView.h"
#include "fw/Ids.h"
#include "fw/Strings.h"

namespace fw {

namespace {
// A menu item as the enabling rule sees it.
class MenuCmdUI : public CCmdUI {
 public:
  // The item is addressed by its position in the popup, because items that are not commands have
  // no usable id.
  MenuCmdUI(HMENU menu, UINT index, UINT id) : CCmdUI(id), m_menu(menu), m_index(index) {}
  void Apply(bool known) {
    // An item that no handler claims is greyed, and its check mark and text are left as they were.
    bool enabled = known && m_enabled;
    EnableMenuItem(m_menu, m_index, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
    if (known)
      CheckMenuItem(m_menu, m_index, MF_BYPOSITION | (m_check ? MF_CHECKED : MF_UNCHECKED));
    if (known && m_textSet) {
      MENUITEMINFOA info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_STRING;
      info.dwTypeData = const_cast<char*>(m_text.c_str());
      SetMenuItemInfoA(m_menu, m_index, TRUE, &info);
    }
  }

 private:
  HMENU m_menu;
  UINT m_index;
};
}  // namespace

CFrameWnd::CFrameWnd() {
  // Exit goes through WM_CLOSE, so it reaches the same save prompt as closing the window.
  m_commands.On(ID_APP_EXIT, [this] { SendMessage(WM_CLOSE); });
}

bool CFrameWnd::LoadFrame(UINT resourceId, DWORD style) {
  m_resourceId = resourceId;
  HINSTANCE res = ResourceInstance();
  HICON icon = LoadIconA(res, MAKEINTRESOURCEA(resourceId));
  const char* cls = RegisterFrameworkClass(CS_DBLCLKS, LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), icon);
  if (!cls) return false;
  std::string title = LoadStr(resourceId);
  size_t nl = title.find('\n');
  // Only the part of the resource string before the first newline becomes the frame's title.
  m_title = nl == std::string::npos ? title : title.substr(0, nl);
  m_menu = LoadMenuA(res, MAKEINTRESOURCEA(resourceId));
  m_accel = LoadAcceleratorsA(res, MAKEINTRESOURCEA(resourceId));
  if (!CreateEx(0, cls, m_title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                CW_USEDEFAULT, nullptr, m_menu)) {
    // When the window is not created, the loaded menu is destroyed here because no window has
    // taken ownership of it.
    if (m_menu) DestroyMenu(m_menu);
    m_menu = nullptr;
    return false;
  }
  return true;
}

CDocument* CFrameWnd::GetActiveDocument() const {
  return m_view ? m_view->GetDocument() : nullptr;
}

bool CFrameWnd::OnCmdMsg(UINT id) {
  // The first handler that claims the command wins: view, then document, then the frame's own
  // table, then the application.
  if (m_view && m_view->OnCmdMsg(id)) return true;
  if (CDocument* doc = GetActiveDocument(); doc && doc->OnCmdMsg(id)) return true;
  if (m_commands.Run(id)) return true;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(id);
}

bool CFrameWnd::RouteUpdate(CCmdUI& ui) {
  if (m_view && m_view->OnUpdateCmdUI(ui)) return true;
  if (CDocument* doc = GetActiveDocument(); doc && doc->OnUpdateCmdUI(ui)) return true;
  if (m_commands.Update(ui)) return true;
  CWinApp* app = AfxGetApp();
  return app && app->OnUpdateCmdUI(ui);
}

void CFrameWnd::SetMessageText(const std::string& text) {
  if (m_statusBar && m_statusBar->m_hWnd) m_statusBar->SetPaneText(0, text);
}

void CFrameWnd::SetMessageText(UINT id) {
  std::string text = LoadStr(id);
  size_t nl = text.find('\n');
  // The prompt is the part before the newline; the part after it is the tooltip used in WM_NOTIFY.
  if (nl != std::string::npos) text.resize(nl);
  SetMessageText(text);
}

void CFrameWnd::ShowControlBar(CControlBar* bar, bool show) {
  if (!bar || !bar->m_hWnd) return;
  bar->Show(show);
  RecalcLayout();
}

void CFrameWnd::RecalcLayout() {
  if (!m_hWnd) return;
  RECT client{};
  GetClientRect(m_hWnd, &client);
  RECT free = client;
  auto place = [](HWND bar, int x, int y, int cx, int cy) {
    SetWindowPos(bar, nullptr, x, y, cx > 0 ? cx : 0, cy > 0 ? cy : 0,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  };
  // Bars that place themselves (the status bar) first, along the bottom.
  for (CControlBar* bar : m_bars) {
    // Toolbars are skipped here; they are laid out in the docking passes below.
    if (!bar->m_hWnd || !bar->IsVisible() || dynamic_cast<CToolBar*>(bar)) continue;
    // The common controls place themselves on a size message (top or bottom by style).
    ::SendMessageA(bar->m_hWnd, WM_SIZE, 0, 0);
    // The status bar's pane widths follow its new size.
    if (bar == static_cast<CControlBar*>(m_statusBar)) m_statusBar->RecalcWidths();
    RECT r{};
    GetWindowRect(bar->m_hWnd, &r);
    const int height = r.bottom - r.top;
    // A bar that passes this style test stays where the size message put it and only takes its
    // height from the bottom of the free area; every other bar is placed at the top.
    if (GetWindowLongA(bar->m_hWnd, GWL_STYLE) & CCS_BOTTOM & ~CCS_TOP) {
      free.bottom -= height;
    } else {
      place(bar->m_hWnd, free.left, free.top, free.right - free.left, height);
      free.top += height;
    }
  }
  // Docked toolbars: the rows along the top and the bottom take the whole
  // width, the columns along the sides the height that is left.
  for (DockSide pass : {DockSide::Top, DockSide::Bottom, DockSide::Left, DockSide::Right}) {
    for (CControlBar* b : m_bars) {
      auto* bar = dynamic_cast<CToolBar*>(b);
      if (!bar || !bar->m_hWnd || !bar->IsVisible() || bar->Side() != pass) continue;
      const SIZE size = bar->NeededSize();
      switch (pass) {
        case DockSide::Top:
          place(bar->m_hWnd, free.left, free.top, free.right - free.left, size.cy);
          free.top += size.cy;
          break;
        case DockSide::Bottom:
          free.bottom -= size.cy;
          place(bar->m_hWnd, free.left, free.bottom, free.right - free.left, size.cy);
          break;
        case DockSide::Left:
          place(bar->m_hWnd, free.left, free.top, size.cx, free.bottom - free.top);
          free.left += size.cx;
          break;
        default:
          free.right -= size.cx;
          place(bar->m_hWnd, free.right, free.top, size.cx, free.bottom - free.top);
          break;
      }
    }
  }
  // The view takes whatever is left, with its size clamped at zero when the bars take up more than
  // the client area.
  if (m_view && m_view->m_hWnd)
    MoveWindow(m_view->m_hWnd, free.left, free.top,
               free.right > free.left ? free.right - free.left : 0,
               free.bottom > free.top ? free.bottom - free.top : 0, TRUE);
}

void CFrameWnd::OnIdleUpdateCmdUI() {
  // Bars of a hidden or destroyed frame are not updated.
  if (!m_hWnd || !IsWindowVisible(m_hWnd)) return;
  for (CControlBar* bar : m_bars)
    if (bar->m_hWnd && bar->IsVisible()) bar->UpdateCmdUI(this);
}

void CFrameWnd::UpdateFrameTitle() {
  std::string title = m_title;
  CDocument* doc = GetActiveDocument();
  if (m_addToTitle && doc) title += " - " + doc->GetTitle();
  // The caption is set only when the text changes, so repeated calls with the same title leave it
  // alone.
  if (GetWindowText() != title) SetWindowTextA(m_hWnd, title.c_str());
}

bool CFrameWnd::OnCreateClient() {
  CWinApp* app = AfxGetApp();
  CSingleDocTemplate* tpl = app ? app->DocTemplate() : nullptr;
  // Without a template the frame is created with no view.
  if (!tpl) return true;
  return tpl->CreateView(this) != nullptr;
}

int CFrameWnd::OnCreate(CREATESTRUCTA*) {
  // Returning -1 from WM_CREATE makes the window's creation fail, which makes LoadFrame return
  // false.
  return OnCreateClient() ? 0 : -1;
}

void CFrameWnd::OnClose() {
  CDocument* doc = GetActiveDocument();
  // A Cancel answer from the save prompt keeps the window open.
  if (doc && !doc->SaveModified()) return;
  DestroyWindow();
}

void CFrameWnd::OnDestroy() {
  CWinApp* app = AfxGetApp();
  // Only the main frame clears the template's frame, gives up the main-window slot and ends the
  // message loop.
  if (app && app->MainWnd() == this) {
    if (app->DocTemplate()) app->DocTemplate()->OnFrameDestroyed();
    app->SetMainWnd(nullptr);
    PostQuitMessage(0);
  }
}

BOOL CFrameWnd::OnQueryEndSession() {
  CDocument* doc = GetActiveDocument();
  // A false result vetoes the end of the session.
  return doc ? doc->SaveModified() : TRUE;
}

void CFrameWnd::OnInitMenuPopup(HMENU menu) {
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    UINT id = GetMenuItemID(menu, i);
    if (id == 0 || id == static_cast<UINT>(-1)) continue;  // separator or submenu
    MenuCmdUI ui(menu, i, id);
    // Each item's update request goes through the same chain as its command.
    bool known = RouteUpdate(ui);
    ui.Apply(known);
  }
}

void CFrameWnd::OnMenuSelect(UINT item, UINT flags, HMENU menu) {
  // This flag value together with a null menu means the menu was closed, so the idle prompt comes
  // back.
  if (flags == 0xFFFF && menu == nullptr) {
    SetMessageText(m_idleMessageId);
  } else if ((flags & MF_POPUP) && !(flags & (MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK)) &&
             m_menuPromptBase != 0) {
    // A drop-down menu: the system menu's prompt, or the one of its place in the menu bar.
    if (flags & MF_SYSMENU)
      SetMessageText(m_systemMenuPrompt);
    else if (menu == ::GetMenu(m_hWnd))
      SetMessageText(m_menuPromptBase + item);
    else
      SetMessageText(std::string());
  } else if (!(flags & (MF_POPUP | MF_SEPARATOR)) && item != 0) {
    // An ordinary command item shows the prompt stored under its own id.
    SetMessageText(item);
  } else {
    SetMessageText(std::string());
  }
}

LRESULT CFrameWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: {
      // The default creation runs first, so OnCreate and the view's creation see a fully made
      // frame window.
      LRESULT r = Default();
      if (r == -1) return -1;
      return OnCreate(reinterpret_cast<CREATESTRUCTA*>(lp));
    }
    case WM_COMMAND: {
      HWND from = reinterpret_cast<HWND>(lp);
      // Menu items send a code of 0 with no control, accelerators send 1 with no control, and a
      // button click sends code 0 from a control, so all of them take the command path below.
      if (from && HIWORD(wp) != 0) {
        // A control's notification: its own object handles it first (reflection).
        CWnd* child = CWnd::FromHandle(from);
        if (auto* view = dynamic_cast<CView*>(child); view && view->OnReflectedCommand(HIWORD(wp)))
          return 0;
        return Default();
      }
      if (OnCmdMsg(LOWORD(wp))) return 0;
      return Default();
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lp);
      // A notification from the view goes to the view first, and its result is returned as it
      // stands.
      if (auto* view = dynamic_cast<CView*>(CWnd::FromHandle(header->hwndFrom))) {
        LRESULT result = 0;
        if (view->OnReflectedNotify(header, &result)) return result;
      }
      if (header->code == TTN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(lp);
        std::string text = LoadStr(static_cast<UINT>(header->idFrom));
        size_t nl = text.find('\n');
        // The text has to outlive this return, because the tooltip reads the pointer afterwards;
        // the static string keeps it until the next request.
        static std::string tip;
        tip = nl == std::string::npos ? text : text.substr(nl + 1);
        info->lpszText = const_cast<char*>(tip.c_str());
        return 0;
      }
      return Default();
    }
    case WM_INITMENUPOPUP:
      Default();
      // Popups of the window (system) menu are left to the default handling.
      if (!HIWORD(lp)) {
        // The recent-file entries are refreshed before the items are enabled, so the new entries
        // are updated too.
        if (CWinApp* app = AfxGetApp()) app->UpdateRecentFileMenu(reinterpret_cast<HMENU>(wp));
        OnInitMenuPopup(reinterpret_cast<HMENU>(wp));
      }
      return 0;
    case WM_MENUSELECT:
      OnMenuSelect(LOWORD(wp), HIWORD(wp), reinterpret_cast<HMENU>(lp));
      return 0;
    case WM_SIZE:
      // A minimized frame has no client area, so no layout is done for it.
      if (wp != SIZE_MINIMIZED) RecalcLayout();
      return 0;
    case WM_SETFOCUS:
      // Keyboard focus is handed on to the view, so keys reach the view rather than the frame.
      if (m_view && m_view->m_hWnd) {
        ::SetFocus(m_view->m_hWnd);
        return 0;
      }
      return Default();
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_QUERYENDSESSION:
      return OnQueryEndSession();
    case WM_DESTROY:
      OnDestroy();
      return Default();
    default:
      return Default();
  }
}

}  // namespace fw
