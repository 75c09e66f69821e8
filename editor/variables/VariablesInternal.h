#pragma once
// What the variables window's parts share: the process-wide state (engine
// handle, scope mask, the tree and the window), the list's interface to the
// frame, and the engine reader.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/variables/VariableTree.h"
#include "editor/debug/EngineAbi.h"

namespace qx {

constexpr char kVariablesFrameClass[] = "DivArirFClass";
constexpr char kVariablesListClass[] = "DivArirLClass";
constexpr char kVariablesClosedMessageName[] = "WM_QX2";

// The engine's variable entries for the variables tree; references are
// addresses in this process.
class EngineVariableReader : public vars::VariableReader {
 public:
  explicit EngineVariableReader(const int32_t* handle) : handle_(handle) {}
  bool GetPausedPosition(vars::PausedPosition* position) override;
  bool BeginVariables(uint32_t moduleId, uint16_t mask) override;
  bool NextVariable(vars::VariableRecordData* record) override;
  void EndVariables() override;
  bool ArrayInfo(uint32_t array, uint16_t* dimensions, uint16_t* elementCount) override;
  bool ArrayBounds(uint32_t array, uint16_t dimensions,
                   std::vector<vars::ArrayBoundData>* bounds) override;
  bool ArrayElement(uint32_t array, const std::vector<uint16_t>& indexes,
                    uint32_t* element) override;
  bool RecordMemberCount(uint32_t moduleId, int32_t kind, uint32_t typeId,
                         uint16_t* count) override;
  bool RecordMembers(uint32_t moduleId, int32_t kind, uint32_t typeId, uint16_t count,
                     std::vector<vars::MemberData>* members) override;
  bool ReadBytes(uint32_t ref, uint32_t offset, void* out, size_t size) override;
  bool ReadText(uint32_t text, size_t length, std::string* out) override;
  bool StringLength(uint32_t text, size_t* length) override;
  bool VariantText(uint32_t variant, std::string* out) override;
  bool CurrencyText(int64_t value, std::string* out) override;

 private:
  bool TextOfVariant(EngVariant* source, std::string* out);
  const int32_t* handle_;
  EngContext context_ = nullptr;
  EngEnumeration enumeration_ = nullptr;
};

// The state of the editor's one variables window.
struct VariablesModule {
  int32_t engineHandle = 0;
  uint16_t mask = vars::kAllScopes;
  UINT closedMessage = 0;
  HWND frame = nullptr;
  HWND list = nullptr;
  // Tool window with a system caption; false: the old popup style.
  bool newShell = true;
  EngineVariableReader reader{&engineHandle};
  vars::VariableTree tree{reader};
};
VariablesModule& Vars();
// The system menu the frame shows on an old shell: "&Move", "&Size" and
// "&Close\tAlt+F4" with the system commands as ids. The caller destroys it.
HMENU CreateVariablesSystemMenu();

// Applies a new scope mask to the tree and redraws.
void ApplyVariableScopeMask(uint16_t mask);
// The frame's popup menu at a screen point.
void ShowVariablesPopup(HWND frame, POINT screen);

// The list window (VariablesList.cpp).
struct VariablesListParams {
  HFONT font;
  int rowHeight;
  int margin;       // average character width
  int scopeWidth;   // width of the scope column
};
bool RegisterVariablesListClass(HINSTANCE instance);
// Registers a class; one already registered counts only when it is ours
// (same window procedure), as after an earlier run of the editor.
bool RegisterWindowClassOnce(const WNDCLASSA& wc);
// Unregisters a class only when it is ours (same window procedure).
void UnregisterOwnClass(HINSTANCE instance, const char* name, WNDPROC proc);
void UnregisterVariablesListClass(HINSTANCE instance);
HWND CreateVariablesList(HWND frame, HINSTANCE instance, const VariablesListParams& params);
// The tree changed: rows, scroll ranges and drawing are recomputed.
void VariablesListChanged(HWND list);
int VariablesListRowHeight(HWND list);

}  // namespace qx
