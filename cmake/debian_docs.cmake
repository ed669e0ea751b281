# The files that only the .deb holds, made at build time and put into its staging tree
# by packaging/deb_staging.cmake.in: in /usr/share/doc/areaflag the copyright in the
# machine-readable form, the package's changelog (changelog.Debian.gz, the form
# dpkg-parsechangelog reads) and the project's own CHANGELOG.md (changelog.gz), both
# compressed with gzip -9n like the manual pages; and lintian's overrides.

# The release date of the package's changelog entry, in the form that changelog takes.
set(AREAFLAG_RELEASE_DATE "Tue, 22 Dec 2026 00:00:00 +0000")
set(AREAFLAG_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})

# The first line names the version of the copyright format by its address; dpkg's own
# copyright file is written in that format, so its first line is taken as it stands.
set(AREAFLAG_COPYRIGHT_FORMAT "")
if(EXISTS /usr/share/doc/dpkg/copyright)
  file(STRINGS /usr/share/doc/dpkg/copyright AREAFLAG_COPYRIGHT_FORMAT
    LIMIT_COUNT 1 REGEX "^Format: .*/copyright-format/1\\.0/?$")
endif()
if(NOT AREAFLAG_COPYRIGHT_FORMAT)
  message(WARNING "No dpkg copyright file to take the copyright format from: "
    "the package's copyright file will lack its Format line")
endif()

# The licence's text from "Permission is hereby granted" on (the title and the
# copyright line above it are the fields' business) as the paragraph's continuation
# lines: each line indented by one blank, an empty line written as " .".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
list(FIND license_lines "Permission is hereby granted, free of charge, to any person obtaining a copy" first)
if(first LESS 0)
  message(FATAL_ERROR "LICENSE does not hold the MIT License's permission notice")
endif()
list(SUBLIST license_lines ${first} -1 license_lines)
set(AREAFLAG_LICENSE_PARAGRAPH "")
foreach(line IN LISTS license_lines)
  if(line STREQUAL "")
    set(line ".")
  endif()
  string(APPEND AREAFLAG_LICENSE_PARAGRAPH " ${line}\n")
endforeach()
string(REGEX REPLACE "\n$" "" AREAFLAG_LICENSE_PARAGRAPH "${AREAFLAG_LICENSE_PARAGRAPH}")

set(doc_dir ${CMAKE_BINARY_DIR}/debian-doc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian-copyright.in ${doc_dir}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian-changelog.in
  ${doc_dir}/changelog.Debian @ONLY)

find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${doc_dir}/changelog.Debian.gz ${doc_dir}/changelog.gz
  COMMAND ${GZIP} -9nkf ${doc_dir}/changelog.Debian
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/CHANGELOG.md
    -DOUTPUT=${doc_dir}/changelog -DPACKAGE_VERSION=${AREAFLAG_DEBIAN_VERSION}
    -P ${PROJECT_SOURCE_DIR}/cmake/packaged_changelog.cmake
  COMMAND ${GZIP} -9nf ${doc_dir}/changelog
  DEPENDS ${doc_dir}/changelog.Debian ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    ${PROJECT_SOURCE_DIR}/cmake/packaged_changelog.cmake
  VERBATIM
  COMMENT "Compressing the changelogs")
add_custom_target(debian_docs ALL DEPENDS ${doc_dir}/changelog.Debian.gz ${doc_dir}/changelog.gz)

set(AREAFLAG_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides)
set(AREAFLAG_DEB_DOC_DIR ${doc_dir})
configure_file(${PROJECT_SOURCE_DIR}/packaging/deb_staging.cmake.in
  ${CMAKE_BINARY_DIR}/deb_staging.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/deb_staging.cmake)
