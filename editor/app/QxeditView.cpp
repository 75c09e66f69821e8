/*
 * Implements the script editing view over the line-edit control, plus LeditTextView, through which
 * the document loads and reads the text. A load runs ClearText, then AppendText for each chunk
 * through the line-break splitter, then EndText and FinishLoad. m_loading stops changes reported
 * during loading from counting as edits in the layout. The view keeps the traced-line, error-line
 * and breakpoint marks consistent: each clear falls back to the breakpoint mark where the line's
 * data flag is set. Options (tab size, font, print layout) are read from settings in the
 * constructor, applied on WM_CREATE and saved on WM_DESTROY, and edit, find, print and help
 * commands are registered with update handlers tied to the run state.
 */
#include "editor/app/QxeditView.h"

#include <cstdio>

#include "core/helpword/HelpKeyword.h"
#include "core/ledit/LineStore.h"
#include "editor/app/EditorSettings.h"
#include "editor/app/QxeditApp.h"
#include "editor/app/QxeditDoc.h"
#include "editor/app/QxeditFrame.h"
#include "editor/ledit/Ledit.h"
#include "editor/print/ScriptPrinting.h"
#include "fw/DialogHelp.h"
#include "fw/Frame.h"
#include "fw/Seams.h"
#include "fw/Ids.h"
#include "fw/Strings.h"
#include "resources/editor_ids.h"

namespace s = qx::settings;

// ---- the document's access to the text ----

void LeditTextView::ClearText() {
  // The control is cleared only if it exists, but truncation, the splitter and the layout are
  // reset either way, so the next load starts from nothing.
  if (m_view->m_hWnd) m_view->SendMessage(LEM_FILE, LEDIT_FILE_CLEAR, 0);
  qx::ClearTruncation();
  m_splitter.Reset();
  m_layout.Reset();
}

bool LeditTextView::AppendText(const char* data, size_t size) {
  if (!m_view->m_hWnd) return false;
  std::string text;
  // The splitter turns the chunk into the text to insert. An empty result inserts nothing and
  // counts as success.
  m_splitter.Feed(data, size, &text);
  // TextChanged ignores changes reported while m_loading is set, so the layout records only edits
  // made after loading.
  m_loading = true;
  bool ok = text.empty() || qx::InsertText(m_view->m_hWnd, text.data(), text.size());
  m_loading = false;
  return ok;
}

void LeditTextView::EndText() {
  m_splitter.Finish();
  // The breaks the splitter collected are handed to the layout, from which LineEnd later gives
  // each line's break bytes.
  m_layout.Loaded(m_splitter.Breaks());
}

void LeditTextView::TextChanged() {
  if (!m_loading) m_layout.Edited();
}

const char* LeditTextView::LineEnd(size_t line) const {
  // The writer has asked for LineCount() (which flushes the edit buffer)
  // first, so the store's own count is current.
  qx::LineStore* store = qx::GetLeditStore(m_view->m_hWnd);
  // BreakAfter is given the store's current line count, or 0 when the control has no store.
  return qx::LineBreakBytes(m_layout.BreakAfter(line, store ? store->Count() : 0));
}

size_t LeditTextView::LineCount() const {
  if (!m_view->m_hWnd) return 0;
  // Pending typing is flushed so EM_GETLINECOUNT includes it.
  qx::FlushEditBuffer(m_view->m_hWnd);
  return static_cast<size_t>(m_view->SendMessage(EM_GETLINECOUNT));
}

std::string LeditTextView::LineText(size_t line) const {
  qx::LineStore* store = qx::GetLeditStore(m_view->m_hWnd);
  if (!store) return std::string();
  char buffer[1024];
  uint32_t n = qx::GetLineText(store, static_cast<uint32_t>(line), buffer, sizeof buffer);
  // Lines are read into 1024 bytes; a result of 1024 or more is cut to 1023 bytes.
  return std::string(buffer, n < sizeof buffer ? n : sizeof buffer - 1);
}

void LeditTextView::FinishLoad() {
  if (!m_view->m_hWnd) return;
  qx::ResetCaretAfterLoad(m_view->m_hWnd);
  qx::ReportTruncation(m_view->m_hWnd);
}

// ---- the view ----

CQxeditView::CQxeditView() {
  // Options are loaded before the window exists; WM_CREATE applies them to the control.
  LoadOptions();
  m_commands.On(
      ID_EDIT_CUT, [this] { SendMessage(WM_CUT); },
      [this](fw::CCmdUI& ui) { ui.Enable(HasSelection()); });
  m_commands.On(
      ID_EDIT_COPY, [this] { SendMessage(WM_COPY); },
      [this](fw::CCmdUI& ui) { ui.Enable(HasSelection()); });
  m_commands.On(
      ID_EDIT_CLEAR, [this] { SendMessage(WM_CLEAR); },
      [this](fw::CCmdUI& ui) { ui.Enable(HasSelection()); });
  m_commands.On(
      ID_EDIT_PASTE, [this] { SendMessage(WM_PASTE); },
      [](fw::CCmdUI& ui) {
        // Paste needs an idle script and text on the clipboard.
        ui.Enable(QxeditApp().runState == RunStateIdle && IsClipboardFormatAvailable(CF_TEXT));
      });
  m_commands.On(
      ID_EDIT_UNDO, [this] { SendMessage(EM_UNDO); },
      [this](fw::CCmdUI& ui) { ui.Enable(m_hWnd && SendMessage(EM_CANUNDO) != 0); });
  m_commands.On(ID_EDIT_SELECT_ALL, [this] {
    LeditRange all{0, 0, 0xFFFFFFFF, 0xFFFF};
    SendMessage(LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&all));
  });
  RegisterFindAndHelpCommands();
  m_commands.OnUpdate(ID_INDICATOR_MOD, [this](fw::CCmdUI& ui) {
    // The modified pane is enabled only while the document has unsaved changes.
    ui.Enable(GetDocument() && GetDocument()->IsModified());
  });
}

void CQxeditView::LoadOptions() {
  tabSize = ReadIntSetting(s::kMiscOptions, s::kTabSize);
  autoIndent = ReadFlagSetting(s::kMiscOptions, s::kAutoIndent);
  std::string fontText = ReadTextSetting(s::kMiscOptions, s::kFont);
  s::FontSpec stored;
  HFONT made = nullptr;
  // A font setting that does not parse, or cannot be created, falls back to the stock fixed font.
  // That font is marked as not owned, so it is never deleted.
  if (s::ParseFont(fontText, &stored)) {
    LOGFONTA lf = ToLogFont(stored);
    made = CreateFontIndirectA(&lf);
  }
  m_fontOwned = made != nullptr;
  font = made ? made : static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT));
  lineNumbering = ReadFlagSetting(s::kMiscOptions, s::kLineNumbering);
  headerFormat = ReadTextSetting(s::kMiscOptions, s::kHeaderFormat);
  footerFormat = ReadTextSetting(s::kMiscOptions, s::kFooterFormat);
  qx::LoadEditorColours(QxeditApp().ProfileName().c_str());
}

void CQxeditView::SaveOptions() {
  WriteIntSetting(s::kMiscOptions, s::kTabSize, tabSize);
  WriteFlagSetting(s::kMiscOptions, s::kAutoIndent, autoIndent);
  std::string fontText;
  LOGFONTA lf{};
  // If the font cannot be read back, an empty font text is written.
  if (font && GetObjectA(font, sizeof lf, &lf) == sizeof lf)
    fontText = s::FormatFont(ToFontSpec(lf));
  WriteTextSetting(s::kMiscOptions, s::kFont, fontText);
  WriteFlagSetting(s::kMiscOptions, s::kLineNumbering, lineNumbering);
  WriteTextSetting(s::kMiscOptions, s::kHeaderFormat, headerFormat);
  WriteTextSetting(s::kMiscOptions, s::kFooterFormat, footerFormat);
  qx::SaveEditorColours(QxeditApp().ProfileName().c_str());
}

void CQxeditView::SetViewFont(HFONT newFont, bool redraw) {
  HFONT old = font;
  bool oldOwned = m_fontOwned;
  font = newFont;
  // Any non-null font passed in becomes owned by the view, and is deleted when it is replaced or
  // on WM_DESTROY.
  m_fontOwned = newFont != nullptr;
  if (m_hWnd) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(newFont), redraw);
  // The old font is deleted only after the control has switched fonts, only if the view owned it,
  // and never when it is the new font itself.
  if (old && oldOwned && old != newFont) DeleteObject(old);
}

bool CQxeditView::PreCreateWindow(CREATESTRUCTA& cs) {
  cs.lpszClass = kClassName;
  // The framework's default view style is replaced; other requested bits stay.
  const DWORD frameworkDefault = WS_CHILD | WS_VISIBLE | WS_BORDER;
  // A request of WS_CHILD, WS_VISIBLE, WS_BORDER and WS_VSCROLL keeps WS_VSCROLL and gains kStyle.
  cs.style = (cs.style & ~frameworkDefault) | kStyle;
  return true;
}

bool CQxeditView::Create(fw::CFrameWnd* frame) {
  m_frame = frame;
  // m_frame is set before creation, so status text and help can reach the frame from the first
  // message.
  return CreateEx(0, kClassName, "", kStyle, 0, 0, 0, 0, frame->m_hWnd,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)));
}

bool CQxeditView::HasSelection() const {
  if (!m_hWnd) return false;
  LeditRange r{};
  SendMessage(LEM_GETSEL, 0, reinterpret_cast<LPARAM>(&r));
  // An empty selection has the same start and end in both line and column.
  return r.startLine != r.endLine || r.startColumn != r.endColumn;
}

void CQxeditView::SetMark(uint32_t line, BYTE mark) {
  if (m_hWnd) SendMessage(LEM_SETLINEMARK, line, mark);
}

void CQxeditView::SetStatusMessage(const std::string& text) {
  if (m_frame) m_frame->SetMessageText(text);
}

bool CQxeditView::HasBreakpoint(uint32_t line) const {
  if (!m_hWnd) return false;
  BYTE data = 0;
  SendMessage(LEM_GETLINEDATA, line, reinterpret_cast<LPARAM>(&data));
  // The line's data byte holds the breakpoint flag; any nonzero value means a breakpoint.
  return data != 0;
}

// A breakpoint on the traced line of a paused script whose module is known
// keeps the traced colour; the flag changes either way.
bool CQxeditView::MarkBreakpoint(uint32_t line) {
  BYTE flag = 1;
  SendMessage(LEM_SETLINEDATA, line, reinterpret_cast<LPARAM>(&flag));
  // documentModule is 0 until the paused script's module is known; in that case the breakpoint
  // mark replaces the traced one.
  bool keepTraced = tracedMarked && tracedLine == line && QxeditApp().documentModule != 0;
  if (!keepTraced) SetMark(line, LEDIT_MARK_BREAKPOINT);
  return true;
}

bool CQxeditView::UnmarkBreakpoint(uint32_t line) {
  BYTE flag = 0;
  SendMessage(LEM_SETLINEDATA, line, reinterpret_cast<LPARAM>(&flag));
  bool traced = tracedMarked && tracedLine == line && QxeditApp().documentModule != 0;
  // Removing a breakpoint shows the traced mark if this is the traced line, otherwise the plain
  // mark.
  SetMark(line, traced ? LEDIT_MARK_TRACED : LEDIT_MARK_NORMAL);
  return true;
}

void CQxeditView::ShowErrorLine(uint32_t line, const std::string& text) {
  // Any previous error mark is cleared first, so only one line carries it.
  ClearErrorLine();
  SendMessage(LEM_SHOWLINE, 1, line);
  LeditRange at{line, 0, line, 0};
  SendMessage(LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&at));
  SetMark(line, LEDIT_MARK_ERROR);
  SetStatusMessage(text);
  errorMarked = true;
  errorMarkLine = line;
}

void CQxeditView::ClearErrorLine() {
  if (errorMarked) {
    SetMark(errorMarkLine,
            HasBreakpoint(errorMarkLine) ? LEDIT_MARK_BREAKPOINT : LEDIT_MARK_NORMAL);
    errorMarked = false;
  }
  SetStatusMessage(std::string());
}

void CQxeditView::ShowTracedLine(uint32_t line) {
  // 0xFFFFFFFF means there is no new line: the existing traced mark, if any, is painted again.
  if (line == 0xFFFFFFFF) {
    if (tracedMarked) SetMark(tracedLine, LEDIT_MARK_TRACED);
    return;
  }
  // Clearing first gives the old traced line back its breakpoint or plain mark.
  ClearTracedLine();
  SendMessage(LEM_SHOWLINE, 0, line);
  LeditRange at{line, 0, line, 0};
  SendMessage(LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&at));
  SetMark(line, LEDIT_MARK_TRACED);
  tracedMarked = true;
  tracedLine = line;
}

void CQxeditView::ClearTracedLine() {
  if (!tracedMarked) return;
  // The line falls back to the breakpoint mark when its data flag is set.
  SetMark(tracedLine, HasBreakpoint(tracedLine) ? LEDIT_MARK_BREAKPOINT : LEDIT_MARK_NORMAL);
  tracedMarked = false;
}

bool CQxeditView::GetTextBlock(std::string* block) const {
  block->clear();
  if (!m_hWnd) return false;
  HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  // Every line, the last included, is followed by CR LF, so three lines give three pairs.
  qx::FlushEditBuffer(m_hWnd);
  size_t count = m_text.LineCount();
  for (size_t i = 0; i < count; ++i) {
    block->append(m_text.LineText(i));
    block->append("\r\n");
  }
  SetCursor(old);
  return true;
}

void CQxeditView::OnCaretLine() {
  LeditRange r{};
  SendMessage(LEM_GETSEL, 0, reinterpret_cast<LPARAM>(&r));
  // Only a caret that left the error line takes the mark away: the control
  // also reports the caret line when nothing moved (a posted report after the
  // text was loaded, or the move onto the error line itself).
  if (errorMarked && clearErrorOnMove &&
      (r.startLine != errorMarkLine || r.endLine != errorMarkLine))
    ClearErrorLine();
  if (r.endLine == m_shownEndLine && r.startLine == m_shownStartLine) return;
  m_shownStartLine = r.startLine;
  m_shownEndLine = r.endLine;
  auto* frame = dynamic_cast<CQxeditFrame*>(m_frame);
  if (!frame) return;
  char text[32];
  std::snprintf(text, sizeof text, "Line: %lu", static_cast<unsigned long>(r.endLine) + 1);
  // Pane 3 is the line indicator, the fourth entry in the frame's indicator list.
  frame->StatusBarPanes().SetPaneText(3, text);
}

bool CQxeditView::OnReflectedCommand(UINT code) {
  if (code == EN_CHANGE) {
    m_text.TextChanged();
    if (auto* doc = dynamic_cast<CQxeditDoc*>(GetDocument())) {
      // Any change marks the document modified and no longer untouched-new, which enables Find,
      // Replace and the print commands.
      doc->SetModifiedFlag(true);
      doc->untouchedNew = false;
    }
    return true;
  }
  if (code == LEN_CARETLINE) {
    OnCaretLine();
    return true;
  }
  // Other codes return false, leaving them to the caller.
  return false;
}

LRESULT CQxeditView::WindowProc(UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_CREATE: {
      // The control's own creation runs first; the font, tab size and auto-indent are applied only
      // once it succeeds.
      LRESULT r = Default();
      if (r == -1) return -1;
      SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      SendMessage(LEM_SETTABSIZE, static_cast<WPARAM>(tabSize));
      SendMessage(LEM_SETAUTOINDENT, autoIndent ? 1 : 0);
      // The three strings are read from IDS_STATE_IDLE and the two ids after it, each cut to 15
      // characters.
      for (int i = 0; i < 3; ++i)
        m_statusStrings[i] = fw::LoadStr(IDS_STATE_IDLE + i).substr(0, 15);
      return r;
    }
    case WM_DESTROY:
      SaveOptions();
      // Options are saved before the owned font is deleted, because SaveOptions reads the font's
      // details.
      if (font && m_fontOwned) DeleteObject(font);
      font = nullptr;
      m_fontOwned = false;
      return Default();
    default:
      return Default();
  }
}

// ---- find and help ----

namespace {
bool UntouchedNew(CQxeditView* view) {
  // A view without a CQxeditDoc counts as untouched, so commands that check this stay disabled.
  auto* doc = dynamic_cast<CQxeditDoc*>(view->GetDocument());
  return !doc || doc->untouchedNew;
}
}  // namespace

void CQxeditView::RegisterFindAndHelpCommands() {
  auto search = [this](UINT message, WPARAM wp) {
    // A zero result from the control means nothing was found, and the user is told.
    if (SendMessage(message, wp) == 0)
      fw::MessageBoxText("The search item was not found.", MB_OK | MB_ICONINFORMATION);
  };
  m_commands.On(
      ID_EDIT_FIND, [search] { search(LEM_FIND, 0); },
      [this](fw::CCmdUI& ui) { ui.Enable(!UntouchedNew(this)); });
  m_commands.On(
      ID_EDIT_FINDNEXT, [search] { search(LEM_FIND, 1); },
      [this](fw::CCmdUI& ui) { ui.Enable(m_hWnd && SendMessage(LEM_CANFINDNEXT) != 0); });
  m_commands.On(
      ID_EDIT_REPLACE, [search] { search(LEM_REPLACE, 0); },
      [this](fw::CCmdUI& ui) {
        ui.Enable(QxeditApp().runState == RunStateIdle && !UntouchedNew(this));
      });
  m_commands.On(
      ID_FILE_PRINT, [this] { OnPrint(); },
      [this](fw::CCmdUI& ui) {
        ui.Enable(QxeditApp().runState == RunStateIdle && !UntouchedNew(this));
      });
  m_commands.On(
      ID_FILE_PRINT_SETUP, [this] { qx::PrintSetup(m_frame ? m_frame->m_hWnd : nullptr); },
      [this](fw::CCmdUI& ui) {
        ui.Enable(QxeditApp().runState == RunStateIdle && !UntouchedNew(this));
      });
  m_commands.On(ID_HELP, [this] { OnHelpKey(); });
  m_commands.On(ID_HELP_INDEX, [] { ShowHelpPartialKey(fw::LoadStr(IDS_HELP_TITLE)); });
  m_commands.On(ID_HELP_SEARCH, [this] {
    fw::CallHelp(m_frame ? m_frame->m_hWnd : nullptr, QxeditApp().HelpFilePath().c_str(),
                 HELP_FINDER, reinterpret_cast<ULONG_PTR>(""));
  });
}

void CQxeditView::OnPrint() {
  qx::PrintOptions options;
  options.lineNumbering = lineNumbering;
  options.headerFormat = headerFormat;
  options.footerFormat = footerFormat;
  options.tabSize = tabSize;
  options.font = font;
  fw::CDocument* doc = GetDocument();
  // The document is printed under its path, or under its title when it has no path yet.
  std::string name = doc ? (doc->GetPathName().empty() ? doc->GetTitle() : doc->GetPathName())
                         : std::string();
  qx::PrintScript(m_frame ? m_frame->m_hWnd : nullptr, m_hWnd, &options, name);
  // The dialog's page layout is kept even when printing itself failed.
  lineNumbering = options.lineNumbering;
  headerFormat = options.headerFormat;
  footerFormat = options.footerFormat;
}

void CQxeditView::ShowHelpPartialKey(const std::string& keyword) {
  fw::CWnd* main = QxeditApp().MainWnd();
  fw::CallHelp(main ? main->m_hWnd : nullptr, QxeditApp().HelpFilePath().c_str(), HELP_PARTIALKEY,
               reinterpret_cast<ULONG_PTR>(keyword.c_str()));
}

std::string CQxeditView::KeywordAtCaret() const {
  if (!m_hWnd) return std::string();
  LeditRange r{};
  SendMessage(LEM_GETSEL, 0, reinterpret_cast<LPARAM>(&r));
  const bool oneLine = r.startLine == r.endLine;
  char buffer[1024] = {};
  *reinterpret_cast<WORD*>(buffer) = sizeof buffer;
  LRESULT n = SendMessage(LEM_GETLINE, r.endLine, reinterpret_cast<LPARAM>(buffer));
  // A failed result, or one that fills the buffer, gives an empty line.
  std::string line(buffer, n > 0 && n < static_cast<LRESULT>(sizeof buffer) ? n : 0);
  // On a one-line selection the keyword range is the selection's columns; across lines, only the
  // end column is used for both ends.
  return qx::HelpKeyword(line, oneLine, oneLine ? r.startColumn : r.endColumn, r.endColumn);
}

void CQxeditView::OnHelpKey() {
  HWND main = m_frame ? m_frame->m_hWnd : nullptr;
  HWND popup = main ? GetLastActivePopup(main) : nullptr;
  // GetLastActivePopup returns the frame itself when no popup is open, so this branch runs only
  // while a dialog is up.
  if (popup && popup != main) {
    // A dialog of the editor is up: its Help button answers, or its owner's.
    // (A dialog's answer to a sent command is not its handler's result, so
    // the window that has a Help button is the one that answers.)
    for (HWND w = popup; w && w != main; w = GetParent(w)) {
      HWND help = GetDlgItem(w, fw::kDialogHelpButton);
      if (help && IsWindowEnabled(help)) {
        ::SendMessageA(w, WM_COMMAND, MAKEWPARAM(fw::kDialogHelpButton, BN_CLICKED),
                       reinterpret_cast<LPARAM>(help));
        return;
      }
    }
    // When no window up to the frame has an enabled Help button, the help index opens instead.
    ShowHelpPartialKey(fw::LoadStr(IDS_HELP_TITLE));
    return;
  }
  std::string keyword = KeywordAtCaret();
  // With no keyword at the caret, the help title is used as the key.
  ShowHelpPartialKey(keyword.empty() ? fw::LoadStr(IDS_HELP_TITLE) : keyword);
}
