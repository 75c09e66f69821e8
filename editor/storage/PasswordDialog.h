#pragma once
// The Password dialog (template 5012) asked when a protected script is opened.
#include <string>

#include "fw/Dialog.h"

namespace qx {

// Control ids of template 5012.
enum : int {
  kIdcPasswordAuthor = 1201,  // static text: the protecting author's name
  kIdcPasswordEdit = 1202,    // masked "&Password:" field, at most 10 characters
};

class CPasswordDialog : public fw::CDialog {
 public:
  // `lastAuthor` is PIDSI_LASTAUTHOR; empty shows "Unknown author.".
  CPasswordDialog(HWND owner, const std::string& lastAuthor);
  std::string password;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(fw::CDataExchange& dx) override;

 private:
  std::string lastAuthor_;
};

}  // namespace qx
