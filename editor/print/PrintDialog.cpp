// The Print and Print Setup commands: the system print dialog on the editor's
// template with its Page Layout group, the kept printer choice, and the print
// job on the chosen printer.
#include <algorithm>
#include <utility>

#include "editor/ledit/Ledit.h"
#include "editor/print/ScriptPrinting.h"
#include "core/print/PrintLayout.h"
#include "fw/DialogHelp.h"
#include "fw/Seams.h"
#include "fw/Strings.h"
#include "resources/print_ids.h"

namespace qx {

namespace {

PrintDialogHandler& PrintDialogSlot() {
  static PrintDialogHandler handler;
  return handler;
}

PageOutputFactory& PageOutputSlot() {
  static PageOutputFactory factory;
  return factory;
}

// The printer and page settings chosen in the last Print or Print Setup.
struct PrinterChoice {
  HGLOBAL devMode = nullptr;
  HGLOBAL devNames = nullptr;
};

PrinterChoice& Choice() {
  static PrinterChoice choice;
  return choice;
}

void KeepChoice(const PRINTDLGA& pd) {
  PrinterChoice& choice = Choice();
  if (choice.devMode && choice.devMode != pd.hDevMode) GlobalFree(choice.devMode);
  if (choice.devNames && choice.devNames != pd.hDevNames) GlobalFree(choice.devNames);
  choice.devMode = pd.hDevMode;
  choice.devNames = pd.hDevNames;
}

// What the hook works on while the dialog is open.
struct PrintDialogState {
  PrintOptions* options = nullptr;
  HFONT lightFont = nullptr;
};

constexpr char kStateProp[] = "qx.print.state";

std::string FieldText(HWND dialog, int id) {
  char text[kPageFormatMax + 1] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

void OnInitDialog(HWND dialog, PrintDialogState* state) {
  SetPropA(dialog, kStateProp, state);
  // The printer's name in a light version of the dialog's font.
  HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  LOGFONTA font{};
  if (GetObjectA(dialogFont ? static_cast<HGDIOBJ>(dialogFont) : GetStockObject(DEFAULT_GUI_FONT),
                 sizeof font, &font)) {
    font.lfWeight = FW_LIGHT;
    state->lightFont = CreateFontIndirectA(&font);
    if (state->lightFont)
      SendDlgItemMessageA(dialog, IDC_PRINT_PRINTER, WM_SETFONT,
                          reinterpret_cast<WPARAM>(state->lightFont), TRUE);
  }
  const PrintOptions& options = *state->options;
  CheckDlgButton(dialog, IDC_PRINT_LINE_NUMBERS,
                 options.lineNumbering ? BST_CHECKED : BST_UNCHECKED);
  SendDlgItemMessageA(dialog, IDC_PRINT_HEADER, EM_LIMITTEXT, kPageFormatMax, 0);
  SendDlgItemMessageA(dialog, IDC_PRINT_FOOTER, EM_LIMITTEXT, kPageFormatMax, 0);
  SetDlgItemTextA(dialog, IDC_PRINT_HEADER, options.headerFormat.substr(0, kPageFormatMax).c_str());
  SetDlgItemTextA(dialog, IDC_PRINT_FOOTER, options.footerFormat.substr(0, kPageFormatMax).c_str());
}

// The hook of the system print dialog. It returns FALSE for OK so that the
// system's own OK handling follows.
UINT_PTR CALLBACK PrintHookProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto* state = static_cast<PrintDialogState*>(GetPropA(dialog, kStateProp));
  switch (msg) {
    case WM_INITDIALOG: {
      auto* pd = reinterpret_cast<PRINTDLGA*>(lp);
      if (pd && pd->lCustData)
        OnInitDialog(dialog, reinterpret_cast<PrintDialogState*>(pd->lCustData));
      return TRUE;
    }
    case WM_COMMAND:
      if (!state) return FALSE;
      if (LOWORD(wp) == IDOK) {
        PrintOptions& options = *state->options;
        options.lineNumbering = IsDlgButtonChecked(dialog, IDC_PRINT_LINE_NUMBERS) == BST_CHECKED;
        options.headerFormat = FieldText(dialog, IDC_PRINT_HEADER);
        options.footerFormat = FieldText(dialog, IDC_PRINT_FOOTER);
        return FALSE;
      }
      if (LOWORD(wp) == IDC_PRINT_HELP && HIWORD(wp) == BN_CLICKED) {
        char caption[128] = "";
        GetWindowTextA(dialog, caption, sizeof caption);
        fw::ShowHelpTopic(dialog, std::string(caption) + " Dialog Box (Editor)");
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (state) {
        if (state->lightFont) DeleteObject(state->lightFont);
        state->lightFont = nullptr;
        RemovePropA(dialog, kStateProp);
      }
      return FALSE;
  }
  return FALSE;
}

LeditRange Selection(HWND ledit) {
  LeditRange range{0, 0, 0, 0};
  SendMessageA(ledit, LEM_GETSEL, 0, reinterpret_cast<LPARAM>(&range));
  return range;
}

bool IsEmpty(const LeditRange& r) {
  return r.startLine == r.endLine && r.startColumn == r.endColumn;
}

// True when at least one printer is installed (local or connected).
bool PrinterInstalled() {
  DWORD needed = 0, returned = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed,
                &returned);
  return needed > 0;
}

// The modeless box with Cancel shown while the pages are sent.
struct AbortBox {
  HWND window = nullptr;
  bool cancelled = false;
};

constexpr char kAbortProp[] = "qx.print.abort";
AbortBox* g_abortBox = nullptr;  // the box of the job being printed (one at a time)

INT_PTR CALLBACK AbortBoxProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      SetPropA(dialog, kAbortProp, reinterpret_cast<HANDLE>(lp));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDCANCEL) {
        if (auto* box = static_cast<AbortBox*>(GetPropA(dialog, kAbortProp))) box->cancelled = true;
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      RemovePropA(dialog, kAbortProp);
      return FALSE;
  }
  return FALSE;
}

// Lets the box (and the rest of the program) see its messages; false once
// the user cancelled.
bool PumpAbortBox(AbortBox& box) {
  MSG msg;
  while (!box.cancelled && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The program is ending: give the job up and leave the quit for the loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      box.cancelled = true;
      break;
    }
    if (!box.window || !IsDialogMessageA(box.window, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return !box.cancelled;
}

// The spooler asks this while it renders a page.
BOOL CALLBACK PrintAbortProc(HDC, int) {
  return g_abortBox ? PumpAbortBox(*g_abortBox) : TRUE;
}

UINT FailureMessage(PrintFailure failure) {
  switch (failure) {
    case PrintFailure::NoPrinter:
      return IDS_PRINT_NO_PRINTER;
    case PrintFailure::StartDocument:
      return IDS_PRINT_START_FAILED;
    case PrintFailure::PageTooSmall:
      return IDS_PRINT_PAGE_TOO_SMALL;
    case PrintFailure::Page:
      return IDS_PRINT_PAGE_FAILED;
    default:
      return 0;
  }
}

void ReportFailure(PrintFailure failure) {
  if (UINT id = FailureMessage(failure)) fw::MessageBoxId(id, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

PrintDialogHandler SetPrintDialogHandler(PrintDialogHandler handler) {
  return std::exchange(PrintDialogSlot(), std::move(handler));
}

PageOutputFactory SetPageOutputFactory(PageOutputFactory factory) {
  return std::exchange(PageOutputSlot(), std::move(factory));
}

BOOL RunPrintDialog(PRINTDLGA& pd) {
  if (PrintDialogSlot()) return PrintDialogSlot()(pd);
  // A program whose dialogs are scripted never waits on a real one.
  if (fw::ScriptedUiActive()) return FALSE;
  return PrintDlgA(&pd);
}

void ReleasePrinterChoice() {
  PrinterChoice& choice = Choice();
  if (choice.devMode) GlobalFree(choice.devMode);
  if (choice.devNames) GlobalFree(choice.devNames);
  choice = PrinterChoice();
}

bool PrintSetup(HWND owner) {
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  pd.hDevMode = Choice().devMode;
  pd.hDevNames = Choice().devNames;
  pd.Flags = PD_PRINTSETUP;
  BOOL chosen = RunPrintDialog(pd);
  if (chosen) KeepChoice(pd);
  return chosen != FALSE;
}

bool PrintScript(HWND owner, HWND ledit, PrintOptions* options, const std::string& fileName) {
  if (!ledit || !options) return false;
  const LeditRange selection = Selection(ledit);
  const bool hasSelection = !IsEmpty(selection);

  PrintDialogState state;
  state.options = options;
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  pd.hDevMode = Choice().devMode;
  pd.hDevNames = Choice().devNames;
  pd.hInstance = fw::ResourceInstance();
  pd.lpPrintTemplateName = MAKEINTRESOURCEA(IDD_PRINT);
  pd.lpfnPrintHook = PrintHookProc;
  pd.lCustData = reinterpret_cast<LPARAM>(&state);
  pd.nCopies = 1;
  pd.Flags = PD_RETURNDC | PD_ENABLEPRINTTEMPLATE | PD_ENABLEPRINTHOOK | PD_NOPAGENUMS |
             PD_USEDEVMODECOPIESANDCOLLATE | (hasSelection ? PD_SELECTION : PD_NOSELECTION);
  BOOL chosen;
  {
    fw::F1HelpHook f1;
    chosen = RunPrintDialog(pd);
  }
  KeepChoice(pd);
  if (!chosen) {
    // The system dialog does not open without a printer; say so rather than
    // doing nothing. (A dialog answered by a handler speaks for itself.)
    const DWORD error = PrintDialogSlot() ? 0 : CommDlgExtendedError();
    if (error == PDERR_NODEFAULTPRN || error == PDERR_NODEVICES ||
        (!PrintDialogSlot() && !PrinterInstalled()))
      ReportFailure(PrintFailure::NoPrinter);
    if (pd.hDC) DeleteDC(pd.hDC);
    return false;
  }
  if (!pd.hDC) {
    ReportFailure(PrintFailure::StartDocument);
    return false;
  }

  HCURSOR oldCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  FlushEditBuffer(ledit);
  PrintJob job;
  job.ledit = ledit;
  if ((pd.Flags & PD_SELECTION) && hasSelection) {
    job.firstLine = std::min(selection.startLine, selection.endLine);
    job.endLine = std::max(selection.startLine, selection.endLine) + 1;
  } else {
    job.firstLine = 0;
    job.endLine = static_cast<uint32_t>(SendMessageA(ledit, EM_GETLINECOUNT, 0, 0));
  }
  job.fileName = fileName;
  job.options = *options;
  if (FormatUsesDate(options->headerFormat) || FormatUsesDate(options->footerFormat))
    job.dateTime = PrintDateTimeNow();

  RECT area{0, 0, GetDeviceCaps(pd.hDC, HORZRES), GetDeviceCaps(pd.hDC, VERTRES)};
  std::unique_ptr<PageOutput> out =
      PageOutputSlot() ? PageOutputSlot()(pd.hDC) : std::make_unique<DcPageOutput>(pd.hDC, true);

  // The Cancel box; the owner takes no input until the job is done.
  AbortBox box;
  box.window = CreateDialogParamA(fw::ResourceInstance(), MAKEINTRESOURCEA(IDD_PRINT_ABORT), owner,
                                  AbortBoxProc, reinterpret_cast<LPARAM>(&box));
  if (box.window) {
    SetDlgItemTextA(box.window, IDC_PRINT_ABORT_TEXT, fileName.c_str());
    ShowWindow(box.window, SW_SHOW);
    UpdateWindow(box.window);
  }
  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  AbortBox* previousBox = std::exchange(g_abortBox, &box);
  SetAbortProc(pd.hDC, PrintAbortProc);

  PrintFailure failure = PrintFailure::StartDocument;
  const int pages =
      out ? RenderScript(pd.hDC, area, *out, job, &failure, [&box] { return PumpAbortBox(box); })
          : -1;
  out.reset();
  DeleteDC(pd.hDC);
  g_abortBox = previousBox;
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  if (box.window) DestroyWindow(box.window);
  SetCursor(oldCursor);
  if (pages < 0) ReportFailure(failure);
  return pages >= 0;
}

}  // namespace qx
