# The footer texts of the HTML list reach the core as a generated header, with
# each cache value escaped as a C string.
foreach(part CREDIT CONTACT AUTHOR HOMEPAGE)
  set(value "${KORIMBA_FOOTER_${part}}")
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  set(KORIMBA_FOOTER_${part}_C "${value}")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/FooterValues.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/core/output/FooterValues.h @ONLY)
target_include_directories(korimba_core PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
