/* Dialog, control and string ids of the source editor's Find and Replace. */
#ifndef QX_SEARCH_IDS_H
#define QX_SEARCH_IDS_H

#define IDD_FIND 5008
#define IDD_REPLACE 5009
#define IDD_REPLACE_VERIFY 5010

/* The dialogs' Help button */
#define IDC_SEARCH_HELP 100

/* Find and Replace */
#define IDC_FIND_TEXT 116
#define IDC_FIND_WORD 117
#define IDC_FIND_PATTERN 118
#define IDC_FIND_CASE 119
#define IDC_FIND_WRAP 120
#define IDC_REPLACE_TEXT 121
#define IDC_REPLACE_ALL 125
#define IDC_REPLACE_IN_SELECTION 127

/* Replace Verify */
#define IDC_VERIFY_CHANGE 123
#define IDC_VERIFY_CHANGE_ALL 124
#define IDC_VERIFY_SKIP 126

/* Strings: the compile errors 1014, 1015 and 1017 are in the editor's table. */
#define IDS_SEARCH_MISSING_BRACKET 1014
#define IDS_SEARCH_TOO_COMPLEX 1015
#define IDS_SEARCH_MISSING_PAREN 1017
#define IDS_SEARCH_TRUNCATE 1016

#endif
