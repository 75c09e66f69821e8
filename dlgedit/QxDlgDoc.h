#pragma once
// The dialog editor's document: holds nothing; the dialog lives in the view.
#include "fw/DocView.h"

class CQxDlgDoc : public fw::CDocument {};
