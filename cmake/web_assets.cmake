# Builds the page with Vite and turns its files into the compiled-in asset set.
# The page build reruns whenever a page source, its configuration, its lock file or one of the
# settings it shares with the native side changes. Those settings reach it only here, through
# its environment; Vite refuses a release build without them. A page built elsewhere and
# given as MIRABONT_WEB_DIST must have been built with the same settings.
set(WEB_DIR ${CMAKE_SOURCE_DIR}/app/web)
set(GEN_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${GEN_DIR})

set(PAGE_SETTINGS
  MIRABONT_API_HOST=${MIRABONT_API_HOST}
  MIRABONT_APP_STORE_PAGE=${MIRABONT_APP_STORE_PAGE}
  MIRABONT_PLAY_STORE_PAGE=${MIRABONT_PLAY_STORE_PAGE})
list(JOIN PAGE_SETTINGS "\n" PAGE_SETTINGS_TEXT)
# Written only when it changes, so that an unchanged configure does not rebuild the page.
file(CONFIGURE OUTPUT ${GEN_DIR}/page-settings.txt CONTENT "${PAGE_SETTINGS_TEXT}\n" @ONLY)

if(MIRABONT_WEB_DIST)
  set(WEB_DIST ${MIRABONT_WEB_DIST})
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/web-dist.stamp
    COMMAND ${CMAKE_COMMAND} -DBUILT=${WEB_DIST}.settings -DWANTED=${GEN_DIR}/page-settings.txt
            -P ${CMAKE_SOURCE_DIR}/cmake/check_page_settings.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/web-dist.stamp
    # The settings file is written anew by every page build, so a rebuilt page is packed again.
    DEPENDS ${GEN_DIR}/page-settings.txt ${WEB_DIST}.settings ${CMAKE_SOURCE_DIR}/cmake/check_page_settings.cmake
    COMMENT "Checking the prebuilt page's settings"
    VERBATIM)
  set(WEB_STAMP_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/web-dist.stamp)
else()
  set(WEB_DIST ${CMAKE_CURRENT_BINARY_DIR}/web-dist)
  file(GLOB_RECURSE WEB_INPUTS CONFIGURE_DEPENDS
    ${WEB_DIR}/src/* ${WEB_DIR}/public/* ${WEB_DIR}/index.html ${WEB_DIR}/vite.config.ts
    ${WEB_DIR}/tsconfig.json ${WEB_DIR}/package-lock.json)
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/web-dist.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${WEB_DIST}
    COMMAND ${MIRABONT_NODE_ENV} ${PAGE_SETTINGS}
            ${MIRABONT_NPM} run --silent build -- --outDir ${WEB_DIST} --emptyOutDir --logLevel warn
    COMMAND ${CMAKE_COMMAND} -E copy ${GEN_DIR}/page-settings.txt ${WEB_DIST}.settings
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/web-dist.stamp
    WORKING_DIRECTORY ${WEB_DIR}
    DEPENDS ${WEB_INPUTS} ${GEN_DIR}/page-settings.txt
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
