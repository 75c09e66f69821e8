#pragma once
// The editor's About box: the library's own file version and the script
// engine's language version, centred over the main window.
#include "fw/AboutDialog.h"

class CQxeditAboutDialog : public fw::CAboutDialog {
 public:
  explicit CQxeditAboutDialog(HWND owner);

  // The engine library's "FileVersion" (English, Windows code page), read
  // without keeping the library loaded; empty when it cannot be read.
  static std::string EngineVersion();

 protected:
  bool OnInitDialog() override;

 private:
  HWND m_owner;
};
