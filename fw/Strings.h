#pragma once
// String-table access and message boxes whose text comes from the string table.
#include <windows.h>

#include <string>

namespace fw {

// The module whose resources the framework loads (the DLL or the program).
HINSTANCE ResourceInstance();
void SetResourceInstance(HINSTANCE instance);

// The string with this id from the resource string table; empty when missing.
std::string LoadStr(UINT id);

// Replaces "%1" and "%2" in the pattern by the arguments; other '%' stay.
std::string FormatMessageText(const std::string& pattern, const std::string& arg1,
                              const std::string& arg2 = std::string());

// Message box with a string-table text, captioned with the application's name,
// through the program's message-box seam.
int MessageBoxId(UINT textId, UINT type = MB_OK, UINT helpId = 0);
int MessageBoxText(const std::string& text, UINT type = MB_OK);
int MessageBoxId1(UINT textId, const std::string& arg1, UINT type = MB_OK);
int MessageBoxId2(UINT textId, const std::string& arg1, const std::string& arg2, UINT type = MB_OK);

}  // namespace fw
