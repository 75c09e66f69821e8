/*
 * Binds C++ window objects to their HWNDs by storing the object pointer in a window property and
 * sending every message through BoundWindowProc. CreateEx installs a per-thread CBT hook around
 * CreateWindowExA. The hook's HCBT_CREATEWND call attaches the waiting object, so the window is
 * subclassed before WM_NCCREATE. Dispatch records the current message for Default and counts
 * nested handlers. On WM_NCDESTROY the property is removed, the saved procedure is restored, and
 * PostNcDestroy is called once no handler of that window is still running.
 */
#include "fw/Wnd.h"

#include <cstdio>
#include <exception>

namespace fw {

LRESULT CALLBACK BoundWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK CreationHook(int code, WPARAM wp, LPARAM lp);

namespace {
// Property name under which the CWnd pointer is stored; FromHandle reads it and every routed
// message depends on it.
const char kWndProp[] = "fw.CWnd";
// Object waiting for the next window created on this thread; the hook clears it on first use, so
// windows created later inside handlers are not attached to it.
thread_local CWnd* t_creating = nullptr;
thread_local HHOOK t_hook = nullptr;

// Finds the module that contains this function from its address; with the unchanged-refcount flag
// no FreeLibrary is owed for the handle.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&ThisModule), &module);
  return module;
}
}  // namespace

CWnd::~CWnd() {
  if (m_hWnd && IsWindow(m_hWnd)) {
    // The object goes first: unbind so no message reaches freed memory.
    RemovePropA(m_hWnd, kWndProp);
    // Restoring the saved procedure keeps the messages sent during DestroyWindow away from
    // BoundWindowProc.
    if (m_superProc)
      SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_superProc));
    ::DestroyWindow(m_hWnd);
  }
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  return hwnd ? static_cast<CWnd*>(GetPropA(hwnd, kWndProp)) : nullptr;
}

HINSTANCE CWnd::ModuleInstance() {
  return ThisModule();
}

// The property is set before the procedure is replaced, so the first routed message already finds
// the object. A framework class already uses BoundWindowProc, so nothing is subclassed and
// DefWindowProcA stands in as the saved procedure. Any other class, such as a control class, has
// its procedure saved and replaced.
void CWnd::Attach(HWND hwnd) {
  m_hWnd = hwnd;
  SetPropA(hwnd, kWndProp, this);
  WNDPROC current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
  if (current != BoundWindowProc) {
    m_superProc = current;
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BoundWindowProc));
  } else {
    m_superProc = DefWindowProcA;
  }
}

LRESULT CALLBACK CreationHook(int code, WPARAM wp, LPARAM lp) {
  // HCBT_CREATEWND arrives before WM_NCCREATE, which is why the object sees the window's first
  // message.
  if (code == HCBT_CREATEWND && t_creating) {
    CWnd* wnd = t_creating;
    t_creating = nullptr;
    wnd->Attach(reinterpret_cast<HWND>(wp));
  }
  return CallNextHookEx(t_hook, code, wp, lp);
}

bool CWnd::CreateEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menuOrId) {
  CREATESTRUCTA cs{};
  // A null class name becomes an empty string.
  std::string cls = className ? className : "";
  cs.dwExStyle = exStyle;
  cs.lpszClass = cls.c_str();
  cs.lpszName = title;
  cs.style = style;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.hwndParent = parent;
  cs.hMenu = menuOrId;
  cs.hInstance = ModuleInstance();
  if (!PreCreateWindow(cs)) return false;
  // The name is copied after PreCreateWindow, which may repoint cs.lpszClass, so the chosen name
  // stays valid through creation.
  std::string finalClass = cs.lpszClass ? cs.lpszClass : "";
  // The outer hook and object are saved so that a CreateEx running inside another CreateEx (for
  // example from a parent's WM_CREATE) gives the outer one its state back afterwards.
  HHOOK previousHook = t_hook;
  CWnd* previousCreating = t_creating;
  t_hook = SetWindowsHookExA(WH_CBT, CreationHook, nullptr, GetCurrentThreadId());
  t_creating = this;
  HWND hwnd =
      CreateWindowExA(cs.dwExStyle, finalClass.c_str(), cs.lpszName, cs.style, cs.x, cs.y, cs.cx,
                      cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  UnhookWindowsHookEx(t_hook);
  t_hook = previousHook;
  t_creating = previousCreating;
  // The hook may have attached the object before creation failed, so m_hWnd is reset here.
  if (!hwnd) {
    m_hWnd = nullptr;
    return false;
  }
  return true;
}

void CWnd::DestroyWindow() {
  if (m_hWnd) ::DestroyWindow(m_hWnd);
}

std::string CWnd::GetWindowText() const {
  int n = GetWindowTextLengthA(m_hWnd);
  std::string text(n + 1, '\0');
  // The buffer has room for the terminator; the text is then cut to the count actually copied, and
  // a zero or failed count yields an empty string.
  n = ::GetWindowTextA(m_hWnd, &text[0], n + 1);
  text.resize(n > 0 ? n : 0);
  return text;
}

const char* CWnd::RegisterFrameworkClass(UINT style, HCURSOR cursor, HBRUSH background, HICON icon,
                                         const char* name) {
  // Without a name, one is built from the module, style, cursor, brush and icon, so calls with
  // equal arguments share one class; the buffer is per thread and is rewritten by the next call.
  static thread_local char buffer[64];
  if (!name) {
    std::snprintf(buffer, sizeof buffer, "fw:%lx:%x:%lx:%lx:%lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(ModuleInstance())), style,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(cursor)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(background)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(icon)));
    name = buffer;
  }
  WNDCLASSA wc{};
  // A class already registered in this module is reused as it is.
  if (GetClassInfoA(ModuleInstance(), name, &wc)) return name;
  wc.style = style;
  wc.lpfnWndProc = BoundWindowProc;
  wc.hInstance = ModuleInstance();
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.hIcon = icon;
  wc.lpszClassName = name;
  return RegisterClassA(&wc) ? name : nullptr;
}

LRESULT CWnd::WindowProc(UINT, WPARAM, LPARAM) {
  return Default();
}

LRESULT CWnd::Default() {
  // This passes on the message being dispatched, not arguments of the handler's choosing, to the
  // saved procedure.
  return CallWindowProcA(m_superProc ? m_superProc : DefWindowProcA, m_hWnd, m_current.msg,
                         m_current.wp, m_current.lp);
}

LRESULT CWnd::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
  // Saved and restored so that a message sent to this window from inside a handler leaves the
  // outer handler's Default working on the outer message.
  CurrentMessage saved = m_current;
  m_current = {msg, wp, lp};
  ++m_dispatchDepth;
  LRESULT result = 0;
  try {
    result = WindowProc(msg, wp, lp);
  } catch (const std::exception&) {
    // Never let an exception unwind into the system's dispatcher.
    result = 0;
  } catch (...) {
    result = 0;
  }
  m_current = saved;
  // The depth must drop to zero first; a window destroyed inside its own handler is told
  // PostNcDestroy only here.
  if (--m_dispatchDepth == 0 && m_ncDestroyPending) {
    // The window went while one of its handlers ran: the object may go now.
    m_ncDestroyPending = false;
    PostNcDestroy();
  }
  return result;
}

LRESULT CALLBACK BoundWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  CWnd* wnd = CWnd::FromHandle(hwnd);
  // Messages before Attach or after the property is removed get the default handling.
  if (!wnd) return DefWindowProcA(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    // The handler runs while m_hWnd is still set; unbinding follows.
    LRESULT r = wnd->Dispatch(msg, wp, lp);
    RemovePropA(hwnd, kWndProp);
    // Only a subclassed window gets its procedure back; DefWindowProcA marks windows of a
    // framework class.
    if (wnd->m_superProc && wnd->m_superProc != DefWindowProcA)
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wnd->m_superProc));
    wnd->m_hWnd = nullptr;
    if (wnd->m_dispatchDepth > 0)
      wnd->m_ncDestroyPending = true;  // an outer handler of this window still runs
    else
      wnd->PostNcDestroy();
    return r;
  }
  return wnd->Dispatch(msg, wp, lp);
}

}  // namespace fw
