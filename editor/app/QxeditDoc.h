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
  const char* FileFilter() const override {
    return "Velmor Basic (*.qxs)\0*.qxs\0Text Only (*.*)\0*.*\0\0";
  }
  const char* DefaultExtension() const override { return "qxs"; }

  // A new document nobody has typed into or saved yet.
  bool untouchedNew = true;
  // Options, read when the document is made and written when it goes.
  bool requireDim = true;
  bool requireSubDecl = true;
  bool autoSaveRun = true;
  std::string defaultAuthor;
  bool promptForSummary = true;

 protected:
  qx::ScriptTextView* TextView() override;
  std::string DefaultAuthor() const override { return defaultAuthor; }
  std::string HostAppName() const override;
  qx::ScriptInfoQuery* ScriptInfo() override;
  bool PromptForSummary() const override { return promptForSummary; }
};
