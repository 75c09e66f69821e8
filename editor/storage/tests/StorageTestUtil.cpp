/*
 * Provides file and compound-file helpers for the storage tests, plus the test program's entry
 * point. ScratchDir makes a new uniquely named folder under the temporary directory, and its
 * destructor deletes what Files lists there. ReadBytes and WriteBytes move raw bytes.
 * MakeCompoundFile, ReadStream, Elements and RootClass reach compound files through the qx storage
 * wrappers. ReadSummary and SummaryImage turn property sets into and out of stream images. The
 * compound-file helpers rely on COM, which main initialises before any test runs.
 */
#include "editor/storage/tests/StorageTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

#include "editor/storage/OleStorage.h"

namespace qxtest {

ScratchDir::ScratchDir() {
  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  // The counter is shared by every ScratchDir in the process, so two scratch folders in one test
  // get different names; the process id in the name keeps separate test processes apart.
  static int serial = 0;
  for (;;) {
    dir_ = std::string(base) + "qxstor" + std::to_string(GetCurrentProcessId()) + "_" +
           std::to_string(++serial);
    // CreateDirectoryA fails when the name already exists, so the loop moves on to the next
    // serial. For example, if "qxstor1234_1" is left over from an earlier run, the loop tries
    // "qxstor1234_2".
    if (CreateDirectoryA(dir_.c_str(), nullptr)) break;
  }
}

ScratchDir::~ScratchDir() {
  for (const std::string& f : Files()) {
    std::string p = Path(f);
    // Clearing the attributes first lets a file that a test made read-only still be deleted.
    SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
    // An entry that DeleteFileA refuses, such as a subfolder, is tried as a directory instead;
    // removal is not recursive, so a subfolder is removed only when it is empty.
    if (!DeleteFileA(p.c_str())) RemoveDirectoryA(p.c_str());
  }
  // The folder itself can go only once the loop has emptied it.
  RemoveDirectoryA(dir_.c_str());
}

std::vector<std::string> ScratchDir::Files() const {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  // The pattern lists only the folder's direct entries. A folder that cannot be listed gives an
  // empty result.
  HANDLE h = FindFirstFileA((dir_ + "\\*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::string n = data.cFileName;
    // Skips the "." and ".." entries that every listing returns.
    if (n != "." && n != "..") names.push_back(n);
  } while (FindNextFileA(h, &data));
  FindClose(h);
  return names;
}

std::string ReadBytes(const std::string& path) {
  std::string out;
  // A missing or unopenable file gives an empty string, the same as an empty file. The share flags
  // let the read proceed while another handle has the file open for writing.
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return out;
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(f);
  return out;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // CREATE_ALWAYS truncates any existing file, so the result holds exactly `bytes`.
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // A failed gtest ASSERT here records a fatal failure and returns from this helper only.
  ASSERT_NE(INVALID_HANDLE_VALUE, f) << path;
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  // Comparing the count written with the input size catches a short write.
  ASSERT_EQ(bytes.size(), written);
}

HRESULT MakeCompoundFile(const std::string& path, const std::map<std::string, std::string>& streams,
                         const qx::ClassId* rootClass) {
  qx::ComRef<IStorage> stg;
  HRESULT hr = qx::CreateCompoundFile(path, stg.out());
  if (FAILED(hr)) return hr;
  // std::map iterates in key order, so the streams are created in sorted name order.
  for (const auto& s : streams) {
    qx::CQxOleStream stream;
    // The first failing step returns its HRESULT at once, and the storage is then not committed.
    hr = stream.CreateReplacing(stg.get(), s.first.c_str());
    if (FAILED(hr)) return hr;
    hr = stream.Write(s.second.data(), static_cast<ULONG>(s.second.size()));
    if (FAILED(hr)) return hr;
  }
  if (rootClass) {
    hr = qx::WriteRootClassId(stg.get(), *rootClass);
    if (FAILED(hr)) return hr;
  }
  // The commit's HRESULT becomes the helper's result.
  return qx::CommitStorage(stg.get());
}

bool ReadStream(const std::string& path, const std::string& name, std::string* bytes) {
  qx::ComRef<IStorage> stg;
  if (FAILED(qx::OpenCompoundFileForRead(path, stg.out()))) return false;
  qx::CQxOleStream stream;
  if (FAILED(stream.OpenForRead(stg.get(), name.c_str()))) return false;
  ULONGLONG length = 0;
  stream.Length(&length);
  // The buffer is sized to the stream's reported length and then trimmed to the bytes actually
  // read. A zero-length stream skips Read and gives an empty string.
  bytes->assign(static_cast<size_t>(length), '\0');
  ULONG got = 0;
  if (length && FAILED(stream.Read(&(*bytes)[0], static_cast<ULONG>(length), &got))) return false;
  bytes->resize(got);
  return true;
}

std::vector<std::string> Elements(const std::string& path) {
  std::vector<std::string> names;
  qx::ComRef<IStorage> stg;
  if (FAILED(qx::OpenCompoundFileForRead(path, stg.out()))) return names;
  qx::ComRef<IEnumSTATSTG> e;
  if (FAILED(stg->EnumElements(0, nullptr, 0, e.out()))) return names;
  STATSTG st;
  ULONG n = 0;
  // Fetches one element per call and stops as soon as Next returns anything other than S_OK.
  while (e->Next(1, &st, &n) == S_OK && n == 1) {
    char buf[256];
    // Each wide name is converted to the ANSI code page in a 256-byte buffer.
    WideCharToMultiByte(CP_ACP, 0, st.pwcsName, -1, buf, sizeof buf, nullptr, nullptr);
    names.push_back(buf);
    // The enumerator allocates each STATSTG name, and by COM convention the caller frees it.
    CoTaskMemFree(st.pwcsName);
  }
  return names;
}

qx::ClassId RootClass(const std::string& path) {
  qx::ClassId id;
  qx::ComRef<IStorage> stg;
  if (FAILED(qx::OpenCompoundFileForRead(path, stg.out()))) return id;
  CLSID clsid;
  // If the file cannot be opened or has no readable class, the default ClassId comes back;
  // otherwise the 16 CLSID bytes are copied as they are.
  if (SUCCEEDED(ReadClassStg(stg.get(), &clsid))) std::memcpy(id.bytes.data(), &clsid, 16);
  return id;
}

qx::PropertySet ReadSummary(const std::string& path) {
  qx::PropertySet set;
  // Starting with no sections means a file without a summary stream, or one that cannot be opened,
  // yields an empty set.
  set.RemoveAllSections();
  std::string image;
  if (ReadStream(path, qx::kSummaryStreamName, &image))
    set.Deserialize(reinterpret_cast<const uint8_t*>(image.data()), image.size());
  return set;
}

std::string SummaryImage(uint32_t version) {
  qx::PropertySet set;
  // Starts from the defaults that ResetSummaryInfo fills in, then overrides only the script
  // version in the script-info section.
  qx::ResetSummaryInfo(&set, "maker", "app");
  set.FindSection(qx::kFmtidScriptInfo)
      ->SetValue(qx::kPidScriptVersion, qx::EncodeI4(static_cast<int32_t>(version)));
  std::string image;
  set.Serialize(&image);
  return image;
}

}  // namespace qxtest

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // COM must be initialised for the compound-file helpers. If that fails, the program exits with
  // status 3 before running any test.
  if (FAILED(CoInitialize(nullptr))) return 3;
  int status = RUN_ALL_TESTS();
  CoUninitialize();
  return status;
}
