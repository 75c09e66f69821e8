#pragma once
// The editor's breakpoints: a process-wide list by file and line (newest
// first), the marks on the open script's lines, and the engine's slots.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct BreakpointRecord {
  std::string fileName;  // the document path exactly as the document holds it; empty = untitled
  uint32_t line;         // from 1
};

class BreakpointList {
 public:
  static BreakpointList& Instance();
  const std::vector<BreakpointRecord>& Records() const { return m_records; }
  bool Empty() const { return m_records.empty(); }

  // Rebuilds the open document's records from its lines.
  void CollectBreakpoints();
  // Puts the flags and marks of `path`'s records on the open script's lines.
  void ShowBreakpoints(const std::string& path);
  bool AddBreakpoint(const std::string& file, uint32_t line);
  bool RemoveBreakpoint(const std::string& file, uint32_t line);
  void RemoveFileBreakpoints(const std::string& file);
  // Gives every record to the engine; a refused one is reported and dropped,
  // and the walk ends there. A record whose source the engine does not know
  // is kept and passed over.
  void SendAllBreakpoints();
  void ClearAllBreakpoints();
  // Writes one breakpoint into a free engine slot; 0 = set (or nothing to do).
  int SendBreakpoint(const std::string& file, uint32_t line);
  bool ClearEngineBreakpoint(const std::string& file, uint32_t line);
  // F9 on the caret line of the open script.
  void Toggle();
  // The Breakpoints dialog dropped this record: the open script's line loses
  // its flag and mark, a paused script's engine slot is cleared, and the
  // record goes.
  void DropListedBreakpoint(const BreakpointRecord& record);
  // "Brea&kpoints...": collects the open script's breakpoints and shows them.
  void ShowDialog(HWND owner);

 private:
  int ReportRefusedBreakpoint(const BreakpointRecord& record);
  // SendBreakpoint; *unknownSource tells that the engine knows no module of `file`.
  int SendBreakpoint(const std::string& file, uint32_t line, bool* unknownSource);
  void Unlink(const std::string& file, uint32_t line);
  std::vector<BreakpointRecord> m_records;  // front = newest
};
