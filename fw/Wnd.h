#pragma once
// CWnd: a window object bound to its HWND from the first message on. Windows
// of any class (our own or a registered control class such as "LEDIT") are
// subclassed while they are being created, so WM_NCCREATE and WM_CREATE reach
// the object. Unhandled messages go to the class's own window procedure.
#include <windows.h>

#include <string>

#include "fw/CmdTarget.h"

namespace fw {

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND GetSafeHwnd() const { return m_hWnd; }
  static CWnd* FromHandle(HWND hwnd);

  // Creates the window and binds it to this object (the object must outlive it).
  bool CreateEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                int width, int height, HWND parent, HMENU menuOrId);
  void DestroyWindow();

  LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const {
    return ::SendMessageA(m_hWnd, msg, wp, lp);
  }
  std::string GetWindowText() const;

  // Registers (once per module) a plain window class whose procedure binds objects.
  static const char* RegisterFrameworkClass(UINT style, HCURSOR cursor, HBRUSH background,
                                            HICON icon, const char* name = nullptr);
  // The module instance used to register and create windows.
  static HINSTANCE ModuleInstance();

  HWND m_hWnd = nullptr;

 protected:
  // Per-message handling; call Default() for the class's own handling.
  virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Default();
  // Called after the last message (WM_NCDESTROY); the object may delete itself here.
  virtual void PostNcDestroy() {}
  // Adjusts creation parameters before the window exists.
  virtual bool PreCreateWindow(CREATESTRUCTA& cs) {
    (void)cs;
    return true;
  }

 private:
  friend LRESULT CALLBACK BoundWindowProc(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT CALLBACK CreationHook(int, WPARAM, LPARAM);
  void Attach(HWND hwnd);
  LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);

  WNDPROC m_superProc = nullptr;
  // Handlers of this window running now (nested sends included). A window
  // destroyed from inside one of its own handlers is told PostNcDestroy only
  // when the outermost handler has returned, so no handler runs on a deleted object.
  int m_dispatchDepth = 0;
  bool m_ncDestroyPending = false;
  struct CurrentMessage {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
  } m_current{};
};

}  // namespace fw
