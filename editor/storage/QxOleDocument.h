#pragma once
// CQxOleDocument: the document that reads and writes script files (compound
// file or text only). The file logic is ScriptFile's; this class adds the
// framework's document operations, the confirmations and the messages.
//
// The text itself lives in the script view's source editor control. The
// document reaches it through ScriptTextView ("clear", "append text", "line
// count", "line text"); a derived document returns the view's adapter from
// TextView(). Without a view the document keeps the text itself.
#include <windows.h>

#include <string>
#include <vector>

#include "core/storage/PropertySet.h"
#include "core/storage/TextBlock.h"
#include "editor/storage/ScriptFile.h"
#include "fw/DocView.h"

namespace qx {

class ScriptTextView : public ScriptTextSink, public ScriptTextSource {};

// A text kept in memory as lines, split and ended as the script view does
// (core/storage/TextBlock.h): each line keeps the break it was loaded with,
// and a block that ends with a break has no extra empty line. The
// document's text when there is no view.
class BufferedScriptText : public ScriptTextView {
 public:
  void ClearText() override;
  bool AppendText(const char* data, size_t size) override;
  void EndText() override;
  size_t LineCount() const override { return lines_.size(); }
  std::string LineText(size_t line) const override {
    return line < lines_.size() ? lines_[line] : std::string();
  }
  const char* LineEnd(size_t line) const override {
    return LineBreakBytes(layout_.BreakAfter(line, lines_.size()));
  }
  // The whole text as it would be written.
  std::string Block() const;

 private:
  std::vector<std::string> lines_{std::string()};  // never empty, as in the view
  TextBlockSplitter splitter_;
  LineBreakLayout layout_;
};

class CQxOleDocument : public fw::CDocument {
 public:
  CQxOleDocument();

  bool OnNewDocument() override;
  bool OnOpenDocument(const char* path) override;
  bool OnSaveDocument(const char* path) override;
  // Saves to `path`, or asks for a name first (Save As, or Save of an
  // untitled document): the Save As dialog with its "&Options..." button; the
  // chosen filter entry decides the format. With `replace` the document then
  // takes the path, and the file's modification time is remembered.
  bool DoSave(const std::string& path, bool replace = true) override;

  // The Save As dialog's "&Options..." button: Save Options for this
  // document. OK stores the protection in the summary information at once
  // (the document is marked modified when it changed, so that the change
  // reaches the file even if this Save As is then closed), and `fileDialog`
  // (may be null) then reads "Close" on its Cancel button with the focus on
  // its OK button. Returns true on OK.
  virtual bool OnSaveAsOptions(HWND fileDialog);

  // The modification time (seconds since 1970) of the file as read after the
  // last successful open or save; 0 until then and after New.
  int64_t fileTime() const { return fileTime_; }
  // True when the document's file can be examined and its modification time
  // differs from fileTime() (another program changed it). The caller decides
  // when to ask: on activation, while idle, with an unmodified document that
  // is not an untouched new one.
  bool FileTimeChanged() const;

  // Shows the message for a failed open or save: the status-code mapping for
  // storage errors, the message of the case otherwise.
  void ReportSaveLoadException(const std::string& path, const StorageResult& result, bool saving,
                               StorageMessage defaultMessage);
  // The summary information of a new document (both sections, defaults).
  void ResetSummaryInfo();

  PropertySet& summaryInfo() { return state_.summaryInfo; }
  const PropertySet& summaryInfo() const { return state_.summaryInfo; }
  uint16_t formatVersion() const { return state_.formatVersion; }
  bool isStorageFile() const { return state_.isStorageFile; }
  bool saveAsScript() const { return state_.saveAsScript; }
  // The Save As dialog's filter choice: script format (true) or text only.
  void setSaveAsScript(bool script) { state_.saveAsScript = script; }
  bool scriptFormat() const { return state_.scriptFormat(); }
  bool savingToSamePath() const { return savingToSamePath_; }

  // The text when no view supplies it.
  BufferedScriptText& OwnText() { return ownText_; }

 protected:
  // What the script document supplies; the defaults suit a document without
  // an engine, settings or view.
  virtual ScriptTextView* TextView() { return nullptr; }
  virtual std::string DefaultAuthor() const { return std::string(); }
  // EngGetAppName: the host application's name.
  virtual std::string HostAppName() const { return std::string(); }
  // EngGetScriptInfo; null uses the local compound-file test.
  virtual ScriptInfoQuery* ScriptInfo() { return nullptr; }
  virtual bool PromptForSummary() const { return false; }
  // Asked before a script-format save creates a file when PromptForSummary()
  // is on: the Summary Info dialog for the target path. OK with an edited
  // field stores Author, Title and Comments without marking the document
  // modified (the save follows); Cancel lets the save go on unchanged.
  virtual void ShowSummaryPrompt(const std::string& path);
  // The Password dialog (5012): false when cancelled.
  virtual bool AskPassword(const std::string& lastAuthor, std::string* typed);
  // The save's clock and a failure to inject (tests).
  virtual SaveOptions MakeSaveOptions(const std::string& path);

 private:
  ScriptTextView* Text() { return TextView() ? TextView() : &ownText_; }
  std::string MessageText(StorageMessage message, const std::string& path) const;

  ScriptDocState state_;
  bool savingToSamePath_ = false;
  int64_t fileTime_ = 0;
  BufferedScriptText ownText_;
};

}  // namespace qx
