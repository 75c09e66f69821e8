#pragma once
// Typed GetProcAddress without function-cast warnings.
#include <windows.h>

namespace fw {

template <typename Fn>
Fn GetProc(HMODULE module, const char* name) {
  FARPROC proc = module ? GetProcAddress(module, name) : nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
}

}  // namespace fw
