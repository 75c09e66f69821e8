# Runs the built qxrun program on fixtures: standard output, standard error and exit status.
# -DQXRUN=program [-DEMULATOR=runner] -DFIXTURES=dir
# Output is compared without CR (a Windows program writes text mode).
set(failures "")

# run(name status expected_stdout stderr_regex args...)
function(run name status expected errregex)
  execute_process(COMMAND ${EMULATOR} ${QXRUN} ${ARGN}
                  WORKING_DIRECTORY ${FIXTURES}
                  OUTPUT_VARIABLE out
                  ERROR_VARIABLE err
                  RESULT_VARIABLE rc)
  string(REPLACE "\r" "" out "${out}")
  string(REPLACE "\r" "" err "${err}")
  # Lines of the Wine wrapper and its display are not the program's.
  string(REGEX REPLACE "\n(wine|wineserver|X connection)[^\n]*" "" err "\n${err}")
  string(REGEX REPLACE "^\n" "" err "${err}")
  set(bad "")
  if(NOT rc STREQUAL "${status}")
    string(APPEND bad " status ${rc} (expected ${status});")
  endif()
  if(NOT out STREQUAL "${expected}")
    string(APPEND bad " stdout [${out}] (expected [${expected}]);")
  endif()
  if(NOT err MATCHES "${errregex}")
    string(APPEND bad " stderr [${err}] does not match [${errregex}];")
  endif()
  if(bad)
    set(failures "${failures}\n${name}:${bad}" PARENT_SCOPE)
  endif()
endfunction()

run(hello 0 "Hello 1 -2 \nMsgBox: Proceed?\nanswer 6 \nargs=[a b]\n" "^$" hello.bas a b)
run(runerror 1 "before\n" "^runerror.bas:4: error 11: Division by zero\n$" runerror.bas)
run(check 1 ""
    "^compileerrors.bas:2: error 1001: [^\n]*\ncompileerrors.bas:4: error 1001: [^\n]*\ncompileerrors.bas:5: error 1003: Sub or Function not defined: Frobnicate\n$"
    --check compileerrors.bas)
run(tests 1
    "counting\nok TestCounts\nFAIL TestFails: tests.bas:12: error 1020: Assertion failed: arithmetic\nFAIL TestDivides: tests.bas:16: error 11: Division by zero\n1 passed, 2 failed\n"
    "^$" --test tests.bas)
run(timeout 1 "" "^endless.bas:[34]: error: stopped after 0.5 seconds \\(--timeout\\)\n$"
    --timeout 0.5 endless.bas)
run(include 0 " 42 \n" "^$" --include-path inc useslib.bas)
run(usage 2 "" "^qxrun: no script named\nusage: qxrun")

if(failures)
  message(FATAL_ERROR "qxrun cases failed:${failures}")
endif()
