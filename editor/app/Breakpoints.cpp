/*
 * Keeps one process-wide list of breakpoints as file and 1-based line, newest first, and keeps it
 * in step with two other places: the flags and marks on the open script's 0-based view lines, and
 * the engine's numbered breakpoint slots. CollectBreakpoints rebuilds the open document's records
 * from the view's flags, so Toggle and ShowDialog call it before they read or change the list. Add
 * and remove go to the engine first only while the script is paused, and a refusal there leaves
 * the list unchanged. SendAllBreakpoints pushes every record at once whenever a debug context
 * exists.
 */
#include "editor/app/Breakpoints.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "editor/app/BreakpointsDialog.h"
#include "editor/app/QxeditApp.h"
#include "editor/app/QxeditDoc.h"
#include "editor/app/QxeditView.h"
#include "editor/debug/EngineApi.h"
#include "editor/ledit/Ledit.h"
#include "fw/Seams.h"
#include "fw/Strings.h"

namespace {
// Null when there is no current document or its view is not a CQxeditView.
CQxeditView* OpenView() {
  CQxeditDoc* doc = QxeditApp().currentDocument;
  return doc ? dynamic_cast<CQxeditView*>(doc->GetView()) : nullptr;
}
std::string OpenPath() {
  CQxeditDoc* doc = QxeditApp().currentDocument;
  return doc ? doc->GetPathName() : std::string();
}
bool Paused() {
  return QxeditApp().runState == RunStatePaused;
}
int32_t Handle() {
  return static_cast<int32_t>(QxeditApp().engineHandle);
}
// Null when the engine is not loaded; every engine call below treats a null context as nothing to
// talk to.
qx::EngContext Context() {
  return qx::Engine::IsLoaded() ? qx::Eng().EngGetDebugContext(Handle()) : nullptr;
}
// The base name: after the last directory separator, before the extension.
std::string BaseName(const std::string& path) {
  // ':' counts as a separator so a drive prefix is cut too: "C:\dir\a.b.bas" becomes "a.b.bas",
  // and then the last dot gives "a.b".
  size_t slash = path.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}
}  // namespace

// A function-local static, so the list is built on the first call and shared by every caller.
BreakpointList& BreakpointList::Instance() {
  static BreakpointList list;
  return list;
}

// Removes only the first matching record and touches neither the view nor the engine.
void BreakpointList::Unlink(const std::string& file, uint32_t line) {
  auto it = std::find_if(m_records.begin(), m_records.end(), [&](const BreakpointRecord& r) {
    return r.fileName == file && r.line == line;
  });
  if (it != m_records.end()) m_records.erase(it);
}

void BreakpointList::CollectBreakpoints() {
  std::string path = OpenPath();
  // Untitled records go too, so after this the empty-path records are exactly the untitled view's
  // flags when no file is open.
  m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                 [&](const BreakpointRecord& r) {
                                   return r.fileName.empty() ||
                                          (!path.empty() && r.fileName == path);
                                 }),
                  m_records.end());
  CQxeditView* view = OpenView();
  // Without a view window the open path's records stay removed and nothing is re-added.
  if (!view || !view->m_hWnd) return;
  uint32_t count = static_cast<uint32_t>(view->SendMessage(EM_GETLINECOUNT));
  for (uint32_t i = 0; i < count; ++i)
    if (view->HasBreakpoint(i)) AddBreakpoint(path, i + 1);
}

void BreakpointList::ShowBreakpoints(const std::string& path) {
  // Untitled records are discarded before marking, so an empty `path` marks nothing.
  m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                 [](const BreakpointRecord& r) { return r.fileName.empty(); }),
                  m_records.end());
  CQxeditView* view = OpenView();
  if (!view) return;
  for (const BreakpointRecord& r : m_records)
    if (r.fileName == path && r.line > 0) view->MarkBreakpoint(r.line - 1);
}

bool BreakpointList::AddBreakpoint(const std::string& file, uint32_t line) {
  // No duplicate check is made here: callers such as CollectBreakpoints and Toggle clear or test
  // first.
  if (Paused() && !file.empty() && SendBreakpoint(file, line) != 0) return false;
  m_records.insert(m_records.begin(), BreakpointRecord{file, line});
  return true;
}

bool BreakpointList::RemoveBreakpoint(const std::string& file, uint32_t line) {
  // While paused the engine slot must be cleared first. It returns false without touching the list
  // when no slot matched, and also when the list holds no such record after the slot is cleared.
  if (Paused() && !file.empty() && !ClearEngineBreakpoint(file, line)) return false;
  auto it = std::find_if(m_records.begin(), m_records.end(), [&](const BreakpointRecord& r) {
    return r.fileName == file && r.line == line;
  });
  if (it == m_records.end()) return false;
  m_records.erase(it);
  return true;
}

void BreakpointList::RemoveFileBreakpoints(const std::string& file) {
  m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                 [&](const BreakpointRecord& r) { return r.fileName == file; }),
                  m_records.end());
}

// Discards the unknown-source flag for callers that only need the result code.
int BreakpointList::SendBreakpoint(const std::string& file, uint32_t line) {
  bool unknownSource = false;
  return SendBreakpoint(file, line, &unknownSource);
}

int BreakpointList::SendBreakpoint(const std::string& file, uint32_t line, bool* unknownSource) {
  *unknownSource = false;
  qx::EngContext ctx = Context();
  // Nothing to send counts as success, so an untitled script or a missing engine yields 0.
  if (file.empty() || !ctx) return 0;
  uint32_t module = 0;
  int r = qx::Eng().EngDebugCommand(Handle(), qx::kDebugFindSourceModule, 0, ctx, file.c_str(),
                                    &module);
  if (r != 0) {
    *unknownSource = true;
    return r;
  }
  int32_t freeSlot = 0;
  // Slots count from 1. A nonzero result marks an empty slot and the first one is kept; the
  // past-last result ends the scan and, if no empty slot came before it, becomes the free slot.
  // Example: slots 1 to 3 used and 4 past last gives freeSlot 4. A slot already holding this
  // module and line returns 0 without writing.
  for (int32_t n = 1; n < 100000; ++n) {
    qx::EngBreakpointSlot slot{};
    int16_t got = qx::Eng().EngDbgGetBreakpoint(ctx, n, &slot, sizeof slot);
    if (got != 0) {
      if (freeSlot == 0) freeSlot = n;
      if (got == qx::kEngResultPastLastSlot) break;
      continue;
    }
    if (slot.moduleId == module && slot.line == line) return 0;  // already set
  }
  // Reached only if the scan runs to 99999 without an empty or past-last slot.
  if (freeSlot == 0) return -1;
  // The line is narrowed to 16 bits here.
  qx::EngBreakpointSlot record{module, static_cast<uint16_t>(line)};
  return qx::Eng().EngDebugCommand(Handle(), qx::kDebugWriteBreakpointSlot, 0, ctx, freeSlot,
                                   &record, 6, 0);
}

bool BreakpointList::ClearEngineBreakpoint(const std::string& file, uint32_t line) {
  qx::EngContext ctx = Context();
  if (!ctx) return false;
  std::string base = BaseName(file);
  // Matches the first slot with this line whose module file name equals the base name of `file`,
  // with case ignored, and clears only that one.
  for (int32_t n = 1; n < 100000; ++n) {
    qx::EngBreakpointSlot slot{};
    int16_t got = qx::Eng().EngDbgGetBreakpoint(ctx, n, &slot, sizeof slot);
    if (got == qx::kEngResultPastLastSlot) break;
    if (got != 0 || slot.line != line) continue;
    char name[262] = {};
    qx::Eng().EngDbgModuleFile(ctx, slot.moduleId, name);
    // Forced termination keeps the comparison inside the buffer even when the engine fills it.
    name[sizeof name - 1] = '\0';
    if (lstrcmpiA(name, base.c_str()) == 0)
      return qx::Eng().EngDebugCommand(Handle(), qx::kDebugWriteBreakpointSlot, 0, ctx, n, &slot, 6,
                                       1) == 0;
  }
  return false;
}

// The pattern takes the line first and then the file name. It always returns 1, so
// SendAllBreakpoints stops after the first refusal.
int BreakpointList::ReportRefusedBreakpoint(const BreakpointRecord& record) {
  MessageBeep(MB_ICONEXCLAMATION);
  char text[1024];
  std::string pattern = fw::LoadStr(1054);
  wsprintfA(text, pattern.c_str(), static_cast<int>(record.line), record.fileName.c_str());
  fw::ShowMessageBox(nullptr, text, fw::LoadStr(57344).c_str(), MB_OK | MB_ICONEXCLAMATION);
  if (record.fileName == OpenPath())
    if (CQxeditView* view = OpenView()) view->UnmarkBreakpoint(record.line - 1);
  return 1;
}

void BreakpointList::SendAllBreakpoints() {
  if (!Context()) return;
  for (size_t i = 0; i < m_records.size(); ++i) {
    bool unknownSource = false;
    if (SendBreakpoint(m_records[i].fileName, m_records[i].line, &unknownSource) != 0) {
      // A source that is no part of this run (another script the user had
      // open) cannot hold a breakpoint now: the record stays for a later run
      // of that script, and the walk goes on. Only a refused line is reported.
      if (unknownSource) continue;
      // Copied before the erase, which would otherwise invalidate the reference passed to the
      // report.
      BreakpointRecord refused = m_records[i];
      m_records.erase(m_records.begin() + static_cast<long>(i));
      if (ReportRefusedBreakpoint(refused) != 0) break;
      --i;
    }
  }
}

void BreakpointList::ClearAllBreakpoints() {
  // The list is emptied even when the engine is not paused; engine slots are cleared only while
  // paused.
  m_records.clear();
  if (!Paused()) return;
  qx::EngContext ctx = Context();
  if (!ctx) return;
  for (int32_t n = 1; n < 100000; ++n) {
    qx::EngBreakpointSlot slot{};
    int16_t got = qx::Eng().EngDbgGetBreakpoint(ctx, n, &slot, sizeof slot);
    if (got == qx::kEngResultPastLastSlot) break;
    if (got == 0)
      qx::Eng().EngDebugCommand(Handle(), qx::kDebugWriteBreakpointSlot, 0, ctx, n, &slot, 6, 1);
  }
}

// The caret's starting line (0-based) is used, and records are rebuilt from the view before the
// flag is tested, so the list and the view agree.
void BreakpointList::Toggle() {
  CQxeditView* view = OpenView();
  if (!view || !view->m_hWnd) return;
  LeditRange sel{};
  view->SendMessage(LEM_GETSEL, 0, reinterpret_cast<LPARAM>(&sel));
  uint32_t line = sel.startLine;
  CollectBreakpoints();
  std::string path = OpenPath();
  if (view->HasBreakpoint(line)) {
    if (RemoveBreakpoint(path, line + 1))
      view->UnmarkBreakpoint(line);
    else
      MessageBeep(MB_ICONHAND);
    return;
  }
  // A new breakpoint on an empty line is refused with a beep; removing one from an empty line is
  // still allowed.
  if (view->SendMessage(LEM_GETLINELENGTH, line) == 0) {
    MessageBeep(MB_ICONHAND);
    return;
  }
  if (AddBreakpoint(path, line + 1))
    view->MarkBreakpoint(line);
  else
    MessageBeep(MB_ICONHAND);
}

void BreakpointList::DropListedBreakpoint(const BreakpointRecord& record) {
  const BreakpointRecord copy = record;  // the record itself is about to go
  if (CQxeditView* view = OpenView(); view && copy.line > 0 && copy.fileName == OpenPath())
    view->UnmarkBreakpoint(copy.line - 1);
  if (Paused() && !copy.fileName.empty()) {
    uint32_t module = 0;
    qx::EngContext ctx = Context();
    // The slot is cleared only if the engine knows a module by the file's base name, and the
    // record is unlinked whatever the engine answers.
    if (ctx && qx::Eng().EngDbgFindModule(ctx, BaseName(copy.fileName).c_str(), &module) == 0)
      ClearEngineBreakpoint(copy.fileName, copy.line);
  }
  Unlink(copy.fileName, copy.line);
}

void BreakpointList::ShowDialog(HWND owner) {
  // The list is rebuilt first so the dialog shows the open script's current flags. Records are
  // dropped only when the dialog closes with IDOK.
  CollectBreakpoints();
  CBreakpointsDialog dialog(owner, m_records);
  if (dialog.DoModal() != IDOK) return;
  for (const BreakpointRecord& record : dialog.Dropped()) DropListedBreakpoint(record);
}
