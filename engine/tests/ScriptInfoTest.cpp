// EngGetScriptInfo: compound script files, plain files, foreign compound
// files and missing files.
#include <cstring>

#include "engine/tests/EngineTestSupport.h"

namespace {

using qxtest::EngineTest;
using qxtest::TempDir;

using qxtest::kOtherClass;
using qxtest::kScriptStorage;
using qxtest::WriteCompoundFile;

class ScriptInfoTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    CoInitialize(nullptr);
  }
  void TearDown() override {
    CoUninitialize();
    EngineTest::TearDown();
  }
  // Returns the result; *code gets the out code (pre-filled with a sentinel).
  int Probe(const std::string& path, int32_t* code) {
    *code = 0x5A5A5A5A;
    return api().EngGetScriptInfo(h_, path.c_str(), code);
  }
  TempDir dir_;
};

TEST_F(ScriptInfoTest, CompoundFileWithTheScriptClassIsAScriptFile) {
  const std::string path = dir_.File("good.qxs");
  WriteCompoundFile(path, kScriptStorage);
  int32_t code;
  EXPECT_NE(Probe(path, &code), 0);
  EXPECT_EQ(code, 0);
}

TEST_F(ScriptInfoTest, FilesThatAreNotScriptFilesGiveTheirCode) {
  const std::string textFile = dir_.File("plain.qxs");
  qxtest::WriteFileBytes(textFile, "Sub Main\r\nEnd Sub\r\n");
  const std::string emptyFile = dir_.File("empty.txt");
  qxtest::WriteFileBytes(emptyFile, "");
  const std::string foreign = dir_.File("foreign.qxs");
  WriteCompoundFile(foreign, kOtherClass);
  const std::string classless = dir_.File("classless.qxs");
  WriteCompoundFile(classless, CLSID_NULL);
  // The signature and then nothing: a damaged compound file.
  const std::string truncated = dir_.File("truncated.qxs");
  qxtest::WriteFileBytes(
      truncated, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(100, 'z'));
  // A full header whose directory sector lies beyond the end of the file.
  std::string header(512, '\0');
  memcpy(&header[0], "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  header[0x1C] = '\xFE';
  header[0x1D] = '\xFF';
  header[0x1E] = 9;
  header[0x30] = 0x40;  // directory sector 64
  const std::string farDirectory = dir_.File("far.qxs");
  qxtest::WriteFileBytes(farDirectory, header);

  struct Case {
    std::string path;
    int32_t code;
  } cases[] = {
      {dir_.File("missing.qxs"), 53},
      {dir_.path() + "\\no such dir\\x.qxs", 53},
      {dir_.path(), 53},  // a directory is no file
      {textFile, -20011},
      {emptyFile, -20011},
      {foreign, -20012},
      {classless, -20012},
      {truncated, -20012},
      {farDirectory, -20012},
  };
  for (const Case& c : cases) {
    int32_t code;
    EXPECT_EQ(Probe(c.path, &code), 0) << c.path;
    EXPECT_EQ(code, c.code) << c.path;
  }
}

TEST_F(ScriptInfoTest, NullArgumentsAreSafe) {
  int32_t code = 1;
  EXPECT_EQ(api().EngGetScriptInfo(h_, nullptr, &code), 0);
  EXPECT_EQ(code, 53);
  EXPECT_EQ(api().EngGetScriptInfo(h_, dir_.File("x.qxs").c_str(), nullptr), 0);
}

}  // namespace
