#pragma once
// The Summary Info dialog (template 5014): the author, title and comments of
// a script, and below the rule, shown by "&Statistics >>", its revision
// number, creation and last save times, last author and product.
#include <windows.h>

#include <string>

#include "core/storage/PropertySet.h"
#include "core/storage/SummaryText.h"
#include "fw/Dialog.h"

namespace qx {

class CQxOleDocument;

class CSummaryInfoDialog : public fw::CDialog {
 public:
  // Shows `summary` (read only by the dialog) for the file `path`.
  CSummaryInfoDialog(HWND owner, const PropertySet& summary, const std::string& path);
  ~CSummaryInfoDialog() override;

  // After OK: whether Author, Title or Comments was edited, and the three texts.
  bool changed = false;
  SummaryFields fields;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(fw::CDataExchange& dx) override;
  void OnOK() override;
  bool OnCommand(UINT id, UINT code, HWND control) override;

 private:
  void ShowStatistics();

  HWND owner_;
  const PropertySet& summary_;
  std::string path_;
  HFONT lightFont_ = nullptr;
  RECT fullRect_ = {};  // the whole template, statistics included
};

// The help keyword of the dialog: "<caption> Dialog Box (Editor)".
std::string SummaryHelpKeyword(HWND dialog);

// A statistics time (PIDSI_CREATE_DTM, PIDSI_LASTSAVE_DTM, stored in UTC) as
// shown: empty for 0 or a time the platform cannot convert to a DOS date and
// time, otherwise that date and time in local time as "%x %X".
std::string FormatSummaryTime(uint64_t filetime);

// Runs the dialog for `summary` and `path`; on OK with an edited field stores
// the three fields into `summary` (where the properties exist). True when it
// stored them.
bool EditSummaryInfo(HWND owner, PropertySet* summary, const std::string& path);

// File > Summary Info...: the dialog for the document and its own path. On OK
// with an edited field the fields are stored and the document is marked
// modified; returns true then, false when nothing changed.
bool ShowSummaryInfo(HWND owner, CQxOleDocument& document);

}  // namespace qx
