#pragma once
// The binary interface of the script engine QX220EX.dll: the 36 entry points
// bound by ordinal, the records they exchange, the run states, control
// commands, compile flags and result codes, and the "WM_QXEDIT" notification
// block. Shared by the editor's binding and the stand-in engine so that both
// sides agree on every byte. All entries are plain cdecl functions (the caller
// removes the arguments).
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace qx {

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

// Run state, as EngControl(QueryState) returns it and notification 3 carries it.
enum EngRunState : int32_t {
  kRunStateRunning = 1,
  kRunStatePaused = 2,
  kRunStateIdle = 4,
  kRunStateSteppingInto = 8,
  kRunStateSteppingOver = 16,
  kRunStateSteppingOut = 32,
};

// Second argument of EngControl.
enum EngControlCommand : int32_t {
  kControlContinue = 1,
  kControlPause = 2,
  kControlStop = 4,
  kControlStepInto = 8,
  kControlStepOver = 16,
  kControlStepOut = 32,
  kControlQueryState = 0x1000,
};

// Compile flags of EngCheckSyntax and EngCompileFile.
enum EngCompileFlags : int32_t {
  kCompileRequireSubDecl = 0x0001,
  kCompileRequireDim = 0x0002,
  kCompileMemoryText = 0x2000,
  kCompileSavedFile = 0x8000,
};

// Commands of EngDebugCommand.
enum EngDebugCommandCode : int32_t {
  kDebugFindSourceModule = 0x1000,     // (file name, uint32_t* module id) -> 0 = found
  kDebugWriteBreakpointSlot = 0x1002,  // (slot, EngBreakpointSlot*, 6, clear flag) -> 0 = done
};

// Result codes the editor tells apart.
constexpr int32_t kEngResultAtBreakpoint = -1100;  // reason of notification 3
constexpr int32_t kEngResultPastLastSlot = -1101;  // EngDbgGetBreakpoint
// Out codes of EngGetScriptInfo when the file is not a compound script file.
constexpr int32_t kScriptInfoFileNotFound = 53;
constexpr int32_t kScriptInfoNotCompound = -20011;  // a plain file, opened as text
constexpr int32_t kScriptInfoUnrecognised = -20012;

// Buffer sizes fixed by the interface.
constexpr int kEngPathBufferSize = 260;        // EngGetHelpPath, EngGetProfilePath
constexpr int kEngDirectoryBufferSize = 261;   // EngGetWorkingDirectory
constexpr int kEngModulePathBufferSize = 261;  // EngModuleToPath, EngDbgModuleFile
constexpr int kEngAppNameBufferSize = 32;      // EngGetAppName

// Notification codes of "WM_QXEDIT" (wParam).
enum EngNotifyCode : int32_t {
  kNotifyRunStarting = 1,
  kNotifyRunEnded = 2,
  kNotifyStateChanged = 3,
  kNotifyMayClose = 5,
  kNotifyCloseWithoutSaving = 6,
  kNotifyOpenScript = 7,
  kNotifyDescribeScript = 8,
  kNotifyFileChanged = 9,
};
constexpr const char kQxEditMessageName[] = "WM_QXEDIT";

// Type codes of variable records (low 15 bits), and the array bits.
enum EngTypeCode : uint32_t {
  kTypeString = 4,
  kTypeFixedString = 6,
  kTypeVariant = 7,
  kTypeInteger = 0x80,
  kTypeLong = 0x81,
  kTypeSingle = 0x82,
  kTypeDouble = 0x83,
  kTypeCurrency = 0x84,
  kTypeRecord = 0x2000,
  kTypeAbstract = 0x2004,
  kTypeObject = 0x2008,
  kTypeArrayBits = 0x4400,
};

// Variant subtypes (offset 0 of an EngVariant).
enum EngVariantType : uint16_t {
  kVarEmpty = 0,
  kVarNull = 1,
  kVarInteger = 2,
  kVarLong = 3,
  kVarSingle = 4,
  kVarDouble = 5,
  kVarCurrency = 6,
  kVarDate = 7,
  kVarString = 8,
  kVarObject = 9,
  kVarError = 10,
  kVarBoolean = 11,
};

// ---------------------------------------------------------------------------
// Records (byte layouts are part of the interface)
// ---------------------------------------------------------------------------
#pragma pack(push, 1)

// Filled by EngGetLastError; the caller provides 444 bytes.
struct EngErrorInfo {
  uint32_t reserved0;
  int32_t errorNumber;
  uint16_t line;  // counted from 1
  char reserved10[43];
  char fileName[261];     // file or module; first byte 0x05 = the checked text itself
  char description[130];  // empty when the engine has none
};
static_assert(sizeof(EngErrorInfo) == 444, "EngErrorInfo is 444 bytes");
static_assert(offsetof(EngErrorInfo, errorNumber) == 4, "");
static_assert(offsetof(EngErrorInfo, line) == 8, "");
static_assert(offsetof(EngErrorInfo, fileName) == 53, "");
static_assert(offsetof(EngErrorInfo, description) == 314, "");
constexpr char kErrorInCheckedText = 0x05;

// Filled by EngDbgGetPosition.
struct EngPosition {
  uint32_t moduleId;
  uint16_t procedureMarkA;  // remembered by the variables window to notice a change of procedure
  uint16_t line;            // counted from 1
  uint16_t reserved8;
  uint16_t procedureMarkB;  // likewise
  uint32_t rebuild;         // nonzero: the variables window rebuilds fully
  uint8_t reserved16[12];
};
static_assert(sizeof(EngPosition) == 28, "EngPosition is 28 bytes");
static_assert(offsetof(EngPosition, procedureMarkA) == 4, "");
static_assert(offsetof(EngPosition, line) == 6, "");
static_assert(offsetof(EngPosition, procedureMarkB) == 10, "");
static_assert(offsetof(EngPosition, rebuild) == 12, "");

// One engine breakpoint slot (slots are numbered from 1).
struct EngBreakpointSlot {
  uint32_t moduleId;
  uint16_t line;  // counted from 1
};
static_assert(sizeof(EngBreakpointSlot) == 6, "EngBreakpointSlot is 6 bytes");
static_assert(offsetof(EngBreakpointSlot, line) == 4, "");

// The record whose address "WM_QXEDIT" carries in lParam.
struct EngNotifyBlock {
  int32_t handled;  // set to 1 by the editor (code 5: the answer itself)
  int32_t reserved4;
  int16_t answer;  // the editor's 16-bit answer
  int16_t reserved10;
  int32_t arg1;  // +12
  int32_t arg2;  // +16
  int32_t arg3;  // +20
};
static_assert(sizeof(EngNotifyBlock) == 24, "EngNotifyBlock is 24 bytes");
static_assert(offsetof(EngNotifyBlock, answer) == 8, "");
static_assert(offsetof(EngNotifyBlock, arg1) == 12, "");
static_assert(offsetof(EngNotifyBlock, arg2) == 16, "");
static_assert(offsetof(EngNotifyBlock, arg3) == 20, "");

// Read by EngDbgNextVariable; 146 bytes.
struct EngVariableRecord {
  uint8_t reserved0[84];
  char name[48];
  uint32_t type;   // +132
  uint16_t scope;  // +136: 0x10, 0x01, 0x04 or 0x08
  uint16_t reserved138;
  uint16_t tag;       // +140
  uint32_t valueRef;  // +142
};
static_assert(sizeof(EngVariableRecord) == 146, "EngVariableRecord is 146 bytes");
static_assert(offsetof(EngVariableRecord, name) == 84, "");
static_assert(offsetof(EngVariableRecord, type) == 132, "");
static_assert(offsetof(EngVariableRecord, scope) == 136, "");
static_assert(offsetof(EngVariableRecord, tag) == 140, "");
static_assert(offsetof(EngVariableRecord, valueRef) == 142, "");

// Info buffer of EngDbgGetItemCount; 53 bytes, member count at 47.
struct EngItemInfo {
  uint8_t reserved0[47];
  uint16_t memberCount;
  uint8_t reserved49[4];
};
static_assert(sizeof(EngItemInfo) == 53, "EngItemInfo is 53 bytes");
static_assert(offsetof(EngItemInfo, memberCount) == 47, "");

// One entry of the table EngDbgGetItems fills; 47 bytes.
struct EngItemEntry {
  char name[41];
  uint32_t type;    // +41
  uint16_t offset;  // +45: offset of the member in the record
};
static_assert(sizeof(EngItemEntry) == 47, "EngItemEntry is 47 bytes");
static_assert(offsetof(EngItemEntry, type) == 41, "");
static_assert(offsetof(EngItemEntry, offset) == 45, "");

// Out buffer of EngDbgArrayInfo; 10 bytes.
struct EngArrayInfo {
  uint16_t dimensions;
  uint16_t elementCount;
  uint8_t reserved4[6];
};
static_assert(sizeof(EngArrayInfo) == 10, "EngArrayInfo is 10 bytes");

// Bounds of one dimension, as EngDbgArrayBounds writes them.
struct EngArrayBound {
  int16_t lower;
  int16_t upper;
};
static_assert(sizeof(EngArrayBound) == 4, "");

// A value: 16-bit subtype at 0, value at 8. A string value (subtype 8) holds
// at offset 8 a pointer to engine-owned text whose length EngStringLength gives.
struct EngVariant {
  uint16_t vt;
  uint16_t reserved2[3];
  union {
    int16_t i2;
    int32_t i4;
    float r4;
    double r8;
    int64_t cy;  // currency: value times 10000
    char* str;
  } u;
};
static_assert(sizeof(EngVariant) == 16, "EngVariant is 16 bytes");
static_assert(offsetof(EngVariant, u) == 8, "");

// A string variable's value reference points at this descriptor.
struct EngStringDescriptor {
  uint16_t reserved0;
  uint16_t length;  // +2
  char* text;       // +4
};
static_assert(sizeof(EngStringDescriptor) == 8, "");
static_assert(offsetof(EngStringDescriptor, length) == 2, "");

#pragma pack(pop)

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------
// Opaque engine objects handed out to the editor.
using EngContext = void*;      // debugger context
using EngEnumeration = void*;  // variable enumeration
using EngValueRef = void*;     // value reference (array, variant, string)

using PfnEngCompileFile = int(__cdecl*)(int32_t h, const char* path, int32_t flags);
using PfnEngGetLastError = int(__cdecl*)(int32_t h, EngErrorInfo* info);
using PfnEngDebugCommand = int(__cdecl*)(int32_t h, int32_t command, int32_t zero, EngContext ctx,
                                         ...);
using PfnEngSetNotifyWindow = int(__cdecl*)(int32_t h, HWND window);
using PfnEngGetDebugContext = EngContext(__cdecl*)(int32_t h);
using PfnEngRunScript = int(__cdecl*)(int32_t h, const char* path, const char* arguments,
                                      int32_t stepFlag);
using PfnEngModuleToPath = int(__cdecl*)(int32_t h, const char* module, char* buffer261);
using PfnEngGetDisplayFont = int(__cdecl*)(int32_t h, LOGFONTA* font);
using PfnEngAdjustPlacement = int(__cdecl*)(int32_t h, WINDOWPLACEMENT* placement);
using PfnEngGetHostWindow = HWND(__cdecl*)(int32_t h);
using PfnEngClearError = int(__cdecl*)(int32_t h);
using PfnEngGetPausedContext = int(__cdecl*)(int32_t h, EngContext* ctx);
// The path entries take the buffer's size too, as the editor's start-up passes
// it (260, 260 and 261); the engine never writes more than the smaller of that
// size and the fixed one.
using PfnEngGetHelpPath = int(__cdecl*)(int32_t h, char* buffer260, int32_t size);
using PfnEngGetProfilePath = int(__cdecl*)(int32_t h, char* buffer260, int32_t size);
using PfnEngGetScriptInfo = int(__cdecl*)(int32_t h, const char* path, int32_t* code);
using PfnEngGetWorkingDirectory = int(__cdecl*)(int32_t h, char* buffer261, int32_t size);
using PfnEngGetAppName = int(__cdecl*)(int32_t h, char* buffer32);
using PfnEngCheckSyntax = int(__cdecl*)(int32_t h, const char* text, int32_t length, int32_t flags);
using PfnEngControl = int(__cdecl*)(int32_t h, int32_t command);
using PfnEngWaitStopped = int(__cdecl*)(int32_t h);
using PfnEngDbgFindModule = int16_t(__cdecl*)(EngContext ctx, const char* module,
                                              uint32_t* moduleId);
// The buffer of EngDbgModuleFile holds kEngModulePathBufferSize bytes.
using PfnEngDbgModuleFile = int16_t(__cdecl*)(EngContext ctx, uint32_t moduleId, char* buffer261);
using PfnEngDbgGetPosition = int(__cdecl*)(EngContext ctx, EngPosition* position, int32_t size);
using PfnEngDbgBeginVariables = int16_t(__cdecl*)(EngContext ctx, uint32_t moduleId,
                                                  uint32_t scopeMask, int32_t zero,
                                                  EngEnumeration* enumeration);
using PfnEngDbgNextVariable = int16_t(__cdecl*)(EngEnumeration enumeration,
                                                EngVariableRecord* record, int32_t size);
using PfnEngDbgEndVariables = int(__cdecl*)(EngEnumeration enumeration);
using PfnEngDbgGetItemCount = int16_t(__cdecl*)(EngContext ctx, uint32_t moduleId, int32_t kind,
                                                uint32_t typeId, EngItemInfo* info, int32_t size);
using PfnEngDbgGetItems = int16_t(__cdecl*)(EngContext ctx, uint32_t moduleId, int32_t kind,
                                            uint32_t typeId, EngItemEntry* table, int32_t size);
using PfnEngDbgArrayInfo = int(__cdecl*)(EngValueRef array, EngArrayInfo* info, int32_t size);
using PfnEngDbgArrayBounds = int(__cdecl*)(EngValueRef array, EngArrayBound* bounds,
                                           int32_t dimensions);
using PfnEngDbgArrayElement = int(__cdecl*)(EngValueRef array, const uint16_t* indexes,
                                            int32_t dimensions, EngValueRef* element);
using PfnEngDbgGetBreakpoint = int16_t(__cdecl*)(EngContext ctx, int32_t slot,
                                                 EngBreakpointSlot* record, int32_t size);
using PfnEngVariantClear = int(__cdecl*)(EngVariant* value);
using PfnEngVariantInit = int(__cdecl*)(EngVariant* value);
using PfnEngStringLength = int(__cdecl*)(const char* text);
using PfnEngVariantChangeType = int(__cdecl*)(EngVariant* destination, const EngVariant* source,
                                              int32_t zero, int32_t type);

// Ordinals of the entries.
enum EngOrdinal : int {
  kOrdEngDbgFindModule = 67,
  kOrdEngDbgModuleFile = 68,
  kOrdEngDbgGetPosition = 77,
  kOrdEngDbgBeginVariables = 93,
  kOrdEngDbgNextVariable = 94,
  kOrdEngDbgEndVariables = 95,
  kOrdEngDbgGetItemCount = 132,
  kOrdEngDbgGetItems = 133,
  kOrdEngDbgArrayInfo = 136,
  kOrdEngDbgArrayBounds = 137,
  kOrdEngDbgArrayElement = 138,
  kOrdEngDbgGetBreakpoint = 140,
  kOrdEngVariantClear = 163,
  kOrdEngVariantInit = 165,
  kOrdEngStringLength = 169,
  kOrdEngVariantChangeType = 170,
  kOrdEngCompileFile = 507,
  kOrdEngGetLastError = 516,
  kOrdEngDebugCommand = 526,
  kOrdEngSetNotifyWindow = 527,
  kOrdEngGetDebugContext = 528,
  kOrdEngRunScript = 529,
  kOrdEngModuleToPath = 533,
  kOrdEngGetDisplayFont = 534,
  kOrdEngAdjustPlacement = 535,
  kOrdEngGetHostWindow = 536,
  kOrdEngClearError = 537,
  kOrdEngGetPausedContext = 538,
  kOrdEngGetHelpPath = 539,
  kOrdEngGetProfilePath = 540,
  kOrdEngGetScriptInfo = 544,
  kOrdEngGetWorkingDirectory = 556,
  kOrdEngGetAppName = 561,
  kOrdEngCheckSyntax = 566,
  kOrdEngControl = 567,
  kOrdEngWaitStopped = 570,
};
constexpr int kEngEntryCount = 36;

}  // namespace qx

// Every entry once, in ordinal order: X(name).
#define QX_ENGINE_ENTRIES(X) \
  X(EngDbgFindModule)        \
  X(EngDbgModuleFile)        \
  X(EngDbgGetPosition)       \
  X(EngDbgBeginVariables)    \
  X(EngDbgNextVariable)      \
  X(EngDbgEndVariables)      \
  X(EngDbgGetItemCount)      \
  X(EngDbgGetItems)          \
  X(EngDbgArrayInfo)         \
  X(EngDbgArrayBounds)       \
  X(EngDbgArrayElement)      \
  X(EngDbgGetBreakpoint)     \
  X(EngVariantClear)         \
  X(EngVariantInit)          \
  X(EngStringLength)         \
  X(EngVariantChangeType)    \
  X(EngCompileFile)          \
  X(EngGetLastError)         \
  X(EngDebugCommand)         \
  X(EngSetNotifyWindow)      \
  X(EngGetDebugContext)      \
  X(EngRunScript)            \
  X(EngModuleToPath)         \
  X(EngGetDisplayFont)       \
  X(EngAdjustPlacement)      \
  X(EngGetHostWindow)        \
  X(EngClearError)           \
  X(EngGetPausedContext)     \
  X(EngGetHelpPath)          \
  X(EngGetProfilePath)       \
  X(EngGetScriptInfo)        \
  X(EngGetWorkingDirectory)  \
  X(EngGetAppName)           \
  X(EngCheckSyntax)          \
  X(EngControl)              \
  X(EngWaitStopped)
