#pragma once
// What the text benchmarks share: the corpus path from the command line or the
// environment, its lines without their CR LF, and the plain baseline of
// counting a literal with std::string::find.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qxbench {

// The corpus path: the environment variable `envName` when set, else the first
// argument that is not a flag. That argument is taken out of argv (so that a
// benchmark library does not see it); *argc is updated.
inline std::string TakeCorpusPath(int* argc, char** argv, const char* envName) {
  std::string path;
  if (const char* env = std::getenv(envName)) path = env;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (argv[i][0] != '-' && path.empty()) {
      path = argv[i];
      continue;
    }
    argv[kept++] = argv[i];
  }
  *argc = kept;
  return path;
}

inline std::string ReadCorpus(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The lines of `text`, each without its LF and a CR before it.
inline std::vector<std::string> CorpusLines(const std::string& text) {
  std::vector<std::string> out;
  size_t p = 0;
  while (p < text.size()) {
    size_t lf = text.find('\n', p);
    size_t stop = lf == std::string::npos ? text.size() : lf;
    size_t e = (stop > p && text[stop - 1] == '\r') ? stop - 1 : stop;
    out.emplace_back(text, p, e - p);
    if (lf == std::string::npos) break;
    p = lf + 1;
  }
  return out;
}

// The baseline: occurrences of `needle` in every line.
inline size_t CountFind(const std::vector<std::string>& lines, const std::string& needle) {
  size_t hits = 0;
  for (const std::string& line : lines) {
    for (size_t at = line.find(needle); at != std::string::npos; at = line.find(needle, at + 1))
      ++hits;
  }
  return hits;
}

}  // namespace qxbench
