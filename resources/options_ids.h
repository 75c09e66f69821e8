/* Dialog, control and string ids of the editor's option dialogs. */
#ifndef QX_OPTIONS_IDS_H
#define QX_OPTIONS_IDS_H

#define IDD_OPTIONS_COMPILER 5002
#define IDD_OPTIONS_GENERAL 5003
#define IDD_OPTIONS_COLOR 5005
#define IDD_OPTIONS_RUNTIME 5007

/* Every option dialog's Help button */
#define IDC_OPTIONS_HELP 100

/* Color */
#define IDC_COLOR_BACKGROUND 107
#define IDC_COLOR_DEFAULTS 109
#define IDC_COLOR_ITEMS 111
#define IDC_COLOR_SAMPLE 112
#define IDC_COLOR_FOREGROUND 122

/* General Options */
#define IDC_GENERAL_TABSTOPS 143
#define IDC_GENERAL_AUTHOR 156
#define IDC_GENERAL_SUMMARY 158
#define IDC_GENERAL_TOOLTIPS 159

/* Compiler Options */
#define IDC_COMPILER_REQUIRE_DIM 142
#define IDC_COMPILER_REQUIRE_DECL 144

/* Runtime Options */
#define IDC_RUNTIME_ARGUMENTS 114
#define IDC_RUNTIME_AUTOSAVE 115

/* Strings (in the editor's string table) */
#define IDS_OPTIONS_BAD_TAB_SIZE 1021 /* "Invalid tab size.  Tab size must be between 2 and 24." */
#define IDS_OPTIONS_SAMPLE_TEXT 1027  /* "Sample Text" */

#endif
