// The native file layer of qxs: script files on disk, the editor's messages
// for each failure, and the damaged files the structural check refuses.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "core/storage/ScriptProperties.h"
#include "core/storage/tests/DamagedCompoundFiles.h"
#include "tools/qxs/ScriptIo.h"

namespace {

// Makes a unique folder under /tmp and removes it with everything inside when the test ends.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/qxsioXXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Binary mode writes the bytes exactly, including NUL and 0xFF.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh summary set with author "Ann" and application "Host".
qx::PropertySet NewSet() {
  qx::PropertySet set;
  qx::ResetSummaryInfo(&set, "Ann", "Host");
  return set;
}

TEST(NativeScriptIo, WritesAndReadsAScriptFile) {
  TempDir dir;
  std::string path = dir.File("a.qxs");
  qx::PropertySet set = NewSet();
  // The text is 10 + 70000 + 2 = 70012 bytes, more than 65536.
  std::string text = std::string("Sub Main\r\n", 10) + std::string(70000, 'x') + "\r\n";
  ASSERT_EQ("", qxs::WriteScript(path, set, text));
  qxs::ScriptData data;
  ASSERT_EQ("", qxs::ReadScript(path, nullptr, &data));
  EXPECT_TRUE(data.compound);
  // A newly reset set is written and read back as format 0x200.
  EXPECT_EQ(0x200, data.version);
  EXPECT_TRUE(data.text == text);
  std::string a, b;
  set.Serialize(&a);
  data.set.Serialize(&b);
  // The serialized images are compared, so every property must come back exactly.
  EXPECT_EQ(a, b);
  // No temporary file is left beside it.
  int entries = 0;
  // ls -A lists everything except . and .., so a count of one means only a.qxs remains.
  std::FILE* ls = popen(("ls -A '" + dir.path() + "'").c_str(), "r");
  char line[256];
  while (std::fgets(line, sizeof line, ls)) ++entries;
  pclose(ls);
  EXPECT_EQ(1, entries);
}

TEST(NativeScriptIo, TextFilesAreReadAsText) {
  TempDir dir;
  // The length 13 is given explicitly so that the trailing NUL is part of the content: 11 text
  // bytes, then 0xFF, then NUL.
  Write(dir.File("t.txt"), std::string("just text\r\n\xFF\0", 13));
  qxs::ScriptData data;
  ASSERT_EQ("", qxs::ReadScript(dir.File("t.txt"), nullptr, &data));
  EXPECT_FALSE(data.compound);
  EXPECT_EQ(std::string("just text\r\n\xFF\0", 13), data.text);
}

TEST(NativeScriptIo, FailuresGiveTheEditorsMessages) {
  TempDir dir;
  qxs::ScriptData data;
  std::string missing = dir.File("missing.qxs");
  EXPECT_EQ(missing +
                "\nCannot find this file.\nPlease verify that the correct path and file "
                "name are given.",
            qxs::ReadScript(missing, nullptr, &data));
  // Reading a folder as a script gives the unrecognized-format message.
  EXPECT_NE(std::string::npos,
            qxs::ReadScript(dir.path(), nullptr, &data).find("unrecognized format"));
  qx::PropertySet set = NewSet();
  // A generator that always returns 50 keeps the protected file the same on every run.
  qx::SetScriptPassword(&set, "Key", [] { return 50u; });
  ASSERT_EQ("", qxs::WriteScript(dir.File("p.qxs"), set, "x\r\n"));
  std::string wrong = "nope";
  EXPECT_EQ("Incorrect password. You will not be allowed to open this file.",
            qxs::ReadScript(dir.File("p.qxs"), &wrong, &data));
  EXPECT_TRUE(data.passwordRefused);
  EXPECT_TRUE(data.text.empty());
  qx::PropertySet summary;
  // The summary is still readable without the password and shows that the script is protected.
  EXPECT_EQ("", qxs::ReadSummary(dir.File("p.qxs"), &summary));
  EXPECT_TRUE(qx::IsPasswordProtected(summary));
  // A property set over 4096 bytes cannot be saved, and nothing is written.
  qx::PropertySet big = NewSet();
  big.FindSection(qx::kFmtidSummaryInformation)
      ->SetValue(qx::kPidsiComments, qx::EncodeLpstr(std::string(5000, 'c')));
  EXPECT_EQ("Failed to save document.", qxs::WriteScript(dir.File("big.qxs"), big, "x"));
  EXPECT_NE(0, access(dir.File("big.qxs").c_str(), F_OK));
  // A read-only target is not replaced.
  Write(dir.File("ro.qxs"), "old");
  chmod(dir.File("ro.qxs").c_str(), 0444);
  if (access(dir.File("ro.qxs").c_str(), W_OK) != 0) {  // not when running as root
    EXPECT_EQ(
        "Unable to write to " + dir.File("ro.qxs") + ", it is read-only or opened by someone else.",
        qxs::WriteScript(dir.File("ro.qxs"), NewSet(), "x"));
  }
  // A folder as the target gives the general save failure.
  EXPECT_EQ("Failed to save document.", qxs::WriteScript(dir.path(), NewSet(), "x"));
  // A target whose parent folder is missing gives the not-found message.
  EXPECT_EQ(dir.File("no/such.qxs") +
                "\nCannot find this file.\nPlease verify that the correct path and file name "
                "are given.",
            qxs::WriteScript(dir.File("no/such.qxs"), NewSet(), "x"));
}

// Runs once for each entry in the table of damaged compound files.
class DamagedScriptFiles : public ::testing::TestWithParam<cfbtest::Damage> {};

TEST_P(DamagedScriptFiles, AreRefusedWithTheOpenMessage) {
  TempDir dir;
  std::string path = dir.File("damaged.qxs");
  std::string bytes = cfbtest::Damaged(GetParam());
  Write(path, bytes);
  qxs::ScriptData data;
  qxs::Failure f = qxs::ReadScript(path, nullptr, &data);
  // Damage at offset 0 of the header breaks the signature, so the file is read back byte for byte
  // as plain text.
  if (GetParam().area == 'H' && GetParam().offset == 0) {
    EXPECT_EQ("", f) << "without the signature the file is text";
    EXPECT_TRUE(data.text == bytes);
  } else {
    // Any other damage must be refused with the open message and no partial text.
    EXPECT_EQ("Failed to open document.", f) << GetParam().what;
    EXPECT_TRUE(data.text.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedScriptFiles, ::testing::ValuesIn(cfbtest::kDamages));

}  // namespace
