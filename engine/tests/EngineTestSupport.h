#pragma once
// Shared set-up of the engine tests: the engine bound through the editor's
// binding, the host-facing calls, and temporary files.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "editor/debug/EngineApi.h"

namespace qxtest {

using CreateFn = int32_t(__cdecl*)();
using DestroyFn = int(__cdecl*)(int32_t);

// Loads the engine once (bin/ is the working directory) and makes one
// instance per test.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qx::Engine::Load()) << qx::Engine::error();
    HMODULE module = GetModuleHandleA(qx::kEngineLibraryName);
    ASSERT_NE(module, nullptr);
    create_ = reinterpret_cast<CreateFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "QxEngineCreate")));
    destroy_ = reinterpret_cast<DestroyFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "QxEngineDestroy")));
    ASSERT_NE(create_, nullptr);
    ASSERT_NE(destroy_, nullptr);
    h_ = create_();
    ASSERT_NE(h_, 0);
  }
  void TearDown() override {
    if (destroy_ != nullptr && h_ != 0) destroy_(h_);
  }
  const qx::EngineApi& api() { return qx::Eng(); }

  CreateFn create_ = nullptr;
  DestroyFn destroy_ = nullptr;
  int32_t h_ = 0;
};

// A fresh directory under the system's temporary directory, removed with its files.
class TempDir {
 public:
  TempDir() {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    char name[MAX_PATH];
    GetTempFileNameA(base, "qxt", 0, name);
    DeleteFileA(name);
    CreateDirectoryA(name, nullptr);
    path_ = name;
  }
  ~TempDir() {
    std::string pattern = path_ + "\\*";
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
          DeleteFileA((path_ + "\\" + data.cFileName).c_str());
        }
      } while (FindNextFileA(find, &data));
      FindClose(find);
    }
    RemoveDirectoryA(path_.c_str());
  }
  const std::string& path() const { return path_; }
  std::string File(const char* name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, bytes.size());
}

inline std::string ReadFileBytes(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    bytes.append(buffer, read);
  }
  CloseHandle(file);
  return bytes;
}

}  // namespace qxtest
