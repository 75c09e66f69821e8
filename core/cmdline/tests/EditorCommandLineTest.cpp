#include "core/cmdline/EditorCommandLine.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* line;
  uint32_t handle;
  const char* file;
};

class CommandLineForms : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineForms, ScansHandleAndFile) {
  const Case& c = GetParam();
  qx::EditorCommandLine parsed = qx::ParseEditorCommandLine(c.line);
  EXPECT_EQ(c.handle, parsed.engineHandle) << "command line: " << c.line;
  EXPECT_EQ(std::string(c.file), parsed.startFile) << "command line: " << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineForms,
    ::testing::Values(
        // Handle 17 and a quoted path with spaces.
        Case{"-!17 -F\"C:\\My Scripts\\a b.qxs\"", 17, "C:\\My Scripts\\a b.qxs"},
        // Either order; an unquoted name ends at the first space.
        Case{"-Fc:\\x.qxs -!5", 5, "c:\\x.qxs"}, Case{"-fc:\\x.qxs more words", 0, "c:\\x.qxs"},
        // "-!" without digits, or no "-!" at all: handle 0.
        Case{"-!", 0, ""}, Case{"-!abc", 0, ""}, Case{"", 0, ""}, Case{"hello world", 0, ""},
        // Digits stop at the first non-digit.
        Case{"-!123abc", 123, ""}, Case{"xx-!42", 42, ""},
        // Other option letters are skipped; a trailing '-' ends the scan.
        Case{"-x-!9-", 9, ""}, Case{"--!9", 0, ""},
        // A quoted name without its closing quote runs to the end.
        Case{"-F\"a b", 0, "a b"},
        // The scan resumes after the option letter, so an option inside a name counts.
        Case{"-F\"c:\\dir-!77\\s.qxs\" -!3", 3, "c:\\dir-!77\\s.qxs"},
        Case{"-Fc:\\dir-!77\\s.qxs", 77, "c:\\dir-!77\\s.qxs"}, Case{"-Fa-Fb", 0, "b"},
        // The last "-!" wins; the value wraps modulo 2^32 like a 32-bit register.
        Case{"-!1 -!2", 2, ""}, Case{"-!4294967297", 1, ""}));

TEST(CommandLine, NullAndHugeNamesAreSafe) {
  EXPECT_EQ(0u, qx::ParseEditorCommandLine(nullptr).engineHandle);
  std::string huge = "-!8 -F\"" + std::string(10000, 'n') + "\"";
  qx::EditorCommandLine parsed = qx::ParseEditorCommandLine(huge.c_str());
  EXPECT_EQ(8u, parsed.engineHandle);
  EXPECT_EQ(10000u, parsed.startFile.size());
}

}  // namespace
