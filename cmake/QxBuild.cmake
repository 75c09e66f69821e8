# Compiler settings and the helper functions every folder uses to declare
# libraries, programs, tests, benchmarks and fuzzers.
include_directories(${CMAKE_SOURCE_DIR})
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

add_compile_options(-Wall -Wextra)

if(QX_WIN32)
  enable_language(RC)
  # ANSI Win32, Windows NT 4 level headers and up; static runtime so no mingw DLL is needed.
  add_compile_definitions(_WIN32_WINNT=0x0501 WINVER=0x0501 _WIN32_IE=0x0500 NOMINMAX)
  add_link_options(-static -static-libgcc -static-libstdc++)
elseif(QX_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -g -O1)
  add_link_options(-fsanitize=address,undefined)
elseif(QX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g)
  add_link_options(-fsanitize=address,undefined)
endif()

# GoogleTest from the Debian source package, built with the tree's own flags.
set(QX_GTEST_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT QX_FUZZ)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${QX_GTEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
if(QX_BENCH AND NOT QX_WIN32)
  find_package(benchmark REQUIRED)
endif()

# qx_core_library(NAME SOURCES... [LIBS ...])
# A static library of the portable core; builds in every tree.
function(qx_core_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

# qx_native_test(NAME SOURCES... [LIBS ...])
# A GoogleTest program of the native tier (host compiler, sanitizers).
function(qx_native_test name)
  if(QX_WIN32 OR QX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} gmock gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS native TIMEOUT 600)
endfunction()

# qx_win32_test(NAME SOURCES... [LIBS ...] [TIMEOUT seconds] [DEPENDS targets...]
#               [RESOURCE_LOCK names...])
# A GoogleTest program of the Win32 tier, run under Wine by scripts/wine-run.sh.
# It starts in bin/, beside the DLLs and programs it drives.
#
# Every process of the test prefix shares some state; a test that uses one of
# these names it in RESOURCE_LOCK, and CTest never runs two users of one name at once:
#   clipboard              - the clipboard (reads or writes it, or a command whose
#                            enabling depends on it)
#   input_focus            - the foreground window, keyboard focus and the mouse:
#                            any test that shows top-level windows (a shown window
#                            takes the foreground from whatever test has it) or
#                            injects input
#   engine_settings_file   - qx.ini in the Windows folder (the editor's settings, the
#                            file the stand-in engine names)
#   dlgedit_settings_file  - QXD220EX.INI in the Windows folder (the dialog editor's)
set(QX_TEST_RESOURCES clipboard input_focus engine_settings_file dlgedit_settings_file)

# Calls that use each shared resource: a test source that makes one of them
# without declaring the resource stops the configuration, so an undeclared user
# is found when it is written, not by a random failure in CI.
set(QX_USES_clipboard "OpenClipboard|GetClipboardData|SetClipboardData|EmptyClipboard|IsClipboardFormatAvailable")
set(QX_USES_input_focus "WS_VISIBLE|ShowWindow|SetCursorPos|mouse_event|SendInput|keybd_event|SetForegroundWindow|GetForegroundWindow|SetFocus|GetFocus|SetActiveWindow|GetActiveWindow|BringWindowToTop|_qxEditorRun")
set(QX_USES_engine_settings_file "_qxEditorRun|qxe220ex\\.dll|qxhost\\.exe|QxeditApp")
set(QX_USES_dlgedit_settings_file "QXD220EX|DlgEditorApp")
function(qx_check_shared_resources name declared)
  foreach(source ${ARGN})
    if(NOT source MATCHES "\\.(cpp|h)$")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(dir "${path}" DIRECTORY)
    file(READ "${path}" text)
    # The test's own helper headers (beside it, or in a part's tests folder)
    # count as the test's code.
    string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
    foreach(include ${includes})
      string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" header "${include}")
      if(EXISTS "${dir}/${header}")
        file(READ "${dir}/${header}" more)
        string(APPEND text "${more}")
      elseif(header MATCHES "/tests/" AND EXISTS "${CMAKE_SOURCE_DIR}/${header}")
        file(READ "${CMAKE_SOURCE_DIR}/${header}" more)
        string(APPEND text "${more}")
      endif()
    endforeach()
    foreach(resource ${QX_TEST_RESOURCES})
      if(NOT resource IN_LIST declared AND text MATCHES "${QX_USES_${resource}}")
        message(FATAL_ERROR "${name}: ${source} uses '${CMAKE_MATCH_0}' (the shared ${resource}); "
                            "add RESOURCE_LOCK ${resource} to its qx_win32_test")
      endif()
    endforeach()
  endforeach()
endfunction()
function(qx_win32_test name)
  if(NOT QX_WIN32)
    return()
  endif()
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;DEPENDS;RESOURCE_LOCK" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} gmock gtest)
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(${name} PROPERTIES LABELS win32 TIMEOUT ${A_TIMEOUT}
                       ENVIRONMENT "QX_TEST_TIMEOUT=${A_TIMEOUT}")
  foreach(resource ${A_RESOURCE_LOCK})
    if(NOT resource IN_LIST QX_TEST_RESOURCES)
      message(FATAL_ERROR "${name}: unknown shared resource '${resource}' (known: ${QX_TEST_RESOURCES})")
    endif()
  endforeach()
  qx_check_shared_resources(${name} "${A_RESOURCE_LOCK}" ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  if(A_RESOURCE_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${A_RESOURCE_LOCK}")
  endif()
endfunction()

# qx_benchmark(NAME SOURCES... [LIBS ...])
# A Google Benchmark program; only in a tree configured with QX_BENCH=ON.
function(qx_benchmark name)
  if(NOT QX_BENCH OR QX_WIN32)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
endfunction()

# qx_fuzzer(NAME SOURCES... [LIBS ...] [SECONDS n])
# A libFuzzer target; only in the fuzz tree, where CTest runs it briefly.
function(qx_fuzzer name)
  if(NOT QX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT A_SECONDS)
    set(A_SECONDS 20)
  endif()
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${A_SECONDS} -rss_limit_mb=2048 ${corpus})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()
