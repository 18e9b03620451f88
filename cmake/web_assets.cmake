# Builds the page with Vite and turns its files into the compiled-in asset set.
# The page build reruns whenever a page source, its configuration or its lock file changes.
set(WEB_DIR ${CMAKE_SOURCE_DIR}/app/web)
set(GEN_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${GEN_DIR})

if(MIRABONT_WEB_DIST)
  set(WEB_DIST ${MIRABONT_WEB_DIST})
  set(WEB_STAMP_DEPENDS "")
else()
  set(WEB_DIST ${CMAKE_CURRENT_BINARY_DIR}/web-dist)
  file(GLOB_RECURSE WEB_INPUTS CONFIGURE_DEPENDS
    ${WEB_DIR}/src/* ${WEB_DIR}/public/* ${WEB_DIR}/index.html ${WEB_DIR}/vite.config.ts
    ${WEB_DIR}/tsconfig.json ${WEB_DIR}/package-lock.json)
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/web-dist.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${WEB_DIST}
    COMMAND ${MIRABONT_NODE_ENV} ${MIRABONT_NPM} run --silent build -- --outDir ${WEB_DIST} --emptyOutDir --logLevel warn
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/web-dist.stamp
    WORKING_DIRECTORY ${WEB_DIR}
    DEPENDS ${WEB_INPUTS}
    COMMENT "Building the page with Vite"
    VERBATIM)
  set(WEB_STAMP_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/web-dist.stamp)
endif()

add_custom_command(
  OUTPUT ${GEN_DIR}/web_assets.cpp ${GEN_DIR}/web_assets.bin
  COMMAND ${MIRABONT_NODE} ${CMAKE_SOURCE_DIR}/app/config/gen-assets.mjs ${WEB_DIST} ${GEN_DIR}
  DEPENDS ${WEB_STAMP_DEPENDS} ${CMAKE_SOURCE_DIR}/app/config/gen-assets.mjs
  COMMENT "Compressing the page into the asset set"
  VERBATIM)

# The compressed bytes are pulled in by the assembler, which is far quicker than compiling
# a megabyte-sized array initialiser.
file(WRITE ${GEN_DIR}/web_assets_blob.S.in
"  .section .rodata
  .global mirabont_asset_blob
  .global mirabont_asset_blob_end
  .balign 16
mirabont_asset_blob:
  .incbin \"${GEN_DIR}/web_assets.bin\"
mirabont_asset_blob_end:
  .section .note.GNU-stack,\"\",@progbits
")
configure_file(${GEN_DIR}/web_assets_blob.S.in ${GEN_DIR}/web_assets_blob.S COPYONLY)
set_source_files_properties(${GEN_DIR}/web_assets_blob.S PROPERTIES OBJECT_DEPENDS ${GEN_DIR}/web_assets.bin)
set(WEB_ASSET_SOURCES ${GEN_DIR}/web_assets.cpp ${GEN_DIR}/web_assets_blob.S)
# The page and its asset set alone, without compiling the program.
add_custom_target(web_assets DEPENDS ${GEN_DIR}/web_assets.cpp ${GEN_DIR}/web_assets.bin)
