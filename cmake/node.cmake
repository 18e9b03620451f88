# The Node.js that builds and tests the page: the system's when the page's tools accept it,
# else the pinned one that tools/install-node put in the toolchain folder. Every command that
# runs node, npm or a page tool gets its folder first on PATH (MIRABONT_NODE_ENV for build
# commands, MIRABONT_NODE_PATH_MODIFICATION for tests).
set(MIRABONT_TOOLCHAIN_DIR "${CMAKE_SOURCE_DIR}/build/toolchain" CACHE PATH
  "Where tools/install-node puts the pinned Node.js when the system's is too old")
execute_process(
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/node-path ${MIRABONT_TOOLCHAIN_DIR}
  OUTPUT_VARIABLE MIRABONT_NODE_BIN
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE node_found)
if(NOT node_found EQUAL 0)
  message(FATAL_ERROR "No Node.js that the page's tools accept (20.19 or later): run tools/install-deps, "
    "or tools/install-node, which puts one in ${MIRABONT_TOOLCHAIN_DIR}")
endif()
message(STATUS "Node.js for the page: ${MIRABONT_NODE_BIN}")
set(MIRABONT_NODE ${MIRABONT_NODE_BIN}/node)
# The npm beside that Node.js (the pinned install brings its own), else the one on PATH.
if(EXISTS ${MIRABONT_NODE_BIN}/npm)
  set(MIRABONT_NPM ${MIRABONT_NODE_BIN}/npm)
else()
  find_program(MIRABONT_NPM npm REQUIRED)
endif()
set(MIRABONT_NODE_ENV ${CMAKE_COMMAND} -E env "PATH=${MIRABONT_NODE_BIN}:$ENV{PATH}")
set(MIRABONT_NODE_PATH_MODIFICATION "PATH=path_list_prepend:${MIRABONT_NODE_BIN}")
