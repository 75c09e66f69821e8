/*
 * Reads the FileVersion string from a module's version resource and puts it into the About box's
 * version label in place of the label's first "%s".
 */
#include "fw/AboutDialog.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "fw/Strings.h"

namespace fw {

std::string CAboutDialog::ModuleFileVersion(HMODULE module) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(module, path, sizeof path);
  // n equal to the buffer size means the path was truncated, so no version lookup is made.
  if (n == 0 || n >= sizeof path) return std::string();
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return std::string();
  std::vector<char> data(size);
  if (!GetFileVersionInfoA(path, 0, size, data.data())) return std::string();
  struct Translation {
    WORD language;
    WORD codePage;
  };
  Translation* translation = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &length) ||
      length < sizeof(Translation))
    return std::string();
  char key[64];
  // The key uses the first translation entry: language 0x0409 with code page 0x04B0 gives
  // "\StringFileInfo\040904b0\FileVersion".
  std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\FileVersion", translation->language,
                translation->codePage);
  char* value = nullptr;
  if (!VerQueryValueA(data.data(), key, reinterpret_cast<void**>(&value), &length) || !value)
    return std::string();
  // length bounds the copy whether or not the value ends in a zero.
  return std::string(value, strnlen(value, length));
}

bool CAboutDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  std::string version = ModuleFileVersion(ResourceInstance());
  if (!version.empty()) {
    std::string pattern = ItemText(m_versionLabelId);
    // The label's template holds one "%s".
    std::string out;
    size_t at = pattern.find("%s");
    out = at == std::string::npos ? pattern
                                  : pattern.substr(0, at) + version + pattern.substr(at + 2);
    SetItemText(m_versionLabelId, out);
  }
  return true;
}

}  // namespace fw
