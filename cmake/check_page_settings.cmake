# Refuses a prebuilt page (MIRABONT_WEB_DIST) whose build settings differ from this build's:
# the page would open attachment links and show store codes for other hosts than the native
# side uses. BUILT: the settings file the page build left beside its output; WANTED: ours.
if(NOT EXISTS "${BUILT}")
  message(FATAL_ERROR "The prebuilt page has no settings file (${BUILT}); build it through CMake.")
endif()
file(READ "${BUILT}" built)
file(READ "${WANTED}" wanted)
if(NOT built STREQUAL wanted)
  message(FATAL_ERROR "The prebuilt page was built with other settings.\nIt has:\n${built}This build has:\n${wanted}")
endif()
