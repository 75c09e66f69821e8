#pragma once
// What qxs needs of the platform: reading and writing script files and plain
// files, with the editor's messages. The Windows build reads through the
// editor's own storage code on the platform's compound-file service; the
// native build through the portable compound-file reader and writer.
#include <cstdint>
#include <string>

#include "core/storage/PropertySet.h"

namespace qxs {

struct ScriptData {
  bool compound = false;         // a script-format file; false for a text-only file
  uint16_t version = 0x200;      // of a script-format file
  qx::PropertySet set;           // of a script-format file
  std::string text;              // the text block, byte for byte
  bool passwordRefused = false;  // the read failed on the password check
};

// Empty when done, else the message to show (the editor's text for the case,
// with the path in it).
using Failure = std::string;

// Reads a script file or a text-only file. A protected script is checked
// against `password` (null: none given, which never matches).
Failure ReadScript(const std::string& path, const std::string* password, ScriptData* out);

// The property set of a script-format file, without the password check.
Failure ReadSummary(const std::string& path, qx::PropertySet* set);

// Writes a new script-format file at `path` holding `set` exactly as given
// and `text` ("Contents" for a set of version 1.00, else "Source"). The file
// is built beside the target and moved over it only when complete.
Failure WriteScript(const std::string& path, const qx::PropertySet& set, const std::string& text);

Failure ReadPlainFile(const std::string& path, std::string* bytes);
// Replaces `path` with `bytes` (through a temporary file beside it).
Failure WritePlainFile(const std::string& path, const std::string& bytes);
// Creates the directory when it does not exist.
Failure MakeDirectory(const std::string& path);

// Starts and stops what the platform needs (the compound-file service).
bool StartPlatform();
void StopPlatform();

uint64_t NowFiletime();
// The platform version word of the originating-system field.
uint16_t PlatformVersionWord();
unsigned RandomSeed();
// Makes standard output carry bytes unchanged.
void SetBinaryOutput();

}  // namespace qxs
