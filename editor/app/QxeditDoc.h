#pragma once
// The script document: a script file (compound or text only) whose text lives
// in the view's source editor control, with the compile and run options.
#include <string>

#include "editor/storage/QxOleDocument.h"

class CQxeditDoc : public qx::CQxOleDocument {
 public:
  CQxeditDoc();
  ~CQxeditDoc() override;
  bool OnNewDocument() override;
  bool OnOpenDocument(const char* path) override;
  // Saves through the storage layer, then records the breakpoints under the
  // (possibly new) path and compiles a script-format document under it.
  bool DoSave(const std::string& path, bool replace = true) override;
  // "Save changes to %1?" with the document's full path ("Untitled" when it
  // has none).
  bool SaveModified() override;
  // Open: string 1042 with its second entry; Save As: string 1043 with its
  // first; the entry chosen in Save As decides script format or text only.
  std::string OpenFilter(int* firstIndex) const override;
  std::string SaveFilter(int* firstIndex) const override;
  void OnSaveFilterChosen(int index) override { setSaveAsScript(index == 1); }
  const char* DefaultExtension() const override { return "qxs"; }

  // A new document nobody has typed into or saved yet.
  bool untouchedNew = true;
  // Options, read when the document is made and written when it goes.
  bool requireDim = true;
  bool requireSubDecl = true;
  bool autoSaveRun = true;
  std::string defaultAuthor;
  bool promptForSummary = true;
  std::string scriptArguments;

  // Run control (QxeditDocRun.cpp).
  uint16_t errorLine = 0xFFFF;  // from 0; 0xFFFF = none
  int32_t errorNumber = 0;
  std::string errorText;
  void CheckSyntax();
  // Compiles the saved script; with `report` an error is shown and marked.
  bool Compile(bool report);
  // The same for the script file at `path` (the name a save just wrote).
  bool Compile(bool report, const std::string& path);
  // mode 1 Start/Continue, 8 Step Into, 2 Step Over from Idle.
  void Run(int mode);
  void Stop();
  void Pause();
  void Step(int32_t command);
  // Shows the last error; `nameIsPath` tells whether `name` is a file path or a module name.
  void ReportError(bool nameIsPath, const std::string& name);
  // Fills the error fields from the engine's record; false when there is none.
  bool FetchLastError(std::string* fileName, bool* inCheckedText);
  // Opens the source of another module in which an error lies (looked up on
  // the search path), keeping the error fields; true when it is now open.
  bool OpenErrorSource(const std::string& path);

 protected:
  bool OnSaveDocument(const char* path) override;
  qx::ScriptTextView* TextView() override;
  std::string DefaultAuthor() const override { return defaultAuthor; }
  std::string HostAppName() const override;
  qx::ScriptInfoQuery* ScriptInfo() override;
  bool PromptForSummary() const override { return promptForSummary; }

 private:
  void RegisterRunCommands();
  void RegisterOptionCommands();  // QxeditDocOptions.cpp
  class CQxeditView* View() const;
  void ClearErrorState();
};
