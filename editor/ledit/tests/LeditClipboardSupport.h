// Clipboard helpers for the "ledit" window tests. The clipboard is shared by
// every process of the test prefix: a test that includes this declares the
// clipboard resource.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

namespace qx::test {

inline bool PutClipboard(HWND owner, const std::string& bytes, size_t blockSize = 0) {
  if (!blockSize) blockSize = bytes.size() + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, blockSize);
  if (!block) return false;
  char* p = static_cast<char*>(GlobalLock(block));
  std::memcpy(p, bytes.data(), bytes.size() < blockSize ? bytes.size() : blockSize);
  GlobalUnlock(block);
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  bool ok = SetClipboardData(CF_TEXT, block) != nullptr;
  CloseClipboard();
  return ok;
}

inline std::string ReadClipboard(HWND owner) {
  std::string out = "<none>";
  if (!OpenClipboard(owner)) return "<closed>";
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    const char* p = static_cast<const char*>(GlobalLock(h));
    out = p ? p : "";
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

}  // namespace qx::test
