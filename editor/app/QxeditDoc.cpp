#include "editor/app/QxeditDoc.h"

#include "editor/app/QxeditApp.h"

CQxeditDoc::CQxeditDoc() {
  QxeditApp().currentDocument = this;
}

CQxeditDoc::~CQxeditDoc() {
  if (QxeditApp().currentDocument == this) QxeditApp().currentDocument = nullptr;
}

bool CQxeditDoc::OnNewDocument() {
  if (!fw::CDocument::OnNewDocument()) return false;
  untouchedNew = true;
  return true;
}
