# AREAFLAG_DPKG_BUILDFLAGS=ON builds every program with the flags Debian builds its
# packages with, as dpkg-buildflags gives them with every hardening feature: fortified
# functions, the stack protector, PIE, and relocations read-only and bound at start-up
# (relro, now). The .deb is built this way.
option(AREAFLAG_DPKG_BUILDFLAGS
  "Build with the distribution's flags from dpkg-buildflags, all hardening on" OFF)
if(AREAFLAG_DPKG_BUILDFLAGS)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    # From the source directory, so that the file prefix map names it.
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
        ${DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(dpkg_${kind} UNIX_COMMAND "${flags}")
  endforeach()
  message(STATUS "dpkg-buildflags: ${dpkg_CPPFLAGS} ${dpkg_CXXFLAGS} ${dpkg_LDFLAGS}")
  target_compile_options(areaflag_options INTERFACE
    ${dpkg_CPPFLAGS}
    "$<$<COMPILE_LANGUAGE:C>:${dpkg_CFLAGS}>"
    "$<$<COMPILE_LANGUAGE:CXX>:${dpkg_CXXFLAGS}>")
  target_link_options(areaflag_options INTERFACE ${dpkg_LDFLAGS})
endif()
