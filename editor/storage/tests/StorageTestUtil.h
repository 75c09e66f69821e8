#pragma once
// Helpers of the storage tests: a scratch folder, text sinks and sources,
// raw file and compound-file access that does not go through ScriptFile.
#include <objbase.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "editor/storage/ScriptFile.h"

namespace qxtest {

// A fresh folder under the temporary directory, removed with its files.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  std::string Path(const std::string& name) const { return dir_ + "\\" + name; }
  // Names of the files in the folder.
  std::vector<std::string> Files() const;

 private:
  std::string dir_;
};

class StringSink : public qx::ScriptTextSink {
 public:
  void ClearText() override {
    text.clear();
    ++clears;
  }
  bool AppendText(const char* data, size_t size) override {
    if (size > qx::kTextPieceSize) oversizedPiece = true;
    text.append(data, size);
    ++pieces;
    return true;
  }
  std::string text;
  int clears = 0;
  int pieces = 0;
  bool oversizedPiece = false;
};

class Lines : public qx::ScriptTextSource {
 public:
  Lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  size_t LineCount() const override { return lines_.size(); }
  std::string LineText(size_t i) const override { return lines_[i]; }

 private:
  std::vector<std::string> lines_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// Builds a compound file with these streams directly under the root.
HRESULT MakeCompoundFile(const std::string& path, const std::map<std::string, std::string>& streams,
                         const qx::ClassId* rootClass);
// The bytes of one stream of a compound file; false when it is absent.
bool ReadStream(const std::string& path, const std::string& name, std::string* bytes);
// The names of the elements under the root, and its class id.
std::vector<std::string> Elements(const std::string& path);
qx::ClassId RootClass(const std::string& path);
// The property set stored in the file's summary stream.
qx::PropertySet ReadSummary(const std::string& path);

// A property set of a new document whose script version is `version`.
std::string SummaryImage(uint32_t version);

}  // namespace qxtest
