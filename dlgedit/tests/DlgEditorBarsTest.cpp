// The dialog editor's two bars: every button shows a picture of its own, and
// a greyed copy of it while disabled.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "dlgedit/tests/DlgEditorInProcess.h"
#include "resources/dlgedit_ids.h"
#include "tests/win32/ToolbarPictures.h"

namespace {

TEST(DlgEditorBars, EveryButtonHasItsOwnPictureAndAGreyedOne) {
  HWND frame = nullptr;
  ASSERT_NE(nullptr, dlgtest::StartDialogEditor(&frame));
  // "Standard": New, Cut, Copy, Paste and the eleven control kinds.
  const wintest::ToolbarPictures standard = wintest::ReadToolbarPictures(GetDlgItem(frame, 59392));
  EXPECT_EQ("", wintest::PictureProblems(standard, 15));
  // "Layout": four aligns, three sizes and the grid.
  const wintest::ToolbarPictures layout = wintest::ReadToolbarPictures(GetDlgItem(frame, 6));
  EXPECT_EQ("", wintest::PictureProblems(layout, 8));
  // The controls are drawn, not lettered: the picture control's has colour.
  ASSERT_EQ(15u, standard.buttonImages.size());
  const int picture = standard.buttonImages[14];
  ASSERT_LT(picture, static_cast<int>(standard.normal.size()));
  EXPECT_TRUE(standard.normal[static_cast<size_t>(picture)].coloured);
  DestroyWindow(frame);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
