# Makes the text engine's face folder (FOLDER/faces: a link to each face
# in FACES, given as a list joined with "|") and fontconfig's cache of it
# (FOLDER/cache) with FC_CACHE, then touches FOLDER/cache.stamp.
# fontconfig keeps a cache for a folder, valid while the folder is not
# changed: the folder is made anew whenever a face changes.
string(REPLACE "|" ";" FACES "${FACES}")
file(REMOVE_RECURSE ${FOLDER}/faces ${FOLDER}/cache)
file(MAKE_DIRECTORY ${FOLDER}/faces ${FOLDER}/cache)
foreach(face IN LISTS FACES)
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
file(TOUCH ${FOLDER}/cache.stamp)
