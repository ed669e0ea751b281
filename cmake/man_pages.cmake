# Manual pages are installed compressed (gzip -9n, no name or time stamp inside, so the
# same page always gives the same bytes), as Debian installs them.
function(areaflag_install_man_pages)
  find_program(GZIP gzip REQUIRED)
  foreach(page IN LISTS ARGN)
    get_filename_component(name ${page} NAME)
    set(compressed ${CMAKE_BINARY_DIR}/man/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${page} ${CMAKE_BINARY_DIR}/man/${name}
      COMMAND ${GZIP} -9nf ${CMAKE_BINARY_DIR}/man/${name}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${page}
      VERBATIM
      COMMENT "Compressing ${name}")
    list(APPEND compressed_pages ${compressed})
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${compressed_pages})
  install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
