/*
 * Connects the document, its one view and the single-document template that creates and reuses
 * them. The template owns the document and the frame; the frame's creation asks the template for
 * the view, and the view points back to both. Saving goes through DoFileSave or DoSave, which
 * prompt for a name when needed, and opening goes through OpenDocumentFile, which asks
 * SaveModified before it replaces anything. Title changes are passed on to the frame's caption.
 */
#include "fw/DocView.h"

#include "fw/App.h"
#include "fw/Frame.h"
#include "fw/Ids.h"
#include "fw/Strings.h"

namespace fw {

// ---- CDocument ----

CDocument::CDocument() {
  // Save As runs DoSave with an empty path, which is what makes it prompt for a file name.
  m_commands.On(ID_FILE_SAVE, [this] { DoFileSave(); });
  m_commands.On(ID_FILE_SAVE_AS, [this] { DoSave(std::string()); });
}

bool CDocument::OnNewDocument() {
  DeleteContents();
  m_pathName.clear();
  // A missing resource string gives the fallback title "Untitled".
  SetTitle(LoadStr(AFX_IDS_UNTITLED).empty() ? "Untitled" : LoadStr(AFX_IDS_UNTITLED));
  SetModifiedFlag(false);
  return true;
}

bool CDocument::OnOpenDocument(const char*) {
  DeleteContents();
  SetModifiedFlag(false);
  return true;
}

bool CDocument::OnSaveDocument(const char*) {
  SetModifiedFlag(false);
  return true;
}

bool CDocument::SaveModified() {
  if (!IsModified()) return true;
  // Only the name after the last separator is shown, so "C:\docs\a.txt" is asked about as "a.txt".
  std::string name = m_pathName.empty() ? m_title : m_pathName;
  size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::string pattern = LoadStr(AFX_IDP_ASK_TO_SAVE);
  if (pattern.empty()) pattern = "Save changes to %1?";
  switch (MessageBoxText(FormatMessageText(pattern, name), MB_YESNOCANCEL)) {
    case IDCANCEL:
      return false;
    case IDYES:
      return DoFileSave();
    // Answering No drops the changes and lets the caller go on.
    default:
      return true;
  }
}

bool CDocument::DoFileSave() {
  DWORD attributes =
      m_pathName.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(m_pathName.c_str());
  // A document with no path, or whose file is marked read-only, is saved through the Save As
  // prompt instead.
  if (m_pathName.empty() ||
      (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)))
    return DoSave(std::string());
  return DoSave(m_pathName);
}

std::string CDocument::OpenFilter(int* firstIndex) const {
  *firstIndex = 1;
  return FilterFromResource("All Files (*.*)|*.*|");
}

std::string CDocument::SaveFilter(int* firstIndex) const {
  return OpenFilter(firstIndex);
}

bool CDocument::DoSave(const std::string& path, bool replace) {
  std::string newName = path;
  if (newName.empty()) {
    // The prompt starts from the current path, or from the title when there is none.
    newName = m_pathName.empty() ? m_title : m_pathName;
    CWinApp* app = AfxGetApp();
    int index = 1;
    std::string filter = SaveFilter(&index);
    if (!app || !app->DoPromptFileName(newName, false, filter, DefaultExtension(), &index))
      return false;
    OnSaveFilterChosen(index);
  }
  if (!OnSaveDocument(newName.c_str())) return false;
  // When `replace` is false the file is written but the document keeps its old path and title.
  if (replace) SetPathName(newName);
  return true;
}

void CDocument::SetPathName(const std::string& path, bool addToRecent) {
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  // GetFullPathNameA returns the length without the terminator when the result fits, and the
  // needed size when it does not; in that case, or on failure, the path is kept as given.
  m_pathName = (n > 0 && n < sizeof full) ? std::string(full, n) : path;
  size_t slash = m_pathName.find_last_of("\\/:");
  SetTitle(slash == std::string::npos ? m_pathName : m_pathName.substr(slash + 1));
  if (addToRecent)
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_pathName);
}

void CDocument::SetTitle(const std::string& title) {
  m_title = title;
  CWinApp* app = AfxGetApp();
  // The caption is refreshed only when the application has a template with a live frame.
  if (app && app->DocTemplate() && app->DocTemplate()->Frame())
    app->DocTemplate()->Frame()->UpdateFrameTitle();
}

// ---- CView ----

bool CView::PreCreateWindow(CREATESTRUCTA& cs) {
  // A view created without a class name gets a registered framework class with double-click
  // messages, an arrow cursor and the window colour as its background.
  if (cs.lpszClass == nullptr || cs.lpszClass[0] == '\0')
    cs.lpszClass = RegisterFrameworkClass(CS_DBLCLKS, LoadCursorA(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr);
  return true;
}

void CView::PostNcDestroy() {
  // The back pointers are cleared before the view deletes itself, so the document and the frame
  // never keep a pointer to a deleted view.
  if (m_document && m_document->GetView() == this) m_document->SetView(nullptr);
  if (m_frame && m_frame->GetActiveView() == this) m_frame->SetActiveView(nullptr);
  delete this;
}

bool CView::Create(CFrameWnd* frame) {
  m_frame = frame;
  return CreateEx(WS_EX_CLIENTEDGE, "", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 0, 0,
                  frame->m_hWnd,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)));
}

// ---- CSingleDocTemplate ----

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, DocFactory makeDoc, FrameFactory makeFrame,
                                       ViewFactory makeView)
    : m_resourceId(resourceId),
      m_makeDoc(std::move(makeDoc)),
      m_makeFrame(std::move(makeFrame)),
      m_makeView(std::move(makeView)) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  // The frame window is destroyed before the document is deleted.
  if (m_frame && m_frame->m_hWnd) ::DestroyWindow(m_frame->m_hWnd);
  delete m_document;
}

CView* CSingleDocTemplate::CreateView(CFrameWnd* frame) {
  CView* view = m_makeView();
  view->SetDocument(m_document);
  // A view whose window cannot be made is deleted here, and the frame's creation fails because a
  // null view comes back.
  if (!view->Create(frame)) {
    delete view;
    return nullptr;
  }
  if (m_document) m_document->SetView(view);
  frame->SetActiveView(view);
  return view;
}

void CSingleDocTemplate::OnFrameDestroyed() {
  m_frame = nullptr;
  m_initialUpdateDone = false;
  if (m_document) m_document->SetView(nullptr);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path, bool makeVisible) {
  CWinApp* app = AfxGetApp();
  bool created = false;
  if (m_document) {
    // One document: it is reused, after it agrees to lose its contents.
    if (!m_document->SaveModified()) return nullptr;
  } else {
    // The document must exist before LoadFrame, because the frame's creation calls CreateView,
    // which hands this document to the new view.
    m_document = m_makeDoc();
    created = true;
  }
  if (!m_frame) {
    CFrameWnd* frame = m_makeFrame();
    m_frame = frame;
    // The first frame becomes the main window before it is created, so a failed creation has to
    // undo that.
    if (app && !app->MainWnd()) app->SetMainWnd(frame);
    if (!frame->LoadFrame(m_resourceId)) {
      if (app && app->MainWnd() == frame) app->SetMainWnd(nullptr);
      m_frame = nullptr;
      delete frame;
      // On failure only a document made by this call is discarded; a reused document survives.
      if (created) {
        delete m_document;
        m_document = nullptr;
      }
      return nullptr;
    }
  }
  bool ok;
  if (path == nullptr) {
    ok = m_document->OnNewDocument();
  } else {
    ok = m_document->OnOpenDocument(path);
    if (ok) {
      m_document->SetPathName(path);
    } else if (created) {
      // A document made for this open starts empty when the file cannot be read.
      m_document->OnNewDocument();
    }
    // Otherwise a failed open keeps the document it would have replaced: the
    // document's own OnOpenDocument changes nothing until the file is read.
  }
  // The first update of the view and the first showing happen once per frame; OnFrameDestroyed
  // clears the flag so that a later frame gets them again.
  if (!m_initialUpdateDone && m_frame) {
    m_initialUpdateDone = true;
    if (CView* view = m_frame->GetActiveView()) view->OnInitialUpdate();
    m_frame->UpdateFrameTitle();
    if (makeVisible) {
      ShowWindow(m_frame->m_hWnd, app ? app->m_nCmdShow : SW_SHOWNORMAL);
      UpdateWindow(m_frame->m_hWnd);
    }
  }
  if (m_frame) m_frame->UpdateFrameTitle();
  // A failed open returns null even though the document it kept is still in place.
  return ok ? m_document : nullptr;
}

}  // namespace fw
