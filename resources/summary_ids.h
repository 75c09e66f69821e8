/* Dialog and control ids of the Summary Info dialog. */
#ifndef QX_SUMMARY_IDS_H
#define QX_SUMMARY_IDS_H

#define IDD_SUMMARYINFO 5014  /* 5006 is the Print dialog's */

#define IDC_SUMMARY_HELP 100
#define IDC_SUMMARY_STATISTICS 132 /* "&Statistics >>" */
#define IDC_SUMMARY_AUTHOR 146
#define IDC_SUMMARY_COMMENTS 147
#define IDC_SUMMARY_TITLE 148
#define IDC_SUMMARY_FILENAME 149
#define IDC_SUMMARY_CREATED 150
#define IDC_SUMMARY_LASTSAVED 151
#define IDC_SUMMARY_RULE 153 /* separates the edit fields from the statistics */
#define IDC_SUMMARY_REVISION 154
#define IDC_SUMMARY_LASTAUTHOR 155
#define IDC_SUMMARY_PRODUCT 157

#endif
