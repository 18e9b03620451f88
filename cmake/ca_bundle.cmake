# The HTTPS client trusts only this root list, taken from Debian's copy of the Mozilla
# bundle when the program is built, never the machine's trust store at run time.
set(CA_DIR /usr/share/ca-certificates/mozilla)
file(GLOB CA_FILES ${CA_DIR}/*.crt)
if(NOT CA_FILES)
  message(FATAL_ERROR "No root certificates in ${CA_DIR}: install ca-certificates")
endif()
list(SORT CA_FILES)
set(CA_PEM ${CMAKE_CURRENT_BINARY_DIR}/generated/ca_bundle.pem)
set(CA_TEXT "")
foreach(f IN LISTS CA_FILES)
  file(READ ${f} one)
  string(APPEND CA_TEXT "${one}\n")
endforeach()
file(CONFIGURE OUTPUT ${CA_PEM} CONTENT "${CA_TEXT}" @ONLY)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/generated/ca_bundle_blob.S
"  .section .rodata
  .global mirabont_ca_bundle
  .global mirabont_ca_bundle_end
mirabont_ca_bundle:
  .incbin \"${CA_PEM}\"
mirabont_ca_bundle_end:
  .byte 0
  .section .note.GNU-stack,\"\",@progbits
")
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/generated/ca_bundle_blob.S PROPERTIES OBJECT_DEPENDS ${CA_PEM})
set(CA_BUNDLE_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/generated/ca_bundle_blob.S)
