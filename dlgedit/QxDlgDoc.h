#pragma once
// The dialog editor's document: holds nothing; the dialog lives in the view and
// goes in and out through the clipboard. Closing asks whether to copy it first.
#include "fw/DocView.h"

class CQxDlgDoc : public fw::CDocument {
 public:
  // The close question of the view ("Save dialog definition to clipboard?").
  bool SaveModified() override;
};
