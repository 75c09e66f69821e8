#pragma once
// The script document. Its text lives in the view's source editor control.
#include "fw/DocView.h"

class CQxeditDoc : public fw::CDocument {
 public:
  CQxeditDoc();
  ~CQxeditDoc() override;
  bool OnNewDocument() override;
  const char* FileFilter() const override {
    return "Velmor Basic (*.qxs)\0*.qxs\0All Files (*.*)\0*.*\0\0";
  }
  const char* DefaultExtension() const override { return "qxs"; }

  // A new document nobody has typed into or saved yet.
  bool untouchedNew = true;
};
