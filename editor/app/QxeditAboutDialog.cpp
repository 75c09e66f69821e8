/*
 * Builds the About box. It loads the engine library only long enough to read its version resource,
 * and fills the language version line by substituting that version into the text the dialog
 * template already holds. The line is blanked first, so it stays empty when no version can be
 * read.
 */
#include "editor/app/QxeditAboutDialog.h"

#include <cstring>
#include <vector>

#include "editor/debug/EngineApi.h"
#include "fw/DialogHelp.h"
#include "resources/editor_ids.h"

CQxeditAboutDialog::CQxeditAboutDialog(HWND owner)
    : fw::CAboutDialog(IDD_ABOUTBOX, IDC_ABOUT_VERSION, owner), m_owner(owner) {}

std::string CQxeditAboutDialog::EngineVersion() {
  // A missing engine must not bring up the system's "cannot find" box.
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE engine = LoadLibraryA(qx::kEngineLibraryName);
  SetErrorMode(oldMode);
  if (!engine) return std::string();
  std::string version;
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(engine, path, sizeof path);
  DWORD ignored = 0;
  // A failed or truncated module path gives size 0 and so an empty version.
  DWORD size = n > 0 && n < sizeof path ? GetFileVersionInfoSizeA(path, &ignored) : 0;
  if (size > 0) {
    std::vector<char> data(size);
    char* value = nullptr;
    UINT length = 0;
    if (GetFileVersionInfoA(path, 0, size, data.data()) &&
        VerQueryValueA(data.data(), "\\StringFileInfo\\040904E4\\FileVersion",
                       reinterpret_cast<void**>(&value), &length) &&
        value) {
      // strnlen keeps the copy within the length the resource reports.
      version.assign(value, strnlen(value, length));
    }
  }
  // Reached on every path after a successful load, so the library is never kept loaded.
  FreeLibrary(engine);
  return version;
}

bool CQxeditAboutDialog::OnInitDialog() {
  fw::CentreOverOwner(m_hWnd, m_owner);
  bool result = fw::CAboutDialog::OnInitDialog();
  // "Velmor Basic Language Version %s" shows only when the engine tells its version.
  std::string pattern = ItemText(IDC_ABOUT_LANGUAGE_VERSION);
  SetItemText(IDC_ABOUT_LANGUAGE_VERSION, "");
  std::string version = EngineVersion();
  // Only the first "%s" is replaced: "Language Version %s" with "2.1" gives "Language Version
  // 2.1"; a pattern without "%s" leaves the line blank.
  size_t at = pattern.find("%s");
  if (!version.empty() && at != std::string::npos)
    SetItemText(IDC_ABOUT_LANGUAGE_VERSION, pattern.substr(0, at) + version + pattern.substr(at + 2));
  return result;
}
