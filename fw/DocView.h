#pragma once
// The document, its one view, and the single-document template that makes them.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "fw/Wnd.h"

namespace fw {

class CFrameWnd;
class CView;

class CDocument : public CCmdTarget {
 public:
  CDocument();
  ~CDocument() override = default;

  virtual bool OnNewDocument();
  virtual bool OnOpenDocument(const char* path);
  virtual bool OnSaveDocument(const char* path);
  virtual void DeleteContents() {}
  // Asks "Save changes to %1?" when modified; false when the user cancels or a save fails.
  virtual bool SaveModified();
  // Saves to `path`, or asks for a name when `path` is empty (Save As).
  virtual bool DoSave(const std::string& path, bool replace = true);
  bool DoFileSave();

  bool IsModified() const { return m_modified; }
  void SetModifiedFlag(bool modified = true) { m_modified = modified; }
  const std::string& GetPathName() const { return m_pathName; }
  virtual void SetPathName(const std::string& path, bool addToRecent = true);
  const std::string& GetTitle() const { return m_title; }
  void SetTitle(const std::string& title);
  CView* GetView() const { return m_view; }
  void SetView(CView* view) { m_view = view; }
  // The file dialogs' filters (zero-separated pairs) with the entry shown
  // first, and the default extension.
  virtual std::string OpenFilter(int* firstIndex) const;
  virtual std::string SaveFilter(int* firstIndex) const;
  virtual const char* DefaultExtension() const { return ""; }
  // The Save As dialog's filter entry chosen by the user (from 1).
  virtual void OnSaveFilterChosen(int index) { (void)index; }

 protected:
  std::string m_pathName;
  std::string m_title;
  bool m_modified = false;
  CView* m_view = nullptr;
};

class CView : public CWnd {
 public:
  CDocument* GetDocument() const { return m_document; }
  void SetDocument(CDocument* doc) { m_document = doc; }
  CFrameWnd* GetParentFrame() const { return m_frame; }
  // Makes the view's window as the frame's client (id AFX_IDW_PANE_FIRST).
  virtual bool Create(CFrameWnd* frame);
  virtual void OnInitialUpdate() {}
  // A notification the view's own window sent to its parent (WM_COMMAND with
  // the view's id); true when handled.
  virtual bool OnReflectedCommand(UINT code) {
    (void)code;
    return false;
  }
  virtual bool OnReflectedNotify(NMHDR* header, LRESULT* result) {
    (void)header;
    (void)result;
    return false;
  }

 protected:
  bool PreCreateWindow(CREATESTRUCTA& cs) override;
  // Views live on the heap and go with their window.
  void PostNcDestroy() override;
  CDocument* m_document = nullptr;
  CFrameWnd* m_frame = nullptr;
};

class CSingleDocTemplate {
 public:
  using DocFactory = std::function<CDocument*()>;
  using FrameFactory = std::function<CFrameWnd*()>;
  using ViewFactory = std::function<CView*()>;

  CSingleDocTemplate(UINT resourceId, DocFactory makeDoc, FrameFactory makeFrame,
                     ViewFactory makeView);
  ~CSingleDocTemplate();

  // Opens `path`, or a new empty document when null. The first call makes the
  // document, the frame and the view; later calls reuse them.
  CDocument* OpenDocumentFile(const char* path, bool makeVisible = true);
  CDocument* Document() const { return m_document; }
  CFrameWnd* Frame() const { return m_frame; }
  UINT ResourceId() const { return m_resourceId; }
  // Used by the frame while it is created.
  CView* CreateView(CFrameWnd* frame);
  // Forgets the frame and view once the frame window is gone.
  void OnFrameDestroyed();

 private:
  UINT m_resourceId;
  DocFactory m_makeDoc;
  FrameFactory m_makeFrame;
  ViewFactory m_makeView;
  CDocument* m_document = nullptr;
  CFrameWnd* m_frame = nullptr;
  bool m_initialUpdateDone = false;
};

}  // namespace fw
