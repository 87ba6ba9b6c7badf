# Runs one bench at a small size and checks that it still works, judging no
# figure: it ends with status 0, its first line says what its floor is, it
# reaches its last line (LAST: a regular expression that must match at the
# start of a line of its output, the line the bench prints last), and
# neither the bench nor a sanitizer reports an error (a line starting with
# "error: ", or FAIL_REGEX).
#
#   -DCOMMAND=<program|argument|...> -DLAST=<regex> -DWORKDIR=<folder>
#   [-DFAIL_REGEX=<regex>]
string(REPLACE "|" ";" command "${COMMAND}")
list(JOIN command " " shown)
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
execute_process(COMMAND ${command}
                WORKING_DIRECTORY "${WORKDIR}"
                RESULT_VARIABLE status
                OUTPUT_VARIABLE out
                ERROR_VARIABLE err
                TIMEOUT 280)

set(problems "")
if(NOT status STREQUAL "0")
  list(APPEND problems "it ended with status ${status}")
endif()
if(NOT out MATCHES "^floor: ")
  list(APPEND problems "its first line does not say what its floor is")
endif()
if(NOT out MATCHES "(^|\n)${LAST}")
  list(APPEND problems "it did not print its last line (${LAST})")
endif()
foreach(stream out err)
  if(${stream} MATCHES "(^|\n)(error: [^\n]*)")
    list(APPEND problems "it printed \"${CMAKE_MATCH_2}\"")
  endif()
  if(FAIL_REGEX AND ${stream} MATCHES "${FAIL_REGEX}")
    list(APPEND problems "a sanitizer reported (${CMAKE_MATCH_0})")
  endif()
endforeach()

if(problems)
  # The last lines of each stream, to show where it stopped.
  foreach(stream out err)
    # Semicolons would split the lines as a list.
    string(REPLACE ";" "," text "${${stream}}")
    string(REGEX MATCHALL "[^\n]*\n" lines "${text}")
    list(LENGTH lines count)
    set(tail "")
    if(count GREATER 0)
      math(EXPR first "${count} - 30")
      if(first LESS 0)
        set(first 0)
      endif()
      math(EXPR last "${count} - 1")
      foreach(i RANGE ${first} ${last})
        list(GET lines ${i} line)
        string(APPEND tail "  ${line}")
      endforeach()
    endif()
    set(tail_${stream} "${tail}")
  endforeach()
  list(JOIN problems "; " why)
  message(FATAL_ERROR "${shown}: ${why}\n"
                      "standard output, last lines:\n${tail_out}"
                      "standard error, last lines:\n${tail_err}")
endif()
message(STATUS "${shown}: reached its last line")
