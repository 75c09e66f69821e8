#pragma once
// The "ledit" source editor control: window class registration, its private
// messages and notification codes, and the direct operations the script view
// uses to load and save text without going through messages.
#include <windows.h>

#include <cstdint>

namespace qx {
class LineStore;
}

// Private messages (wParam / lParam as noted).
constexpr UINT LEM_SETAUTOINDENT = WM_USER + 1000;  // flag / -
constexpr UINT LEM_SETTABSIZE = WM_USER + 1001;     // size (0 -> 8, > 32 -> 32) / -
constexpr UINT LEM_SETRESERVED1 = WM_USER + 1002;   // value / -, stored, repaints
constexpr UINT LEM_SETRESERVED2 = WM_USER + 1003;   // value / -, stored, repaints
constexpr UINT LEM_SETMAXLINE = WM_USER + 1004;     // maximum / -; nonzero on success
constexpr UINT LEM_GETLINELENGTH = WM_USER + 1005;  // line / -
constexpr UINT LEM_GETLINE = WM_USER + 1006;        // line / buffer whose first WORD is its size
constexpr UINT LEM_GETLINEDATA = WM_USER + 1007;    // line / buffer of D bytes
constexpr UINT LEM_SETLINEDATA = WM_USER + 1008;    // line / D bytes
constexpr UINT LEM_GETLINEMARK = WM_USER + 1009;    // line or -1 for the caret line / -
constexpr UINT LEM_SETLINEMARK = WM_USER + 1010;    // line or -1 / mark
constexpr UINT LEM_GETSEL = WM_USER + 1012;         // - / LeditRange*
constexpr UINT LEM_SETSEL = WM_USER + 1013;         // - / LeditRange* (updated)
constexpr UINT LEM_SHOWLINE = WM_USER + 1014;       // centre flag / line
constexpr UINT LEM_FILE = WM_USER + 1015;           // action 1..4 / file name
constexpr UINT LEM_FIND = WM_USER + 1016;           // 0 dialog, 1 again / -
constexpr UINT LEM_CANFINDNEXT = WM_USER + 1017;
constexpr UINT LEM_REPLACE = WM_USER + 1018;
constexpr UINT LEM_ENABLEEDIT = WM_USER + 1019;  // flag / -

// LEM_FILE actions.
constexpr WPARAM LEDIT_FILE_INSERT = 1;
constexpr WPARAM LEDIT_FILE_CLEAR = 2;
constexpr WPARAM LEDIT_FILE_REPLACE = 3;
constexpr WPARAM LEDIT_FILE_WRITE = 4;

// Notification codes beyond the standard EN_* ones.
constexpr WORD LEN_CARETLINE = 0x0701;
constexpr WORD LEN_LINECOMMIT = 0x0702;
constexpr WORD LEN_LINECOUNT = 0x0704;
constexpr WORD LEN_QUERYEDIT = 0x0705;

// Line marks (colour roles).
constexpr BYTE LEDIT_MARK_NORMAL = 0;
constexpr BYTE LEDIT_MARK_TRACED = 2;
constexpr BYTE LEDIT_MARK_ERROR = 3;
constexpr BYTE LEDIT_MARK_BREAKPOINT = 4;

// String-table ids the control uses.
constexpr UINT IDS_LEDIT_COPY_TOO_LARGE = 1018;   // "Selection too large to copy to clipboard"
constexpr UINT IDS_LEDIT_PASTE_TOO_LARGE = 1019;  // "Clipboard contents too large to paste"
constexpr UINT IDS_LEDIT_TRUNCATED = 1020;        // "Line(s) longer than %d characters truncated"
constexpr UINT IDS_LEDIT_ROLE_NAME_FIRST = 1022;  // 1022..1026 role names
constexpr UINT IDS_LEDIT_SAMPLE_TEXT = 1027;      // "Sample Text"

// A selection; lines and columns from 0, a tab being one column. A line of
// 0xFFFFFFFF means the last line and a column of 0xFFFF the end of the line
// (LEM_SETSEL only).
struct LeditRange {
  uint32_t startLine;
  uint16_t startColumn;
  uint32_t endLine;
  uint16_t endColumn;
};

namespace qx {

// Remembers the module (for string resources) and registers the class when
// doRegister is nonzero. Returns 1.
int RegisterLedit(HINSTANCE instance, int doRegister);
// Unregisters the class (at exit).
void UnregisterLedit(HINSTANCE instance);

// Direct operations, on the thread of the control.
// Bulk insertion at the caret (no selection handling); false when the store failed.
bool InsertText(HWND window, const char* text);
bool InsertText(HWND window, const char* text, size_t length);
// The window's line store, for GetLineText and SetRecording; null if not a ledit.
LineStore* GetLeditStore(HWND window);
// As LEM_GETLINE but from the store alone (the edit buffer is not consulted).
uint32_t GetLineText(LineStore* store, uint32_t line, char* buffer, uint32_t size);
void FlushEditBuffer(HWND window);
void UpdateScrollRanges(HWND window, bool notify);
void SetRecording(LineStore* store, bool on);
void ClearTruncation();
void ReportTruncation(HWND window);
// Finishes a text load: scroll ranges updated with notifications, caret and
// anchor at (0, 0) with the buffer reloaded and clean, scrolled to the start,
// not modified, nothing left to undo, recording on, everything repainted.
// (ReportTruncation is still the caller's last step.)
void ResetCaretAfterLoad(HWND window);

// Colour table (process-wide), used by painting and the colour dialog.
COLORREF GetRoleForeground(int role);
COLORREF GetRoleBackground(int role);
int GetRoleForegroundIndex(int role);
int GetRoleBackgroundIndex(int role);
// Do nothing unless role < 5 and index < 16 (defined with the portable table).
void SetRoleForegroundIndex(int role, int index);
void SetRoleBackgroundIndex(int role, int index);
int GetRoleDefaultForegroundIndex(int role);
int GetRoleDefaultBackgroundIndex(int role);
// Loads the role's name from the string table (built-in text if absent);
// returns its length, 0 for a role >= 5 or no buffer.
int GetRoleName(int role, char* buffer, int size);
COLORREF GetPaletteColour(int index);
// Read / write "QX Editor Colors" in section "QX Misc Options" of a profile file.
void LoadEditorColours(const char* profileFile = "qx.ini");
void SaveEditorColours(const char* profileFile = "qx.ini");

}  // namespace qx
