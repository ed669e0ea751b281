# Packages, made with CPack from the install rules:
#   Linux:   cpack --config build/CPackConfig.cmake        -> areaflag_<version>-1_<arch>.deb
#   Windows: cpack --config build-win/CPackConfig.cmake    -> areaflag-<version>-windows-x86_64.zip
set(CPACK_PACKAGE_NAME areaflag)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "areaflag")
set(CPACK_PACKAGE_CONTACT "areaflag maintainers <maintainers@areaflag.invalid>"
  CACHE STRING "Maintainer named in the packages")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "set or clear flag bit 4 in a range of file area records")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME areaflag-${PROJECT_VERSION}-windows-x86_64)
  # README.txt is written for Windows, its table of messages and failure numbers with
  # Windows' advice. Line ends for Notepad.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows-readme.txt.in
    ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE WIN32)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt
    @ONLY NEWLINE_STYLE WIN32)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The library dependencies as dpkg-shlibdeps finds them in the programs.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # CPack puts the summary above this and indents every line by one blank: each line
  # stays within 80 columns so.
  set(CPACK_PACKAGE_DESCRIPTION
    "areaflag reads a four-line configuration, checks the range of areas
against the records of MWORK/FAREA.DAT, backs the file up to FAREA.001
through the command interpreter named by COMSPEC, and changes bit 4 of
the Flags byte of every record in the range. areaflag-cmd is the small
interpreter that makes the backup on Linux; areaflag-list shows the
records, rehearses a run and compares two data files, reading only.")

  include(${CMAKE_CURRENT_LIST_DIR}/dpkg_build_flags.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/debian_docs.cmake)
endif()

include(CPack)
