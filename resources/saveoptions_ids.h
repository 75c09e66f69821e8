/* Dialog and control ids of the Save As dialog's options: the "&Options..."
   button, Save Options and Confirm Password. */
#ifndef QX_SAVEOPTIONS_IDS_H
#define QX_SAVEOPTIONS_IDS_H

#define IDD_SAVEAS_OPTIONS 5016  /* child template of the Save As dialog (explorer style) */
#define IDD_SAVE_OPTIONS 5013
#define IDD_CONFIRM_PASSWORD 5015

#define IDC_SAVEAS_OPTIONS 1301 /* "&Options..." in template 5016 (outside the common
                                   dialog ids 0x400-0x4FF) */
#define IDC_PROTECTION_PASSWORD 145    /* "&Protection Password:" */
#define IDC_CONFIRM_PASSWORD 146       /* "&Enter password again to confirm:" */

/* In the editor's string table. */
#define IDS_PASSWORD_CONFIRM_FAILED 1045

#endif
