# What ships beside the program (the man page, the licence, README and NEWS), where it installs,
# and the Debian package that CPack makes of it.

set(MORVANT_MAINTAINER "the morvant authors <morvant@example.org>"
    CACHE STRING "Maintainer of the Debian package: name <address>")

# The copyright file in the machine-readable format Debian reads, with the licence from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE MORVANT_LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${MORVANT_LICENSE}")
set(MORVANT_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" MORVANT_LICENSE_TEXT "${MORVANT_LICENSE}")
string(STRIP "${MORVANT_LICENSE_TEXT}" MORVANT_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" MORVANT_LICENSE_TEXT "${MORVANT_LICENSE_TEXT}")
string(REPLACE "\n" "\n " MORVANT_LICENSE_TEXT " ${MORVANT_LICENSE_TEXT}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${PROJECT_BINARY_DIR}/doc/copyright @ONLY)

# The man page and the change log go out compressed as Debian wants them: at the highest level,
# with no name or time stamp inside, so the same sources give the same bytes.
find_program(MORVANT_GZIP gzip REQUIRED)
set(MORVANT_MAN_PAGE ${PROJECT_BINARY_DIR}/doc/morvant.1.gz)
set(MORVANT_CHANGELOG ${PROJECT_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${MORVANT_MAN_PAGE}
                   COMMAND ${MORVANT_GZIP} -9nc ${PROJECT_SOURCE_DIR}/docs/morvant.1 > ${MORVANT_MAN_PAGE}
                   DEPENDS ${PROJECT_SOURCE_DIR}/docs/morvant.1)
add_custom_command(OUTPUT ${MORVANT_CHANGELOG}
                   COMMAND ${MORVANT_GZIP} -9nc ${PROJECT_SOURCE_DIR}/NEWS > ${MORVANT_CHANGELOG}
                   DEPENDS ${PROJECT_SOURCE_DIR}/NEWS)
add_custom_target(morvant_docs ALL DEPENDS ${MORVANT_MAN_PAGE} ${MORVANT_CHANGELOG})

include(GNUInstallDirs)
if(TARGET morvant)
  install(TARGETS morvant RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${MORVANT_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/doc/copyright ${PROJECT_SOURCE_DIR}/README.md ${MORVANT_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvant)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the morvant authors")
set(CPACK_PACKAGE_CONTACT "${MORVANT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "morvant shows one existing file a 256-byte page at a time on a fixed 80 x 25
screen in the style of a PC text console, as hex pairs and as code page 437
characters, and changes it in place when a page is saved. It holds one page in
memory, so it starts at once on a file of any size, and it never creates,
truncates or shortens a file. Hex and character mode, going to a decimal
address, viewing and writing 16-bit integers and 32-bit reals.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
