# Runs the transfer bench at a small size and checks that its result file
# names both times and their ratio as numbers.
file(REMOVE ${RESULT})
execute_process(COMMAND ${BENCH} ${RESULT} 3 65536 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "bdh_transfer_bench failed: ${status}")
endif()
file(READ ${RESULT} figures)
foreach(name bdh_upload_ms raw_tcp_ms ratio)
  if(NOT figures MATCHES "(^|\n)${name}=[0-9]+(\\.[0-9]+)?(e[-+]?[0-9]+)?\n")
    message(FATAL_ERROR "${name} missing from the result file:\n${figures}")
  endif()
endforeach()
