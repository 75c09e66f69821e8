/*
 * Creates each element on the design surface as a real window of the platform class that matches
 * its kind, and keeps its window text in step with the element data. Pictures are loaded and
 * painted here instead. WindowKindOf maps a kind to a class and styles, and CreateControl uses
 * that mapping before giving the window its font and, for pictures, calling LoadPicture. A picture
 * is held either as a packed DIB read from its file or as a copy of the clipboard bitmap.
 * WindowProc sends painting and font messages for pictures to DrawPicture and its font field.
 */
#include "dlgedit/DlgControl.h"

#include <fstream>
#include <iterator>
#include <string>

#include "core/dialog/Picture.h"
#include "fw/Strings.h"

namespace {
// WS_CLIPSIBLINGS keeps overlapping controls from painting over one another on the surface.
constexpr DWORD kCommonStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP;

struct WindowKind {
  const char* className;  // nullptr: the framework's own class (picture)
  DWORD style;
  DWORD exStyle;
};

// Any kind not listed, pictures among them, gets a null class name, so CreateControl registers the
// framework's own class for it. That default style has no tab stop.
WindowKind WindowKindOf(int kind) {
  using namespace qx::dlg;
  switch (kind) {
    case kPushButton:
    case kOkButton:
    case kCancelButton:
      return {"BUTTON", kCommonStyle | BS_PUSHBUTTON, 0};
    case kOptionButton:
      return {"BUTTON", kCommonStyle | BS_RADIOBUTTON, 0};
    case kCheckBox:
      return {"BUTTON", kCommonStyle | BS_CHECKBOX, 0};
    case kGroupBox:
      // WS_EX_TRANSPARENT has the group box painted after its siblings, so controls inside it stay
      // visible.
      return {"BUTTON", kCommonStyle | BS_GROUPBOX, WS_EX_TRANSPARENT};
    case kText:
      return {"STATIC", kCommonStyle | SS_LEFT, 0};
    case kTextBox:
      return {"EDIT", kCommonStyle | WS_BORDER | ES_AUTOHSCROLL, 0};
    case kListBox:
      return {"LISTBOX",
              kCommonStyle | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL,
              0};
    case kStaticComboBox:
      return {"COMBOBOX", kCommonStyle | WS_BORDER | WS_VSCROLL | CBS_SIMPLE | CBS_DISABLENOSCROLL,
              0};
    case kDropComboBox:
      // Unlike the other combo kinds, this one leaves out WS_TABSTOP and adds WS_HSCROLL.
      return {"COMBOBOX",
              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                  CBS_DROPDOWN,
              0};
    case kDropListBox:
      return {"COMBOBOX", kCommonStyle | WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
    default:
      return {nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0};
  }
}
}  // namespace

bool CDlgControl::CreateControl(HWND parent, const qx::dlg::PixelRect& r, HFONT font) {
  WindowKind wk = WindowKindOf(kind);
  const char* cls = wk.className;
  // The registered class paints the button-face colour as its background, which gives the same
  // colour as the surface behind the picture.
  if (!cls)
    cls = RegisterFrameworkClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
  // A text box and the lists show no text on the surface (the lists are not filled);
  // a picture's window text is its file name.
  std::string text = kind == qx::dlg::kTextBox || IsListFamily() ? std::string() : DisplayText();
  // For pictures the file name in the caption replaces any display text.
  if (kind == qx::dlg::kPicture) text = caption;
  if (!CreateEx(wk.exStyle, cls, text.c_str(), wk.style, r.x, r.y, r.width, r.height, parent,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kControlWindowId))))
    return false;
  if (font) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // Stores the full requested height, list included, because the created window reports only its
  // closed height.
  if (kind == qx::dlg::kDropComboBox || kind == qx::dlg::kDropListBox) dropHeight = r.height;
  // The top-level window above the dialog box window is used as the clipboard owner.
  if (kind == qx::dlg::kPicture) LoadPicture(GetAncestor(parent, GA_ROOT));
  return true;
}

CDlgControl::~CDlgControl() {
  if (m_bitmap) DeleteObject(m_bitmap);
}

void CDlgControl::LoadPicture(HWND clipboardOwner) {
  // Both forms of the picture are dropped first, so at most one is set afterwards and a failed
  // load leaves none, which draws "No Picture!".
  m_dib.clear();
  if (m_bitmap) {
    DeleteObject(m_bitmap);
    m_bitmap = nullptr;
  }
  if ((pictureType & qx::dlg::kPictureFromClipboard) != 0) {
    // A copy of the clipboard's bitmap with its size, planes and colour depth.
    if (OpenClipboard(clipboardOwner)) {
      auto source = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
      BITMAP bm{};
      if (source && GetObjectA(source, sizeof bm, &bm) == sizeof bm && bm.bmWidth > 0 &&
          bm.bmHeight > 0) {
        // The copy is a bitmap of the screen's format with the clipboard bitmap's
        // size: a bitmap made with the source's planes and bits per pixel cannot be
        // selected into a screen DC when they differ, and the copy would stay blank.
        HDC screen = GetDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(screen, bm.bmWidth, bm.bmHeight);
        HDC from = CreateCompatibleDC(screen);
        HDC to = CreateCompatibleDC(screen);
        // The screen DC is only needed to make compatible objects, so it is released at once while
        // the memory DCs stay in use.
        ReleaseDC(nullptr, screen);
        bool copied = false;
        if (m_bitmap && from && to) {
          HGDIOBJ oldFrom = SelectObject(from, source);
          HGDIOBJ oldTo = SelectObject(to, m_bitmap);
          // The copy counts only when both selections and the blit all succeed. Otherwise the
          // empty bitmap is freed at the end.
          copied = oldFrom && oldTo &&
                   BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY) != FALSE;
          // The original objects are selected back before DeleteDC so neither bitmap is left
          // selected in a deleted DC. The source bitmap remains the clipboard's and is not
          // deleted.
          if (oldFrom) SelectObject(from, oldFrom);
          if (oldTo) SelectObject(to, oldTo);
        }
        if (from) DeleteDC(from);
        if (to) DeleteDC(to);
        if (!copied && m_bitmap) {
          DeleteObject(m_bitmap);
          m_bitmap = nullptr;
        }
      }
      CloseClipboard();
    }
  } else if (!caption.empty()) {
    // A file that cannot be opened yields no bytes. Whatever ReadPackedDib rejects leaves m_dib
    // empty.
    std::ifstream in(caption, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!qx::dlg::ReadPackedDib(bytes, m_dib)) m_dib.clear();
  }
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CDlgControl::UpdateWindowText() {
  // Text boxes and list kinds keep the empty window text that CreateControl gave them.
  if (!m_hWnd || kind == qx::dlg::kTextBox || IsListFamily()) return;
  SetWindowTextA(m_hWnd, kind == qx::dlg::kPicture ? caption.c_str() : DisplayText().c_str());
}

void CDlgControl::OnPaintPicture() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  DrawPicture(dc);
  EndPaint(m_hWnd, &ps);
}

void CDlgControl::DrawPicture(HDC dc) {
  RECT client;
  GetClientRect(m_hWnd, &client);
  int w = 0, h = 0;
  BITMAP bm{};
  // A clipboard copy takes precedence over the file's DIB when both could be drawn.
  if (m_bitmap && GetObjectA(m_bitmap, sizeof bm, &bm) == sizeof bm) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    qx::dlg::PixelRect at =
        qx::dlg::FitPicture(bm.bmWidth, bm.bmHeight, client.right, client.bottom);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, m_bitmap);
    // COLORONCOLOR drops pixel rows when shrinking instead of blending them.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, at.x, at.y, at.width, at.height, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  } else if (!m_dib.empty() && qx::dlg::PackedDibSize(m_dib, w, h)) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    qx::dlg::PixelRect at = qx::dlg::FitPicture(w, h, client.right, client.bottom);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(m_dib.data());
    const BITMAPINFOHEADER& hdr = info->bmiHeader;
    // The colour table size is biClrUsed when it is set, else 2^bits for 8 bits or fewer, else
    // none. For example, 8 bpp with biClrUsed 0 gives 256 entries, so the pixels start at 40 +
    // 1024 = 1064.
    size_t colours =
        hdr.biSize >= sizeof(BITMAPINFOHEADER)
            ? (hdr.biClrUsed ? hdr.biClrUsed : (hdr.biBitCount <= 8 ? (1u << hdr.biBitCount) : 0))
            : 0;
    // BI_BITFIELDS puts three DWORD masks after the header, each the size of an RGBQUAD, so they
    // count as three entries.
    if (hdr.biSize >= sizeof(BITMAPINFOHEADER) && hdr.biCompression == BI_BITFIELDS) colours = 3;
    size_t bitsOffset = hdr.biSize + colours * sizeof(RGBQUAD);
    // Pixels are drawn only when the header is a full BITMAPINFOHEADER and the pixel data starts
    // inside the buffer. Otherwise only the background is filled.
    if (hdr.biSize >= sizeof(BITMAPINFOHEADER) && bitsOffset < m_dib.size()) {
      SetStretchBltMode(dc, COLORONCOLOR);
      StretchDIBits(dc, at.x, at.y, at.width, at.height, 0, 0, w, h, m_dib.data() + bitsOffset,
                    info, DIB_RGB_COLORS, SRCCOPY);
    }
  } else {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    std::string text = fw::LoadStr(61237);  // "No Picture!"
    // The placeholder uses the font from WM_SETFONT, or DEFAULT_GUI_FONT until one arrives.
    HGDIOBJ old =
        SelectObject(dc, m_font ? static_cast<HGDIOBJ>(m_font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
  }
}

LRESULT CDlgControl::WindowProc(UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_PAINT:
      // Other kinds paint through their own class procedure via Default.
      if (kind == qx::dlg::kPicture) {
        OnPaintPicture();
        return 0;
      }
      return Default();
    case WM_PRINTCLIENT:
      if (kind == qx::dlg::kPicture) {
        // WM_PRINTCLIENT carries the target DC in wp, and pictures draw into it the same way as
        // for WM_PAINT.
        DrawPicture(reinterpret_cast<HDC>(wp));
        return 0;
      }
      return Default();
    case WM_SETFONT:
      if (kind == qx::dlg::kPicture) {
        // The framework class keeps no font, so a picture stores it itself for the placeholder
        // text. The redraw flag in lp is ignored.
        m_font = reinterpret_cast<HFONT>(wp);
        return 0;
      }
      return Default();
    default:
      return Default();
  }
}
