# The text engine's face folder script (SCRIPT) on scratch faces in
# SCRATCH: every build runs it, and it makes the folder anew exactly when
# a listed face came, went or was replaced (at any file time, as a package
# installs it), linking only the faces that are there. FACE and OTHER are
# two faces of different sizes to copy.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/machine)
set(a ${SCRATCH}/machine/A.ttf)
set(b ${SCRATCH}/machine/B.ttf)
set(folder ${SCRATCH}/fonts)

# A face copied in place with a file time long past.
function(install_face from to)
  file(COPY_FILE ${from} ${to})
  execute_process(COMMAND touch -d @946684800 ${to} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "touch failed on ${to}")
  endif()
endfunction()

# One build's run of the script, then the folder's links and whether a
# mark left in the folder before the run is still there.
function(build step links kept)
  file(WRITE ${folder}/faces/mark "")
  execute_process(COMMAND ${CMAKE_COMMAND} "-DFACES=${a}|${b}" -DFOLDER=${folder} -DFC_CACHE= -P ${SCRIPT}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${step}: the script failed (${status}): ${output}")
  endif()
  file(GLOB found RELATIVE ${folder}/faces ${folder}/faces/*.ttf)
  list(SORT found)
  if(NOT "${found}" STREQUAL "${links}")
    message(FATAL_ERROR "${step}: links [${found}], not [${links}]")
  endif()
  foreach(link IN LISTS found)
    if(NOT EXISTS ${folder}/faces/${link})
      message(FATAL_ERROR "${step}: the link ${link} leads nowhere")
    endif()
  endforeach()
  if(EXISTS ${folder}/faces/mark)
    set(was_kept TRUE)
  else()
    set(was_kept FALSE)
  endif()
  if(NOT was_kept STREQUAL kept)
    message(FATAL_ERROR "${step}: folder kept ${was_kept}, not ${kept}")
  endif()
  if(NOT EXISTS ${folder}/cache.stamp)
    message(FATAL_ERROR "${step}: no stamp")
  endif()
endfunction()

install_face(${FACE} ${a})
build("the first build, B not installed" "A.ttf" FALSE)
build("nothing changed" "A.ttf" TRUE)
install_face(${OTHER} ${b})
build("B installed" "A.ttf;B.ttf" FALSE)
build("nothing changed again" "A.ttf;B.ttf" TRUE)
file(REMOVE ${a})
install_face(${OTHER} ${a})
build("A replaced by a face of another size" "A.ttf;B.ttf" FALSE)
file(REMOVE ${b})
build("B removed" "A.ttf" FALSE)
message(STATUS "face folder: every step as expected")
