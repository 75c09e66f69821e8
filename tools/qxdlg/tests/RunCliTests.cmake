# Runs the built qxdlg on the fixtures: exact output bytes, error lines, exit status.
# -DQXDLG=program [-DEMULATOR=runner] -DFIXTURES=dir -DWORK=scratch dir
# Standard error is compared without CR (a Windows program writes it in text mode).
file(MAKE_DIRECTORY ${WORK})
set(failures "")

# run(name input expected_output expected_status expected_stderr_regex args...)
function(run name input expected status errregex)
  execute_process(COMMAND ${EMULATOR} ${QXDLG} ${ARGN}
                  INPUT_FILE ${FIXTURES}/${input}
                  OUTPUT_FILE ${WORK}/${name}.actual
                  ERROR_VARIABLE err
                  RESULT_VARIABLE rc)
  string(REPLACE "\r" "" err "${err}")
  # Lines of the Wine wrapper and its display are not the program's.
  string(REGEX REPLACE "\n(wine|wineserver|X connection)[^\n]*" "" err "\n${err}")
  string(REGEX REPLACE "^\n" "" err "${err}")
  set(bad "")
  if(NOT rc STREQUAL "${status}")
    string(APPEND bad " status ${rc} (expected ${status});")
  endif()
  if(expected STREQUAL "-")
    file(SIZE ${WORK}/${name}.actual size)
    if(NOT size EQUAL 0)
      string(APPEND bad " output not empty;")
    endif()
  else()
    file(READ ${FIXTURES}/${expected} want HEX)
    file(READ ${WORK}/${name}.actual got HEX)
    if(NOT want STREQUAL got)
      string(APPEND bad " output differs from ${expected} (see ${WORK}/${name}.actual);")
    endif()
  endif()
  if(NOT err MATCHES "${errregex}")
    string(APPEND bad " stderr [${err}] does not match [${errregex}];")
  endif()
  if(bad)
    set(failures "${failures}\n${name}:${bad}" PARENT_SCOPE)
  endif()
endfunction()

run(worked_example worked.dlg worked.dlg 0 "^$")
run(worked_example_file worked.dlg worked.dlg 0 "^$" ${FIXTURES}/worked.dlg)
run(sloppy_block sloppy.dlg sloppy.out 0 "^$")
# Default names never repeat a name read before them, whatever its case or kind.
run(default_names names.dlg names.out 0 "^$")
run(first_error_stops errors.dlg errors-stop.out 1
    "^line 2: Syntax error while parsing this line:\n\nBogus line here\n\nDo you wish to continue\\?\n$")
run(keep_going errors.dlg errors-keep.out 1
    "^line 2: Syntax error[^\n]*\n\nBogus line here\n\n[^\n]*\nline 3: Syntax error[^\n]*\n\nListBox 1,2,3,4,\"no name\"\n\n[^\n]*\n$"
    --keep-going)
run(nesting nested.dlg nested.out 1
    "^line 3: Syntax error. Dialog definitions cannot be nested.\n$" --keep-going)
run(bases base.dlg base-3-5.out 0 "^$" --base 3,5)
run(bad_base base.dlg - 2 "base" --base 0,5)
run(bad_base_form base.dlg - 2 "base" --base 6)
run(unknown_option base.dlg - 2 "usage" --frobnicate)
run(two_files base.dlg - 2 "usage" a b)
run(missing_file base.dlg - 2 "cannot open" ${WORK}/does-not-exist.dlg)

# 256 entries (dialog box included) are read but cannot be written.
set(big "Begin Dialog D 100, 100\r\n")
foreach(i RANGE 1 255)
  string(APPEND big "Text 1,2,3,4,\"a\"\r\n")
endforeach()
file(WRITE ${WORK}/big.dlg "${big}")
run(too_many_entries base.dlg - 1 "^qxdlg: 256 entries; a dialog of more than 255 entries is not written\n$"
    ${WORK}/big.dlg)

if(failures)
  message(FATAL_ERROR "qxdlg failures:${failures}")
endif()
message(STATUS "qxdlg: all cases pass")
