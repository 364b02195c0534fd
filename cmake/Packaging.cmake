# Installs Quillmere like a desktop application and packages it as a Debian
# package with CPack: `cpack -G DEB` in the build folder makes
# quillmere_<version>_amd64.deb. The Oracle client stays outside the package.
include(GNUInstallDirs)

set(QM_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(QM_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillmere)

install(FILES ${QM_PACKAGING_DIR}/quillmere.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${QM_PACKAGING_DIR}/quillmere-mime.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages
        RENAME quillmere.xml)
install(FILES ${QM_PACKAGING_DIR}/icons/quillmere.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${QM_PACKAGING_DIR}/icons/quillmere-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps RENAME quillmere.png)
endforeach()

# The manual page is made from the program's own --help and --version text,
# so the two never disagree.
find_program(QM_HELP2MAN help2man)
set(QM_MANPAGE ${CMAKE_BINARY_DIR}/packaging/quillmere.1)
if(QM_HELP2MAN)
  add_custom_command(
    OUTPUT ${QM_MANPAGE}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${QM_HELP2MAN} --no-info --no-discard-stderr --section=1
            --name "copy MongoDB documents into Oracle and PostgreSQL tables"
            --include ${QM_PACKAGING_DIR}/quillmere.h2m --output ${QM_MANPAGE} $<TARGET_FILE:quillmere>
    COMMAND gzip -9nf ${QM_MANPAGE}
    DEPENDS quillmere ${QM_PACKAGING_DIR}/quillmere.h2m
    COMMENT "Manual page quillmere(1) from quillmere --help")
  add_custom_target(manpage ALL DEPENDS ${QM_MANPAGE}.gz)
  install(FILES ${QM_MANPAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Debian wants the changelog compressed without a time stamp.
set(QM_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${QM_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E copy ${QM_PACKAGING_DIR}/changelog ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${QM_PACKAGING_DIR}/changelog)
add_custom_target(changelog ALL DEPENDS ${QM_CHANGELOG})
install(FILES ${QM_CHANGELOG} ${QM_PACKAGING_DIR}/copyright DESTINATION ${QM_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${QM_DOC_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${QM_DOC_DIR}
        FILES_MATCHING PATTERN "*.md" PATTERN "*.html" PATTERN "*.png" PATTERN "*.css"
        PATTERN "layers.md" EXCLUDE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR Brindlex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Brindlex <support@brindlex.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copy MongoDB documents into Oracle and PostgreSQL tables")
# The synopsis is the summary above; this is the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quillmere copies MongoDB collections and query results into Oracle tables
(and PostgreSQL tables). A DBA prepares a conversion - collection to table,
query to table, similar collections to one table, or collections to tables -
saves it as a session file and runs it at once or unattended from the
command line, a batch file or a scheduled task. Rows the target refuses go
to a bad-row file; nothing is dropped without a word.

Oracle is reached through an installed Oracle Instant Client, which is not
part of this package.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.brindlex.com/quillmere")
# Dependencies come from the shared libraries the program links
# (Qt 6 base and widgets, libpq, libssh, OpenSSL, ...).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no link shows it: the window system's platform plugins.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "oracle-instantclient-basic")
# Only the program and its files: no tests, test servers or fake libraries.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Quillmere;ALL;/")
include(CPack)
