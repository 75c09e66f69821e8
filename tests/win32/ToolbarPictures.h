#pragma once
// What a toolbar of this process shows: the picture of each button, drawn from
// the control's own image lists (the normal one and the one for disabled
// buttons) onto a background colour no picture uses.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace wintest {

struct DrawnPicture {
  int pixels = 0;               // pixels the picture covers (not the background)
  bool coloured = false;        // some covered pixel is clearly not grey
  std::vector<COLORREF> image;  // 16 x 15, row by row
};

struct ToolbarPictures {
  std::vector<int> buttonImages;  // the picture index of each button (separators left out)
  int normalCount = -1;           // images in the normal list (-1: no list)
  int disabledCount = -1;         // images in the disabled list (-1: no list)
  std::vector<DrawnPicture> normal, disabled;  // each image of the two lists
};

inline DrawnPicture DrawPicture(HIMAGELIST list, int index) {
  const COLORREF background = RGB(255, 0, 255);
  DrawnPicture out;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 16;
  info.bmiHeader.biHeight = -15;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) {
    DeleteDC(dc);
    return out;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 16, 15};
  HBRUSH brush = CreateSolidBrush(background);
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  ImageList_Draw(list, index, dc, 0, 0, ILD_NORMAL);
  GdiFlush();
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 16; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      out.image.push_back(c);
      if (c == background) continue;
      ++out.pixels;
      const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      const int spread = std::max(r, std::max(g, b)) - std::min(r, std::min(g, b));
      if (spread > 24) out.coloured = true;
    }
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return out;
}

inline ToolbarPictures ReadToolbarPictures(HWND toolbar) {
  ToolbarPictures out;
  const int count = static_cast<int>(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    TBBUTTON button{};
    SendMessageA(toolbar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button));
    if (button.fsStyle & TBSTYLE_SEP) continue;
    out.buttonImages.push_back(button.iBitmap);
  }
  auto normal = reinterpret_cast<HIMAGELIST>(SendMessageA(toolbar, TB_GETIMAGELIST, 0, 0));
  auto disabled =
      reinterpret_cast<HIMAGELIST>(SendMessageA(toolbar, TB_GETDISABLEDIMAGELIST, 0, 0));
  if (normal) {
    out.normalCount = ImageList_GetImageCount(normal);
    for (int i = 0; i < out.normalCount; ++i) out.normal.push_back(DrawPicture(normal, i));
  }
  if (disabled) {
    out.disabledCount = ImageList_GetImageCount(disabled);
    for (int i = 0; i < out.disabledCount; ++i) out.disabled.push_back(DrawPicture(disabled, i));
  }
  return out;
}

// What is wrong with a bar of `buttons` buttons, or "" when every button has a
// picture of its own (none empty, no two alike) and a greyed one for when it is
// disabled (grey only, as many as the normal pictures).
inline std::string PictureProblems(const ToolbarPictures& bar, int buttons) {
  std::string problems;
  auto add = [&](const std::string& text) { problems += text + "; "; };
  if (static_cast<int>(bar.buttonImages.size()) != buttons)
    add("buttons: " + std::to_string(bar.buttonImages.size()));
  for (size_t i = 0; i < bar.buttonImages.size(); ++i) {
    const int image = bar.buttonImages[i];
    if (image < 0 || image >= bar.normalCount) {
      add("button " + std::to_string(i) + " has no picture");
      continue;
    }
    if (bar.normal[image].pixels < 12) add("picture " + std::to_string(image) + " is empty");
    for (size_t j = 0; j < i; ++j) {
      if (bar.buttonImages[j] == image ||
          (bar.buttonImages[j] >= 0 && bar.buttonImages[j] < bar.normalCount &&
           bar.normal[bar.buttonImages[j]].image == bar.normal[image].image))
        add("buttons " + std::to_string(j) + " and " + std::to_string(i) + " look alike");
    }
  }
  if (bar.disabledCount != bar.normalCount)
    add("disabled pictures: " + std::to_string(bar.disabledCount) + " for " +
        std::to_string(bar.normalCount));
  for (size_t i = 0; i < bar.disabled.size(); ++i) {
    if (bar.disabled[i].pixels < 12) add("greyed picture " + std::to_string(i) + " is empty");
    if (bar.disabled[i].coloured) add("greyed picture " + std::to_string(i) + " has colour");
  }
  return problems;
}

}  // namespace wintest
