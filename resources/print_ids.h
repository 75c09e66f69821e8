/* Dialog and control ids of the source editor's Print dialog. */
#ifndef QX_PRINT_IDS_H
#define QX_PRINT_IDS_H

#define IDD_PRINT 5006

/* The box shown while pages are sent to the printer, with its Cancel button. */
#define IDD_PRINT_ABORT 5030
#define IDC_PRINT_ABORT_TEXT 1210

/* What a print that fails says. */
#define IDS_PRINT_NO_PRINTER 5031
#define IDS_PRINT_START_FAILED 5032
#define IDS_PRINT_PAGE_TOO_SMALL 5033
#define IDS_PRINT_PAGE_FAILED 5034

/* The dialog's Help button */
#define IDC_PRINT_HELP 100

/* Page Layout */
#define IDC_PRINT_LAYOUT_GROUP 1201
#define IDC_PRINT_HEADER 1202
#define IDC_PRINT_FOOTER 1203
#define IDC_PRINT_LINE_NUMBERS 1204

/* Controls the system print dialog fills and reads (its own ids). */
#define IDC_PRINT_SETUP 0x0400        /* "&Setup..." */
#define IDC_PRINT_TO_FILE 0x0410
#define IDC_PRINT_COLLATE 0x0411
#define IDC_PRINT_ALL 0x0420
#define IDC_PRINT_SELECTION 0x0421
#define IDC_PRINT_PAGES 0x0422
#define IDC_PRINT_RANGE_GROUP 0x0430
#define IDC_PRINT_PRINTER 0x0440      /* the printer's name */
#define IDC_PRINT_FROM_LABEL 0x0441
#define IDC_PRINT_TO_LABEL 0x0442
#define IDC_PRINT_QUALITY_LABEL 0x0443
#define IDC_PRINT_COPIES_LABEL 0x0444
#define IDC_PRINT_PRINTER_LABEL 0x0445
#define IDC_PRINT_QUALITY 0x0470
#define IDC_PRINT_FROM 0x0480
#define IDC_PRINT_TO 0x0481
#define IDC_PRINT_COPIES 0x0482

#endif
