/*
 * Test fixtures and helpers for the engine tests. EngineTest loads the engine library and finds
 * its exported create and destroy entry points by name. Each test gets a fresh instance handle in
 * h_, which TearDown destroys. TempDir gives a scratch directory whose files are deleted with it.
 * The file helpers write and read raw bytes, or build a structured-storage file with a chosen root
 * class and a byte-complemented "Source" stream.
 */
#pragma once
// Shared set-up of the engine tests: the engine bound through the editor's
// binding, the host-facing calls, and temporary files.
#include <windows.h>
#include <objbase.h>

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
    // A failed ASSERT ends SetUp and gtest skips the test body, but TearDown still runs, which is
    // why it checks both destroy_ and h_.
    ASSERT_TRUE(qx::Engine::Load()) << qx::Engine::error();
    // GetModuleHandleA finds only a module that is already loaded, so this relies on Load having
    // mapped the engine under kEngineLibraryName.
    HMODULE module = GetModuleHandleA(qx::kEngineLibraryName);
    ASSERT_NE(module, nullptr);
    create_ = reinterpret_cast<CreateFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "QxEngineCreate")));
    destroy_ = reinterpret_cast<DestroyFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "QxEngineDestroy")));
    ASSERT_NE(create_, nullptr);
    ASSERT_NE(destroy_, nullptr);
    // Zero counts as a failed create, and TearDown destroys only a non-zero handle.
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
    // With a unique value of 0 the call also creates an empty file of that name, so the file is
    // deleted and a directory is made at the same path.
    GetTempFileNameA(base, "qxt", 0, name);
    DeleteFileA(name);
    CreateDirectoryA(name, nullptr);
    path_ = name;
  }
  // Only plain files directly inside are deleted, and the directory is removed last;
  // RemoveDirectoryA succeeds only once the directory is empty.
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
  // CREATE_ALWAYS replaces any existing file, so afterwards the file holds exactly bytes.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  // The count is checked after CloseHandle, so a short write fails the test without leaving the
  // handle open.
  ASSERT_EQ(written, bytes.size());
}

inline std::string ReadFileBytes(const std::string& path) {
  // Sharing both read and write lets this open succeed while another handle still holds the file
  // for writing.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  // At the end of the file ReadFile succeeds with zero bytes, which ends the loop; a missing file
  // gives an empty string, not a failure.
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    bytes.append(buffer, read);
  }
  CloseHandle(file);
  return bytes;
}

// {6662ED40-0DC7-101B-A666-04021C007002}
inline const CLSID kScriptStorage = {
    0x6662ED40, 0x0DC7, 0x101B, {0xA6, 0x66, 0x04, 0x02, 0x1C, 0x00, 0x70, 0x02}};
// The same with its last byte changed.
inline const CLSID kOtherClass = {
    0x6662ED40, 0x0DC7, 0x101B, {0xA6, 0x66, 0x04, 0x02, 0x1C, 0x00, 0x70, 0x03}};

// Writes a compound script file through the system's structured storage: the
// text complemented in a "Source" stream, and the given root class.
inline void WriteCompoundFile(const std::string& path, const CLSID& clsid,
                              const std::string& text = "Sub Main\r\nEnd Sub\r\n") {
  WCHAR wide[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
  IStorage* storage = nullptr;
  ASSERT_EQ(
      StgCreateDocfile(wide, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage),
      S_OK);
  IStream* stream = nullptr;
  ASSERT_EQ(storage->CreateStream(L"Source", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                  &stream),
            S_OK);
  std::string bytes = text;
  // Each byte is complemented, so 'S' (0x53) is stored as 0xAC, and applying ~ again restores the
  // text.
  for (char& c : bytes) c = static_cast<char>(~static_cast<unsigned char>(c));
  ULONG written = 0;
  stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  stream->Release();
  ASSERT_EQ(storage->SetClass(clsid), S_OK);
  ASSERT_EQ(storage->Commit(STGC_OVERWRITE), S_OK);
  storage->Release();
}

}  // namespace qxtest
