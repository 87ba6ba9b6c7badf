# Runs the transfer bench at a small size and checks that its result file
# names every upload's time, its floors' times and the ratios as numbers
# (no figure is judged).
file(REMOVE ${RESULT})
execute_process(COMMAND ${BENCH} --result ${RESULT} --rounds 1 --count 3 --bytes 65536
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "bdh_transfer_bench failed: ${status}")
endif()
file(READ ${RESULT} figures)
foreach(scenario picture files large)
  foreach(name upload_ms raw_tcp_ms segments_ms digests_ms ratio ratio_to_segments
               ratio_to_segments_and_digests)
    if(NOT figures MATCHES "(^|\n)${scenario}_${name}=[0-9]+(\\.[0-9]+)?(e[-+]?[0-9]+)?\n")
      message(FATAL_ERROR "${scenario}_${name} missing from the result file:\n${figures}")
    endif()
  endforeach()
endforeach()
