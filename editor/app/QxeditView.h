#pragma once
// The script view: its window is the source editor control itself. It keeps
// the display and print options, turns edit commands into control messages
// and gives the document the text to load and save.
#include <string>

#include "editor/storage/QxOleDocument.h"
#include "fw/DocView.h"

class CQxeditView;

// The document's access to the text in the control. The control holds
// lines without their breaks; this adapter hands it each break of a loaded
// block as one LF and keeps which bytes ended each line, so that saving an
// unchanged script writes the bytes it was read from (core/storage/TextBlock.h).
class LeditTextView : public qx::ScriptTextView {
 public:
  explicit LeditTextView(CQxeditView* view) : m_view(view) {}
  void ClearText() override;
  bool AppendText(const char* data, size_t size) override;
  void EndText() override;
  size_t LineCount() const override;
  std::string LineText(size_t line) const override;
  const char* LineEnd(size_t line) const override;
  // After a load: caret to the start, truncation reported once.
  void FinishLoad();
  // The control reported a change of its text (not one made by a load).
  void TextChanged();

 private:
  CQxeditView* m_view;
  qx::TextBlockSplitter m_splitter;
  qx::LineBreakLayout m_layout;
  bool m_loading = false;  // the text being inserted comes from a load
};

class CQxeditView : public fw::CView {
 public:
  // Window style of the view: child, visible, clip siblings, border, both
  // scroll bars, multi-line, auto scrolling, no hiding of the selection.
  static constexpr DWORD kStyle = 0x54B001C4;
  static constexpr const char* kClassName = "LEDIT";

  CQxeditView();
  bool Create(fw::CFrameWnd* frame) override;
  bool OnReflectedCommand(UINT code) override;
  LeditTextView& Text() { return m_text; }

  // Options (loaded at construction, saved when the window is destroyed).
  int tabSize = 4;
  bool autoIndent = true;
  HFONT font = nullptr;
  bool lineNumbering = true;
  std::string headerFormat;
  std::string footerFormat;
  // Replaces the font; the previous one is deleted.
  void SetViewFont(HFONT newFont, bool redraw);

  // Line marks for run control and breakpoints (lines from 0).
  bool HasBreakpoint(uint32_t line) const;
  bool MarkBreakpoint(uint32_t line);
  bool UnmarkBreakpoint(uint32_t line);
  void ShowErrorLine(uint32_t line, const std::string& text);
  void ClearErrorLine();
  // line == 0xFFFFFFFF only repaints the remembered traced mark.
  void ShowTracedLine(uint32_t line);
  void ClearTracedLine();
  bool errorMarked = false;
  bool clearErrorOnMove = true;
  uint32_t errorMarkLine = 0;
  bool tracedMarked = false;
  uint32_t tracedLine = 0;
  // The whole text for a syntax check: every line and CR LF, then a zero.
  // Empty when the text cannot be taken.
  bool GetTextBlock(std::string* block) const;

 protected:
  bool PreCreateWindow(CREATESTRUCTA& cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

  // Print: the print dialog (its page layout becomes the view's) and the pages.
  void OnPrint();
  // F1: the open dialog's Help, or the keyword at the caret.
  void OnHelpKey();
  std::string KeywordAtCaret() const;

 private:
  void RegisterFindAndHelpCommands();
  static void ShowHelpPartialKey(const std::string& keyword);
  void LoadOptions();
  void SaveOptions();
  void OnCaretLine();
  void SetMark(uint32_t line, BYTE mark);
  void SetStatusMessage(const std::string& text);
  bool HasSelection() const;

  LeditTextView m_text{this};
  bool m_fontOwned = false;
  std::string m_statusStrings[3];
  uint32_t m_shownStartLine = 0xFFFFFFFF;
  uint32_t m_shownEndLine = 0xFFFFFFFF;
};
