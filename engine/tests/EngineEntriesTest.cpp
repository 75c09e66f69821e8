// The stand-in engine driven through its 36 ordinal entries, bound by the
// editor's own binding.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/tests/EngineTestSupport.h"

namespace {

// A file in the Windows directory: where a bare profile name such as "qx.ini" lives.
std::string WindowsDirectoryFile(const char* name) {
  char directory[MAX_PATH];
  // The returned count excludes the terminator.
  UINT n = GetWindowsDirectoryA(directory, sizeof directory);
  std::string path(directory, n);
  // A separator is added only when one is missing, as at a drive root.
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + name;
}

using qxtest::EngineTest;
using qxtest::TempDir;

std::string ExeDirectory() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string directory(path, n);
  // With no separator, npos + 1 wraps to 0 and the result is empty. Otherwise the trailing
  // separator is kept.
  return directory.substr(0, directory.find_last_of("\\/") + 1);
}

// ---------------------------------------------------------------------------
// Binding
// ---------------------------------------------------------------------------

TEST(EngineBinding, All36OrdinalsResolveInTheEngineLibrary) {
  // The library is loaded directly, without going through qx::Engine, so the raw exports are what
  // gets checked.
  HMODULE module = LoadLibraryA("QX220EX.dll");
  ASSERT_NE(module, nullptr);
  const qx::EngineEntryName* table = qx::EngineEntryTable();
  std::vector<int> seen;
  // Every table ordinal must resolve, and `seen` holds the earlier ordinals so that any repeat is
  // reported.
  for (int i = 0; i < qx::kEngEntryCount; ++i) {
    EXPECT_NE(GetProcAddress(module, MAKEINTRESOURCEA(table[i].ordinal)), nullptr)
        << table[i].name << " @" << table[i].ordinal;
    for (int other : seen) EXPECT_NE(other, table[i].ordinal) << table[i].name;
    seen.push_back(table[i].ordinal);
  }
  // The host-facing calls are exported by name.
  EXPECT_NE(GetProcAddress(module, "QxEngineCreate"), nullptr);
  EXPECT_NE(GetProcAddress(module, "QxEngineDestroy"), nullptr);
  FreeLibrary(module);
}

TEST(EngineBinding, MissingLibraryIsReportedNotCalled) {
  // Unloads first so that an engine loaded by an earlier test cannot satisfy IsLoaded.
  qx::Engine::Unload();
  EXPECT_FALSE(qx::Engine::Load("QXNOSUCH.dll"));
  EXPECT_FALSE(qx::Engine::IsLoaded());
  EXPECT_NE(qx::Engine::error().find("Cannot load the script engine QXNOSUCH.dll"),
            std::string::npos)
      << qx::Engine::error();
  // A failed load leaves the entry slots null.
  EXPECT_EQ(qx::Eng().EngControl, nullptr);
  // Without an engine the start-up helpers do nothing and report Idle.
  char help[260] = "qx.hlp";
  char profile[260] = "qx.ini";
  qx::EngineAttachMainWindow(17, nullptr, help, profile);
  EXPECT_STREQ(help, "qx.hlp");
  EXPECT_STREQ(profile, "qx.ini");
  EXPECT_EQ(qx::EngineQueryRunState(17), qx::kRunStateIdle);
}

TEST(EngineBinding, ModuleWithoutTheEntriesNamesTheFirstMissingOne) {
  qx::EngineApi api;
  std::string error;
  // The test program exports nothing.
  EXPECT_FALSE(qx::BindEngineEntries(GetModuleHandleA(nullptr), &api, &error));
  EXPECT_EQ(error, "The script engine QX220EX.dll has no entry point 67 (EngDbgFindModule).");
  EXPECT_EQ(api.EngDbgFindModule, nullptr);
  EXPECT_EQ(api.EngWaitStopped, nullptr);
}

TEST(EngineBinding, LoadBindsEveryEntry) {
  ASSERT_TRUE(qx::Engine::Load()) << qx::Engine::error();
  qx::EngineApi api;
  std::string error;
  ASSERT_TRUE(qx::BindEngineEntries(GetModuleHandleA("QX220EX.dll"), &api, &error)) << error;
  // Reads EngineApi as an array of pointer-sized slots. The size check below ties that slot count
  // to kEngEntryCount.
  const void* const* slots = reinterpret_cast<const void* const*>(&api);
  for (size_t i = 0; i < sizeof api / sizeof(void*); ++i) EXPECT_NE(slots[i], nullptr) << i;
  EXPECT_EQ(sizeof api / sizeof(void*), static_cast<size_t>(qx::kEngEntryCount));
}

// ---------------------------------------------------------------------------
// Instances and simple answers
// ---------------------------------------------------------------------------

TEST_F(EngineTest, HandlesAreDistinctAndDestroyedOnce) {
  const int32_t second = create_();
  EXPECT_NE(second, 0);
  EXPECT_NE(second, h_);
  // Destroy answers 1 for a live handle and 0 once the handle is gone.
  EXPECT_EQ(destroy_(second), 1);
  EXPECT_EQ(destroy_(second), 0);
  char name[32];
  // The buffer is filled with 'x' so that any write by the engine shows up.
  memset(name, 'x', sizeof name);
  EXPECT_EQ(api().EngGetAppName(second, name), 0);  // gone: nothing written
  EXPECT_EQ(name[0], 'x');
}

TEST_F(EngineTest, PathsAppNameAndStateAtStart) {
  char help[qx::kEngPathBufferSize];
  char profile[qx::kEngPathBufferSize];
  char app[qx::kEngAppNameBufferSize];
  api().EngGetHelpPath(h_, help, sizeof help);
  api().EngGetProfilePath(h_, profile, sizeof profile);
  api().EngGetAppName(h_, app);
  EXPECT_EQ(std::string(help), ExeDirectory() + "qx.hlp");
  // The profile lives in the Windows directory, while the help file sits beside the executable.
  EXPECT_EQ(std::string(profile), WindowsDirectoryFile("qx.ini"));
  EXPECT_STREQ(app, "Velmor Script Host");
  EXPECT_EQ(api().EngControl(h_, qx::kControlQueryState), qx::kRunStateIdle);
  EXPECT_EQ(qx::EngineQueryRunState(h_), qx::kRunStateIdle);
  EXPECT_EQ(api().EngGetHostWindow(h_), nullptr);
}

TEST_F(EngineTest, PathAnswersStayWithinTheGivenSize) {
  const std::string help = ExeDirectory() + "qx.hlp";
  struct Case {
    int32_t size;
    size_t written;  // characters before the zero; 0 and no zero for "nothing"
    bool answered;
  } cases[] = {{5, 4, true}, {1, 0, true}, {0, 0, false}, {-7, 0, false}, {100000, 0, true}};
  for (const Case& c : cases) {
    char buffer[400];
    memset(buffer, 'x', sizeof buffer);
    const int result = api().EngGetHelpPath(h_, buffer, c.size);
    EXPECT_EQ(result != 0, c.answered) << c.size;
    if (!c.answered) {
      EXPECT_EQ(buffer[0], 'x') << c.size;
      continue;
    }
    // A huge size is held to the interface's 260 bytes.
    const size_t expected = c.size > 260 ? std::min<size_t>(help.size(), 259) : c.written;
    EXPECT_EQ(std::string(buffer), help.substr(0, expected)) << c.size;
    // The byte after the terminator must still be 'x'. For size 5, bytes 0 to 3 are text, byte 4
    // is zero and byte 5 is untouched.
    EXPECT_EQ(buffer[expected + 1], 'x') << c.size;
  }
  char directory[400];
  memset(directory, 'd', sizeof directory);
  // The proposal has no terminator, so it is cut to 7 characters plus a zero within the 8 bytes
  // given.
  api().EngGetWorkingDirectory(h_, directory, 8);
  EXPECT_EQ(std::string(directory), "ddddddd");
}

TEST_F(EngineTest, WorkingDirectoryKeepsTheProposalOrGivesTheCurrentOne) {
  char buffer[qx::kEngDirectoryBufferSize];
  strcpy(buffer, "C:\\windows");
  // A non-empty proposal is kept, while an empty one is replaced by the current directory.
  api().EngGetWorkingDirectory(h_, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "C:\\windows");
  buffer[0] = '\0';
  api().EngGetWorkingDirectory(h_, buffer, sizeof buffer);
  char current[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, current);
  EXPECT_STREQ(buffer, current);
  // A proposal without a terminator is cut within the 261 bytes.
  memset(buffer, 'd', sizeof buffer);
  api().EngGetWorkingDirectory(h_, buffer, sizeof buffer);
  EXPECT_EQ(strlen(buffer), static_cast<size_t>(qx::kEngDirectoryBufferSize - 1));
}

TEST_F(EngineTest, AttachMainWindowTakesTheEnginePaths) {
  char help[260] = "qx.hlp";
  char profile[260] = "qx.ini";
  char before[MAX_PATH];
  // Records the current directory so the test can show the call leaves it unchanged.
  GetCurrentDirectoryA(MAX_PATH, before);
  qx::EngineAttachMainWindow(h_, nullptr, help, profile);
  EXPECT_EQ(std::string(help), ExeDirectory() + "qx.hlp");
  EXPECT_EQ(std::string(profile), WindowsDirectoryFile("qx.ini"));
  char after[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, after);
  EXPECT_STREQ(after, before);
  // An unknown handle gets no answers: the defaults stay.
  char help2[260] = "qx.hlp";
  char profile2[260] = "qx.ini";
  // A handle 1000 above the fixture's handle is taken to be unknown.
  qx::EngineAttachMainWindow(h_ + 1000, nullptr, help2, profile2);
  EXPECT_STREQ(help2, "qx.hlp");
  EXPECT_STREQ(profile2, "qx.ini");
}

TEST_F(EngineTest, PlacementAndFontProposalsStand) {
  WINDOWPLACEMENT placement;
  memset(&placement, 0, sizeof placement);
  placement.length = sizeof placement;
  placement.showCmd = SW_SHOWNORMAL;
  placement.rcNormalPosition = {10, 20, 300, 400};
  WINDOWPLACEMENT before = placement;
  // A well-formed placement is accepted with 0 and left byte-for-byte unchanged.
  EXPECT_EQ(api().EngAdjustPlacement(h_, &placement), 0);
  EXPECT_EQ(memcmp(&placement, &before, sizeof placement), 0);
  // A record whose length field is not sizeof(WINDOWPLACEMENT) gets a nonzero answer and is left
  // unchanged.
  placement.length = 12;  // not a placement record: refused, untouched
  before = placement;
  EXPECT_NE(api().EngAdjustPlacement(h_, &placement), 0);
  EXPECT_EQ(memcmp(&placement, &before, sizeof placement), 0);
  EXPECT_NE(api().EngAdjustPlacement(h_, nullptr), 0);

  LOGFONTA font;
  // The font record is filled with 'F' and has no terminator. The face name comes back cut to
  // LF_FACESIZE - 1 characters.
  memset(&font, 'F', sizeof font);
  EXPECT_EQ(api().EngGetDisplayFont(h_, &font), 0);
  EXPECT_EQ(strlen(font.lfFaceName), static_cast<size_t>(LF_FACESIZE - 1));
  EXPECT_NE(api().EngGetDisplayFont(h_, nullptr), 0);
}

TEST_F(EngineTest, UnknownHandleOrContextAnswersFailureWithoutWriting) {
  const int32_t bad = h_ + 1000;
  char buffer[300];
  memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(api().EngGetHelpPath(bad, buffer, 260), 0);
  EXPECT_EQ(api().EngGetProfilePath(bad, buffer, 260), 0);
  EXPECT_EQ(api().EngModuleToPath(bad, "m", buffer), 0);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(api().EngGetDebugContext(bad), nullptr);
  EXPECT_NE(api().EngGetLastError(bad, nullptr), 0);
  int dummy = 0;
  // The address of a local int, which can never be an engine context.
  qx::EngContext wrong = &dummy;
  qx::EngBreakpointSlot slot{7, 7};
  EXPECT_EQ(api().EngDbgGetBreakpoint(wrong, 1, &slot, 6), qx::kEngResultPastLastSlot);
  EXPECT_NE(api().EngDbgFindModule(wrong, "m", nullptr), 0);
  EXPECT_NE(api().EngDbgModuleFile(wrong, 1, buffer), 0);
  // Command 0x1002 fails with the wrong context, and command 0x7777 is rejected even with the
  // handle's own context.
  EXPECT_NE(api().EngDebugCommand(h_, 0x1002, 0, wrong, 1, &slot, 6, 0), 0);
  EXPECT_NE(api().EngDebugCommand(h_, 0x7777, 0, api().EngGetDebugContext(h_)), 0);
  qx::EngContext paused = wrong;
  // The context is reset to null when nothing is paused.
  EXPECT_NE(api().EngGetPausedContext(h_, &paused), 0);  // nothing is paused
  EXPECT_EQ(paused, nullptr);
}

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

TEST_F(EngineTest, VariantsConvertToText) {
  // `integer` fills the Integer, Long, Currency and Boolean subtypes, and `real` fills Double.
  struct Case {
    uint16_t vt;
    int64_t integer;
    double real;
    const char* text;
  } cases[] = {
      {qx::kVarInteger, -12, 0, "-12"},
      {qx::kVarLong, 70000, 0, "70000"},
      {qx::kVarDouble, 0, 0.5, "0.5"},
      {qx::kVarCurrency, 12345678, 0, "1234.5678"},
      {qx::kVarCurrency, -5000, 0, "-0.5"},
      {qx::kVarBoolean, -1, 0, "True"},
      {qx::kVarEmpty, 0, 0, ""},
  };
  for (const Case& c : cases) {
    qx::EngVariant source;
    api().EngVariantInit(&source);
    source.vt = c.vt;
    if (c.vt == qx::kVarInteger || c.vt == qx::kVarBoolean)
      source.u.i2 = static_cast<int16_t>(c.integer);
    if (c.vt == qx::kVarLong) source.u.i4 = static_cast<int32_t>(c.integer);
    if (c.vt == qx::kVarCurrency) source.u.cy = c.integer;
    if (c.vt == qx::kVarDouble) source.u.r8 = c.real;
    qx::EngVariant text;
    api().EngVariantInit(&text);
    // Target 8 yields the string subtype, as the next assertion checks.
    ASSERT_EQ(api().EngVariantChangeType(&text, &source, 0, 8), 0) << c.text;
    ASSERT_EQ(text.vt, qx::kVarString);
    // The engine's stored length must match the visible text, which shows the result is an
    // engine-owned string.
    EXPECT_EQ(api().EngStringLength(text.u.str), static_cast<int>(strlen(c.text)));
    EXPECT_STREQ(text.u.str, c.text);
    // Converting a string in place keeps its text.
    ASSERT_EQ(api().EngVariantChangeType(&text, &text, 0, 8), 0);
    EXPECT_STREQ(text.u.str, c.text);
    // Clearing frees the string and sets the variant back to Empty.
    EXPECT_EQ(api().EngVariantClear(&text), 0);
    EXPECT_EQ(text.vt, qx::kVarEmpty);
  }
  qx::EngVariant odd;
  api().EngVariantInit(&odd);
  // 99 is not a known subtype, so conversion fails.
  odd.vt = 99;
  qx::EngVariant out;
  api().EngVariantInit(&out);
  EXPECT_NE(api().EngVariantChangeType(&out, &odd, 0, 8), 0);
  EXPECT_NE(api().EngVariantChangeType(&out, &odd, 0, 3), 0);  // only text conversions
  char notEngineString[] = "abc";
  // A plain array is not in the engine's string set, so its length is 0.
  EXPECT_EQ(api().EngStringLength(notEngineString), 0);
}

}  // namespace
