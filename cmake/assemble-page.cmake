# Assembles the page sources into the one document the host serves.
# Run as: cmake -DSRC_DIR=... -DOUT_DIR=... -P assemble-page.cmake
# Output: OUT_DIR/index.html and OUT_DIR/host-bridge.js, byte-identical for identical sources.
include("${CMAKE_CURRENT_LIST_DIR}/page-manifest.cmake")

tarnivo_read_page_manifest("${SRC_DIR}/page.manifest" "${SRC_DIR}" parts)

foreach(region head style body script global after)
  set(text_${region} "")
endforeach()

foreach(part IN LISTS parts)
  string(FIND "${part}" "|" bar)
  string(SUBSTRING "${part}" 0 ${bar} region)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${part}" ${start} -1 path)
  file(RELATIVE_PATH rel "${SRC_DIR}" "${path}")
  file(READ "${path}" content)
  if(region STREQUAL "style" OR region STREQUAL "script" OR region STREQUAL "global")
    set(marker "/* ~~ ${rel} ~~ */\n")
  else()
    set(marker "<!--~~ ${rel} ~~-->\n")
  endif()
  if(NOT content MATCHES "\n$" AND NOT content STREQUAL "")
    string(APPEND content "\n")
  endif()
  string(APPEND text_${region} "${marker}${content}")
endforeach()

set(doc "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n")
string(APPEND doc "${text_head}")
string(APPEND doc "<style id=\"qv-unified\">\n${text_style}</style>\n</head>\n<body>\n")
string(APPEND doc "${text_body}")
# The closing line of the main closure carries a marker, so that tools and tests that serve a changed copy
# of the page can put code inside the closure without guessing where it ends.
set(closure_end_marker "/* ~~ end of the main closure ~~ */")
string(APPEND doc "<script>\n(function () {\n'use strict';\n${text_script}${closure_end_marker}\n})();\n${text_global}</script>\n")
string(APPEND doc "${text_after}")
string(APPEND doc "<script src=\"host-bridge.js\"></script>\n</body>\n</html>\n")

file(MAKE_DIRECTORY "${OUT_DIR}")
file(WRITE "${OUT_DIR}/index.html.tmp" "${doc}")
file(RENAME "${OUT_DIR}/index.html.tmp" "${OUT_DIR}/index.html")
configure_file("${SRC_DIR}/host-bridge.js" "${OUT_DIR}/host-bridge.js" COPYONLY)
