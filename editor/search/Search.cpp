// Find and replace of the "ledit" control. The control hands LEM_FIND,
// LEM_CANFINDNEXT and LEM_REPLACE (and its WM_CREATE and WM_NCDESTROY, for
// the per-control state) to SearchHandler. The pattern work is done by
// core/search; this file holds the dialogs, the find context of each control,
// and the find and replace runs with their message pumping.
#include "editor/search/Search.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

// windows.h maps ReplaceText to the common dialog's ReplaceTextA, which would
// rename the line store's method of that name here.
#undef ReplaceText
#include "core/ledit/LeditModel.h"
#include "core/search/FindText.h"
#include "core/search/Pattern.h"
#include "editor/ledit/Ledit.h"
#include "editor/ledit/LeditInternal.h"
#include "fw/App.h"
#include "fw/Dialog.h"
#include "fw/DialogHelp.h"
#include "fw/Seams.h"
#include "fw/Strings.h"
#include "resources/search_ids.h"

namespace qx {
namespace {

constexpr int kMaxFindText = 127;

// One per control: its current pattern and the texts of the last accepted dialog.
struct FindContext {
  HWND owner = nullptr;
  std::unique_ptr<CompiledPattern> pattern;
  std::string findText;
  std::string replaceText;
  // Where the last find selected an empty match ("^", "$", "\<"): a find
  // again from there starts one column further, or it would find it again.
  bool emptyMatch = false;
  LeditPos emptyAt;
};

std::map<HWND, std::unique_ptr<FindContext>> g_contexts;
unsigned g_options = 0;
uint64_t g_workLimit = kDefaultWorkLimit;
std::function<void()> g_beepHook;
std::vector<std::string> g_findHistory;
std::vector<std::string> g_replaceHistory;

// ---------------------------------------------------------------- options

void LoadOptions() {
  fw::CWinApp* app = fw::AfxGetApp();
  if (!app) return;  // no settings: the options keep their values
  g_options = (g_options & kFindInSelection) | ReadFindOptions([app](const char* key) {
                return int(app->GetProfileInt(kFindOptionsSection, key, 0));
              });
}

void StoreOptions(unsigned options) {
  const unsigned before = g_options;
  g_options = options;
  fw::CWinApp* app = fw::AfxGetApp();
  if (!app) return;
  for (const auto& key : ChangedFindOptionKeys(before, options))
    app->WriteProfileInt(kFindOptionsSection, key.first, key.second);
}

FindContext& ContextOf(HWND control) {
  auto& slot = g_contexts[control];
  if (!slot) {
    slot = std::make_unique<FindContext>();
    HWND parent = GetParent(control);
    slot->owner = parent ? parent : control;
  }
  return *slot;
}

std::string StringOr(UINT id, const char* builtIn) {
  std::string s = fw::LoadStr(id);
  return s.empty() ? builtIn : s;
}

std::string CompileMessage(PatternError e) {
  switch (e) {
    case kPatternMissingBracket:
      return StringOr(IDS_SEARCH_MISSING_BRACKET, "Missing ']' in pattern");
    case kPatternTooComplex:
      return StringOr(IDS_SEARCH_TOO_COMPLEX, "Pattern too complex");
    case kPatternMissingParen:
      return StringOr(IDS_SEARCH_MISSING_PAREN, "Missing '\\)' in pattern");
    default:
      return std::string();
  }
}

// The matcher's guard against runaway input was reached on a line: the run
// stops there and says so (a line it could not decide is not a line without
// a match).
void ReportGaveUp(HWND control, uint32_t line) {
  char text[160];
  wsprintfA(text, "The search stopped at line %d: the pattern needs too much work there.",
            int(line));
  fw::ShowMessageBox(control, text, "", MB_OK | MB_ICONEXCLAMATION);
}

void PostErrSpace(HWND control) {
  if (HWND parent = GetParent(control))
    PostMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), EN_ERRSPACE),
                 reinterpret_cast<LPARAM>(control));
}

void NotifyParent(HWND control, WORD code) {
  if (HWND parent = GetParent(control))
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 reinterpret_cast<LPARAM>(control));
}

// The history put into a combo box, and rebuilt from it: the new text
// first, then every other entry except copies of it.
void FillCombo(HWND combo, const std::vector<std::string>& history) {
  for (const std::string& s : history) SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(s.c_str()));
}

std::vector<std::string> RebuildHistory(HWND combo, const std::string& text) {
  std::vector<std::string> out{text};
  const int count = int(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const int n = int(SendMessageA(combo, CB_GETLBTEXTLEN, WPARAM(i), 0));
    if (n < 0) continue;
    std::string entry(size_t(n) + 1, '\0');
    SendMessageA(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(&entry[0]));
    entry.resize(size_t(n));
    if (entry != text) out.push_back(entry);
  }
  return out;
}

// ---------------------------------------------------------------- dialogs

// Find (5008) and Replace (5009).
class SearchDialog : public fw::CDialog {
 public:
  SearchDialog(bool replace, HWND control, LeditModel& model, FindContext& ctx)
      : fw::CDialog(replace ? IDD_REPLACE : IDD_FIND, ctx.owner),
        replace_(replace),
        control_(control),
        model_(model),
        ctx_(ctx) {}

  // The button that accepted the dialog (IDOK or IDC_REPLACE_ALL).
  UINT accepted = 0;

 protected:
  bool OnInitDialog() override {
    fw::CentreOverOwner(m_hWnd, ctx_.owner);
    HWND find = Item(IDC_FIND_TEXT);
    SendMessageA(find, CB_LIMITTEXT, kMaxFindText, 0);
    LeditPos s, e;
    model_.GetSelection(&s, &e);
    if (s.line == e.line && s.column < e.column) {
      std::string sel(model_.LineView(s.line).substr(s.column, e.column - s.column));
      if (sel.size() > size_t(kMaxFindText)) sel.resize(kMaxFindText);
      SendMessageA(find, CB_ADDSTRING, 0, LPARAM(sel.c_str()));
    }
    FillCombo(find, g_findHistory);
    SendMessageA(find, CB_SETCURSEL, 0, 0);
    CheckDlgButton(m_hWnd, IDC_FIND_PATTERN, (g_options & kFindPattern) ? BST_CHECKED : 0);
    CheckDlgButton(m_hWnd, IDC_FIND_WORD, (g_options & kFindWholeWord) ? BST_CHECKED : 0);
    CheckDlgButton(m_hWnd, IDC_FIND_CASE, (g_options & kFindMatchCase) ? BST_CHECKED : 0);
    CheckDlgButton(m_hWnd, IDC_FIND_WRAP, (g_options & kFindWrap) ? BST_CHECKED : 0);
    if (replace_) {
      HWND with = Item(IDC_REPLACE_TEXT);
      SendMessageA(with, CB_LIMITTEXT, kMaxFindText, 0);
      FillCombo(with, g_replaceHistory);
      SendMessageA(with, CB_SETCURSEL, 0, 0);
      CheckDlgButton(m_hWnd, IDC_REPLACE_IN_SELECTION, BST_UNCHECKED);
      EnableWindow(Item(IDC_REPLACE_IN_SELECTION), model_.HasSelection());
    }
    UpdateButtons(FindText());
    return true;
  }

  bool OnCommand(UINT id, UINT code, HWND control) override {
    if (id == IDC_FIND_TEXT && code == CBN_EDITCHANGE) {
      UpdateButtons(FindText());
      return true;
    }
    if (id == IDC_FIND_TEXT && code == CBN_SELCHANGE) {
      // The edit field takes the chosen entry only after this notification.
      HWND combo = Item(IDC_FIND_TEXT);
      const int sel = int(SendMessageA(combo, CB_GETCURSEL, 0, 0));
      const int n = sel >= 0 ? int(SendMessageA(combo, CB_GETLBTEXTLEN, WPARAM(sel), 0)) : 0;
      UpdateButtons(n > 0 ? "x" : "");
      return true;
    }
    if (id == IDC_SEARCH_HELP && code == BN_CLICKED) {
      fw::ShowHelpTopic(m_hWnd, Caption() + " Dialog Box (Editor)");
      return true;
    }
    if ((id == IDOK || (replace_ && id == IDC_REPLACE_ALL)) && code == BN_CLICKED) {
      Accept(id);
      return true;
    }
    return fw::CDialog::OnCommand(id, code, control);
  }

 private:
  std::string Caption() const {
    char caption[128] = "";
    GetWindowTextA(m_hWnd, caption, sizeof caption);
    return caption;
  }
  std::string FindText() const { return ItemText(IDC_FIND_TEXT); }
  void UpdateButtons(const std::string& text) {
    EnableWindow(Item(IDOK), !text.empty());
    if (replace_) EnableWindow(Item(IDC_REPLACE_ALL), !text.empty());
  }

  void Accept(UINT id) {
    std::string text = FindText();
    if (text.empty()) return;
    if (text.size() > size_t(kMaxFindText)) text.resize(kMaxFindText);
    g_findHistory = RebuildHistory(Item(IDC_FIND_TEXT), text);
    ctx_.findText = text;
    if (replace_) {
      std::string with = ItemText(IDC_REPLACE_TEXT);
      if (with.size() > size_t(kMaxFindText)) with.resize(kMaxFindText);
      g_replaceHistory = RebuildHistory(Item(IDC_REPLACE_TEXT), with);
      ctx_.replaceText = with;
    }
    unsigned options = 0;
    if (IsDlgButtonChecked(m_hWnd, IDC_FIND_PATTERN)) options |= kFindPattern;
    if (IsDlgButtonChecked(m_hWnd, IDC_FIND_WORD)) options |= kFindWholeWord;
    if (IsDlgButtonChecked(m_hWnd, IDC_FIND_CASE)) options |= kFindMatchCase;
    if (IsDlgButtonChecked(m_hWnd, IDC_FIND_WRAP)) options |= kFindWrap;
    if (replace_ && IsDlgButtonChecked(m_hWnd, IDC_REPLACE_IN_SELECTION))
      options |= kFindInSelection;
    StoreOptions(options);
    // The old pattern goes first: after a failed compile there is none.
    ctx_.pattern.reset();
    CompileResult r =
        CompilePattern(BuildPatternText(text, options), (options & kFindMatchCase) == 0);
    if (!r.pattern) {
      if (r.error == kPatternNoMemory) {
        PostErrSpace(control_);
        EndDialog(IDCANCEL);
        return;
      }
      fw::ShowMessageBox(m_hWnd, CompileMessage(r.error).c_str(), Caption().c_str(),
                         MB_OK | MB_ICONEXCLAMATION);
      return;  // the dialog stays open
    }
    ctx_.pattern = std::move(r.pattern);
    ctx_.emptyMatch = false;
    accepted = id;
    EndDialog(id);
  }

  bool replace_;
  HWND control_;
  LeditModel& model_;
  FindContext& ctx_;
};

// Runs a find or replace dialog with F1 turned into its Help button.
INT_PTR RunSearchDialog(SearchDialog& dialog) {
  fw::F1HelpHook f1;
  return dialog.DoModal();
}

// ---------------------------------------------------------------- helpers of the runs

// Escape pressed during a run; pending keyboard input is then dropped.
// Under Wine one GetAsyncKeyState call costs several times the search of a
// line, so asking it for every line made a run over a long script spend most
// of its time there. The key is asked at most once per interval of the tick
// count, which is cheap to read on every line.
class EscapeCheck {
 public:
  static constexpr DWORD kIntervalMs = 20;

  EscapeCheck() : last_(GetTickCount()) {
    GetAsyncKeyState(VK_ESCAPE);  // forget an earlier press
  }

  bool Pressed() {
    const DWORD now = GetTickCount();
    if (now - last_ < kIntervalMs) return false;
    last_ = now;
    if (!(GetAsyncKeyState(VK_ESCAPE) & 1)) return false;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    return true;
  }

 private:
  DWORD last_;
};

void ShowMatch(HWND control, uint32_t line, int start, int end) {
  SendMessageA(control, LEM_SHOWLINE, 1, LPARAM(line));
  LeditRange r{line, uint16_t(start), line, uint16_t(end)};
  SendMessageA(control, LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&r));
}

std::string LineText(LineStore& store, uint32_t line) {
  uint32_t length = 0;
  const char* text = store.LineText(line, &length);
  return text ? std::string(text, length) : std::string();
}

ScanScope FindScope(const LeditModel& model, bool fromAnchor) {
  ScanScope scope;
  const LeditPos at = fromAnchor ? model.Anchor() : model.Caret();
  scope.startLine = at.line;
  scope.startColumn = at.column;
  scope.kind = (g_options & kFindWrap) ? ScanScope::kWrap : ScanScope::kFromCaret;
  return scope;
}

// ---------------------------------------------------------------- find

LRESULT RunFind(HWND control, LeditModel& model, FindContext& ctx) {
  if (!ctx.pattern) return 0;
  model.FlushEditBuffer();
  LineStore& store = model.Store();
  EscapeCheck escape;
  bool found = false, gaveUp = false;
  uint32_t foundLine = 0;
  int foundStart = 0, foundEnd = 0;
  ScanScope scope = FindScope(model, false);
  // After an empty match the caret is still at its start: move on from it.
  LeditPos s, e;
  model.GetSelection(&s, &e);
  if (ctx.emptyMatch && s == e && s == ctx.emptyAt) ++scope.startColumn;
  ctx.emptyMatch = false;
  ScanLines(
      store.Count(), scope, [&](uint32_t line) { return int(store.LineLength(line)); },
      [&](const ScanStep& step) {
        if (escape.Pressed()) return false;
        uint32_t length = 0;
        const char* text = store.LineText(step.line, &length);
        if (!text) return true;
        int at = Search(*ctx.pattern, text, int(length), step.first, step.last - step.first, -1,
                        nullptr, g_workLimit);
        if (at == kMatchGaveUp) {
          gaveUp = true;
          foundLine = step.line;
          return false;
        }
        if (at < 0) return true;
        found = true;
        foundLine = step.line;
        foundStart = ctx.pattern->groupStart[0];
        foundEnd = ctx.pattern->groupEnd[0];
        return false;
      });
  if (gaveUp) {
    ReportGaveUp(control, foundLine);
    return 1;  // said so already; not "not found"
  }
  if (!found) return 0;
  ShowMatch(control, foundLine, foundStart, foundEnd);
  if (foundStart == foundEnd) {
    ctx.emptyMatch = true;
    ctx.emptyAt = LeditPos{foundLine, uint32_t(foundStart)};
  }
  return 1;
}

LRESULT OnFind(HWND control, WPARAM again) {
  LeditModel* model = GetLeditModel(control);
  if (!model) return 0;
  FindContext& ctx = ContextOf(control);
  if (!again) {
    SearchDialog dialog(false, control, *model, ctx);
    if (RunSearchDialog(dialog) != IDOK || !dialog.accepted) return 1;  // cancelled
  }
  return RunFind(control, *model, ctx);
}

// ---------------------------------------------------------------- replace

// The modeless "Replace Verify" dialog and the answer its buttons give.
struct VerifyState {
  HWND dialog = nullptr;
  int pressed = 0;  // the id of the last button pressed, 0 while waiting
};

INT_PTR CALLBACK VerifyProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* state = reinterpret_cast<VerifyState*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      return TRUE;
    case WM_COMMAND:
      if (state && HIWORD(wp) == BN_CLICKED) {
        const int id = LOWORD(wp);
        if (id == IDC_VERIFY_CHANGE || id == IDC_VERIFY_SKIP || id == IDC_VERIFY_CHANGE_ALL ||
            id == IDCANCEL)
          state->pressed = id;
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      if (state) state->pressed = IDCANCEL;
      return TRUE;
    default:
      return FALSE;
  }
}

// Centred horizontally on the owner, just below its bottom edge, or at the
// bottom of the screen when it would not fit there.
void PlaceVerifyDialog(HWND dialog, HWND owner) {
  RECT self, over;
  if (!GetWindowRect(dialog, &self) || !GetWindowRect(owner, &over)) return;
  RECT screen;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &screen, 0);
  const int width = self.right - self.left, height = self.bottom - self.top;
  int x = (over.left + over.right) / 2 - width / 2;
  int y = over.bottom;
  if (y + height > screen.bottom) y = screen.bottom - height;
  if (x + width > screen.right) x = screen.right - width;
  if (x < screen.left) x = screen.left;
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool IsInputMessage(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

// Handles the pending messages; false when the run has to end (Done, the
// dialog gone, or the application quitting). Keyboard and mouse input for
// any window but the verify dialog is dropped: typing, clicking or a toolbar
// command in the middle of a run would edit the text inside the run's undo
// step and move the caret the run is working from. Escape is read from the
// key state, so it still ends the run.
bool PumpMessages(VerifyState& verify) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      return false;
    }
    if (IsInputMessage(msg.message) &&
        !(verify.dialog && (msg.hwnd == verify.dialog || IsChild(verify.dialog, msg.hwnd))))
      continue;
    if (verify.dialog && IsDialogMessageA(verify.dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (verify.dialog && !IsWindow(verify.dialog)) return false;
  return verify.pressed != IDCANCEL;
}

std::function<void(HWND)> g_verifyWaitHook;

// Waits for a button of the verify dialog; IDCANCEL for Done.
int WaitForButton(VerifyState& verify) {
  verify.pressed = 0;
  if (g_verifyWaitHook) g_verifyWaitHook(verify.dialog);
  while (verify.pressed == 0) {
    if (!PumpMessages(verify)) return IDCANCEL;
    if (verify.pressed) break;
    WaitMessage();
  }
  return verify.pressed;
}

LRESULT RunReplace(HWND control, LeditModel& model, FindContext& ctx, bool confirm) {
  if (!ctx.pattern) return 0;
  if (!model.CheckEdit()) {
    // A read-only control has beeped its refusal; that is the whole answer.
    return model.EditEnabled() ? 0 : 1;
  }
  model.FlushEditBuffer();
  LineStore& store = model.Store();
  ScanScope scope = FindScope(model, true);
  if (g_options & kFindInSelection) {
    // The selected region, whichever way it was made.
    LeditPos s, e;
    model.GetSelection(&s, &e);
    scope.kind = ScanScope::kRegion;
    scope.startLine = s.line;
    scope.startColumn = s.column;
    scope.endLine = e.line;
    scope.endColumn = e.column;
  }
  HWND parent = GetParent(control);
  VerifyState verify;
  if (confirm) {
    verify.dialog = CreateDialogParamA(fw::ResourceInstance(), MAKEINTRESOURCEA(IDD_REPLACE_VERIFY),
                                       ctx.owner, VerifyProc, reinterpret_cast<LPARAM>(&verify));
    if (!verify.dialog) {
      // Without the dialog no match could be confirmed: change nothing.
      if (g_beepHook)
        g_beepHook();
      else
        MessageBeep(MB_OK);
      return 1;
    }
    PlaceVerifyDialog(verify.dialog, ctx.owner);
    ShowWindow(verify.dialog, SW_SHOWNA);
    if (parent) EnableWindow(parent, FALSE);
  }
  HCURSOR oldCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  // Without confirmation nothing is shown until the end, when the whole
  // control is repainted: scrolling and repainting after every changed line
  // made a run over a long script take minutes.
  if (!confirm) SendMessageA(control, WM_SETREDRAW, FALSE, 0);
  store.BeginGroup();  // the whole run is undone as one step
  EscapeCheck escape;

  ReplaceSettings settings;
  settings.replacement = ctx.replaceText;
  settings.usePattern = (g_options & kFindPattern) != 0;
  settings.maxLength = int(std::max<uint32_t>(model.MaxLine(), 1));
  settings.confirming = confirm;
  settings.workLimit = g_workLimit;
  uint32_t currentLine = 0;
  ReplaceHooks hooks;
  hooks.confirm = [&](int start, int end) {
    ShowMatch(control, currentLine, start, end);
    UpdateWindow(control);
    switch (WaitForButton(verify)) {
      case IDC_VERIFY_CHANGE:
        return ReplaceAnswer::kChange;
      case IDC_VERIFY_SKIP:
        return ReplaceAnswer::kSkip;
      case IDC_VERIFY_CHANGE_ALL:
        EnableWindow(GetDlgItem(verify.dialog, IDC_VERIFY_CHANGE), FALSE);
        EnableWindow(GetDlgItem(verify.dialog, IDC_VERIFY_SKIP), FALSE);
        EnableWindow(GetDlgItem(verify.dialog, IDC_VERIFY_CHANGE_ALL), FALSE);
        return ReplaceAnswer::kChangeAll;
      default:
        return ReplaceAnswer::kDone;
    }
  };
  hooks.truncate = [&] {
    std::string format = fw::LoadStr(IDS_SEARCH_TRUNCATE);
    if (format.empty()) format = "Changing line %d will truncate it, perform the change?";
    char text[256];
    wsprintfA(text, format.c_str(), int(currentLine));
    switch (
        fw::ShowMessageBox(control, text, "", MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL)) {
      case IDYES:
        return TruncateAnswer::kYes;
      case IDNO:
        return TruncateAnswer::kNo;
      default:
        return TruncateAnswer::kCancel;
    }
  };
  hooks.commit = [&](const std::string& text, int caretColumn) {
    if (!store.ReplaceText(currentLine, text.data(), uint32_t(text.size()))) return false;
    model.SetModified(true);
    model.PlaceAfterChange(currentLine, uint32_t(caretColumn));
    NotifyParent(control, LEN_LINECOMMIT);
    if (settings.confirming) {
      InvalidateRect(control, nullptr, FALSE);
      UpdateWindow(control);
    }
    return true;
  };

  bool found = false, gaveUp = false;
  ScanLines(
      store.Count(), scope, [&](uint32_t line) { return int(store.LineLength(line)); },
      [&](const ScanStep& step) {
        if (!PumpMessages(verify) || escape.Pressed()) return false;
        if (!IsWindow(control)) return false;
        currentLine = step.line;
        std::string text = LineText(store, step.line);
        LineReplaceResult r = ReplaceInLine(*ctx.pattern, &text, step, settings, hooks);
        found = found || r.found;
        gaveUp = r.gaveUp;
        return !r.stop;
      });

  if (verify.dialog && IsWindow(verify.dialog)) DestroyWindow(verify.dialog);
  if (confirm && parent && IsWindow(parent)) EnableWindow(parent, TRUE);
  SetCursor(oldCursor);
  if (!IsWindow(control)) return found ? 1 : 0;  // destroyed while the run pumped messages
  store.EndGroup();
  if (!confirm) {
    SendMessageA(control, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  }
  if (gaveUp) {
    ReportGaveUp(control, currentLine);
    found = true;  // said so already; not "not found"
  }
  if (found) {
    const LeditPos caret = model.Caret();
    model.PlaceAfterChange(caret.line, caret.column);
    NotifyParent(control, LEN_CARETLINE);
    if (model.Modified()) NotifyParent(control, EN_CHANGE);
  }
  return found ? 1 : 0;
}

LRESULT OnReplace(HWND control) {
  LeditModel* model = GetLeditModel(control);
  if (!model) return 0;
  FindContext& ctx = ContextOf(control);
  model->EndTypingGroup();
  SearchDialog dialog(true, control, *model, ctx);
  INT_PTR r = RunSearchDialog(dialog);
  if ((r != IDOK && r != IDC_REPLACE_ALL) || !dialog.accepted) return 1;  // cancelled
  return RunReplace(control, *model, ctx, dialog.accepted == IDOK);
}

LRESULT SearchHandler(HWND control, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_CREATE:
      LoadOptions();
      ContextOf(control);
      return 0;
    case WM_NCDESTROY:
      g_contexts.erase(control);
      return 0;
    case LEM_CANFINDNEXT: {
      auto it = g_contexts.find(control);
      return it != g_contexts.end() && it->second->pattern ? 1 : 0;
    }
    case LEM_FIND:
      return OnFind(control, wParam);
    case LEM_REPLACE:
      return OnReplace(control);
    default:
      return 0;
  }
}

}  // namespace

void InstallLeditSearch() {
  SetLeditFindHandler(SearchHandler);
}

void UninstallLeditSearch() {
  SetLeditFindHandler(nullptr);
  g_contexts.clear();
}

unsigned GetFindOptions() {
  return g_options;
}

void SetFindOptions(unsigned options) {
  g_options = options;
}

const std::vector<std::string>& FindHistory() {
  return g_findHistory;
}

const std::vector<std::string>& ReplaceHistory() {
  return g_replaceHistory;
}

void SetSearchWorkLimit(uint64_t limit) {
  g_workLimit = limit ? limit : kDefaultWorkLimit;
}

void SetSearchBeepHook(std::function<void()> hook) {
  g_beepHook = std::move(hook);
}

void SetReplaceVerifyWaitHook(std::function<void(HWND dialog)> hook) {
  g_verifyWaitHook = std::move(hook);
}

void ClearSearchHistories() {
  g_findHistory.clear();
  g_replaceHistory.clear();
}

}  // namespace qx
