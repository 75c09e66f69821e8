#pragma once
// The "Color" dialog (template 5005): the five colour roles in an owner-drawn
// list, a grid each for the selected role's foreground and background, and a
// sample painted in the role's colours.
#include <windows.h>

#include <string>

#include "editor/options/OptionsCommon.h"

namespace qx {

// One list entry, owned by the list box (released at WM_DELETEITEM).
struct ColourItem {
  int role;
  int foreground;  // palette indices being edited
  int background;
  char name[32];
};

class CColourDialog : public COptionsDialog {
 public:
  explicit CColourDialog(HWND owner);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnCommand(UINT id, UINT code, HWND control) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR* result) override;

 private:
  void OnDrawItem(const DRAWITEMSTRUCT* draw);
  void OnDeleteItem(const DELETEITEMSTRUCT* deleted);
  void OnPaint();
  void OnGridSelect(int gridId, int index);
  void OnSelectionChanged();
  void OnDefaults();
  // A typed character in the list; false lets the list handle it.
  bool OnListChar(char typed);

  void AddItems();
  void PaintSample(HDC dc);
  ColourItem* SelectedItem() const;
  ColourItem* ItemAt(int index) const;
  void InvalidateSample();

  static LRESULT CALLBACK ListProc(HWND list, UINT msg, WPARAM wp, LPARAM lp);

  HWND owner_;
  HWND list_ = nullptr;
  WNDPROC listProc_ = nullptr;
  RECT sample_ = {};
  std::string sampleText_;
};

}  // namespace qx
