#include <windows.h>

#include <gtest/gtest.h>

#include "editor/options/OptionDialogs.h"
#include "fw/Strings.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The resources are compiled into this program.
  fw::SetResourceInstance(GetModuleHandleA(nullptr));
  if (!qx::RegisterColourGrid(GetModuleHandleA(nullptr))) return 3;
  return RUN_ALL_TESTS();
}
