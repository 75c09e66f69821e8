// qxrun [options] SCRIPT [ARGS...]: runs a script of the dialect without a host application.
// See QxRun.h and the folder's README.
#include <iostream>
#include <string>
#include <vector>

#include "tools/qxrun/QxRun.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  int code = qxrun::Main(args, std::cout, std::cerr);
  std::cout.flush();
  return code;
}
