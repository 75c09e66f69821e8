/*
 * Loads strings from the resource module and shows message boxes made from them. ResourceInstance
 * falls back to the program's own module until SetResourceInstance names another one.
 * MessageBoxText picks the owner, the caption and an icon, then passes the box to the
 * ShowMessageBox seam, so that seam's handlers and script apply.
 */
#include "fw/Strings.h"

#include "fw/App.h"
#include "fw/Seams.h"
#include "fw/Wnd.h"

namespace fw {
namespace {
HINSTANCE g_resourceInstance = nullptr;
}

HINSTANCE ResourceInstance() {
  return g_resourceInstance ? g_resourceInstance : GetModuleHandleA(nullptr);
}
void SetResourceInstance(HINSTANCE instance) {
  g_resourceInstance = instance;
}

std::string LoadStr(UINT id) {
  char buffer[1024];
  // A missing id yields 0 and an empty string. Longer strings are cut to the buffer by
  // LoadStringA.
  int n = LoadStringA(ResourceInstance(), id, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, n) : std::string();
}

std::string FormatMessageText(const std::string& pattern, const std::string& arg1,
                              const std::string& arg2) {
  std::string out;
  out.reserve(pattern.size() + arg1.size() + arg2.size());
  // The pattern is scanned in a single pass, so text taken from an argument is never expanded
  // again: "%1 of %2" with "a%2" and "b" gives "a%2 of b". A lone '%' or "%3" is copied unchanged.
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() &&
        (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
      out += pattern[i + 1] == '1' ? arg1 : arg2;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

int MessageBoxText(const std::string& text, UINT type) {
  CWinApp* app = AfxGetApp();
  HWND owner = nullptr;
  std::string caption;
  if (app) {
    caption = app->AppName();
    if (app->MainWnd()) owner = app->MainWnd()->GetSafeHwnd();
  }
  if (owner && !IsWindowEnabled(owner)) {
    // A disabled owner means a modal dialog is up: own the box by the active window instead.
    HWND active = GetActiveWindow();
    if (active) owner = active;
  }
  if ((type & MB_ICONMASK) == 0) {
    // A box asked for without an icon gets one by its buttons.
    UINT buttons = type & MB_TYPEMASK;
    // Boxes with retry or abort buttons stay without an icon.
    if (buttons == MB_OK || buttons == MB_OKCANCEL)
      type |= MB_ICONEXCLAMATION;
    else if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)
      type |= MB_ICONQUESTION;
  }
  return ShowMessageBox(owner, text.c_str(), caption.c_str(), type);
}

int MessageBoxId(UINT textId, UINT type, UINT /*helpId*/) {
  return MessageBoxText(LoadStr(textId), type);
}

int MessageBoxId1(UINT textId, const std::string& arg1, UINT type) {
  return MessageBoxText(FormatMessageText(LoadStr(textId), arg1), type);
}

int MessageBoxId2(UINT textId, const std::string& arg1, const std::string& arg2, UINT type) {
  return MessageBoxText(FormatMessageText(LoadStr(textId), arg1, arg2), type);
}

}  // namespace fw
