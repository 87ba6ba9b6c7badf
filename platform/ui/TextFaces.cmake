# Keeps the text engine's face folder (FOLDER/faces: a link to each face of
# FACES that is on the machine, the list given joined with "|") and
# fontconfig's cache of it (FOLDER/cache, written with FC_CACHE) in step
# with the faces. Run by every build: it makes both anew, and touches
# FOLDER/cache.stamp, only when the faces are not those it made them of (a
# face installed, removed or replaced since; FOLDER/faces.record keeps the
# path, size and time of each). fontconfig keeps a cache for a folder,
# valid while the folder itself is not changed, whatever its links lead
# to: the folder is made anew whenever a face changes.
string(REPLACE "|" ";" FACES "${FACES}")
file(SHA256 ${CMAKE_CURRENT_LIST_FILE} script)
set(record "${script} ${FC_CACHE}\n")
set(present)
foreach(face IN LISTS FACES)
  if(EXISTS ${face})
    file(SIZE ${face} size)
    file(TIMESTAMP ${face} time "%s" UTC)
    string(APPEND record "${face} ${size} ${time}\n")
    list(APPEND present ${face})
  else()
    string(APPEND record "${face} absent\n")
  endif()
endforeach()
if(EXISTS ${FOLDER}/faces.record AND EXISTS ${FOLDER}/cache.stamp AND IS_DIRECTORY ${FOLDER}/faces)
  file(READ ${FOLDER}/faces.record made)
  if(made STREQUAL record)
    return()
  endif()
endif()
file(REMOVE_RECURSE ${FOLDER}/faces ${FOLDER}/cache)
file(MAKE_DIRECTORY ${FOLDER}/faces ${FOLDER}/cache)
foreach(face IN LISTS present)
  get_filename_component(name ${face} NAME)
  file(CREATE_LINK ${face} ${FOLDER}/faces/${name} SYMBOLIC)
endforeach()
if(FC_CACHE)
  # A configuration that names only this folder and this cache.
  string(REPLACE "&" "&amp;" xml_folder "${FOLDER}")
  string(REPLACE "<" "&lt;" xml_folder "${xml_folder}")
  string(REPLACE ">" "&gt;" xml_folder "${xml_folder}")
  file(WRITE ${FOLDER}/fonts.conf
    "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>${xml_folder}/faces</dir>\n  <cachedir>${xml_folder}/cache</cachedir>\n</fontconfig>\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env FONTCONFIG_FILE=${FOLDER}/fonts.conf ${FC_CACHE}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(WARNING "fc-cache failed (${status}): ${output}; the text engine's first start scans its faces")
  endif()
endif()
file(WRITE ${FOLDER}/faces.record "${record}")
file(TOUCH ${FOLDER}/cache.stamp)
