# Run by CPack on the package's tree before it is packed: strips the programs as Debian's
# dh_strip does, without the .comment and .note sections a plain strip leaves.
find_program(STRIP strip REQUIRED)
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/lib/cgi-bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${STRIP} --remove-section=.comment --remove-section=.note ${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
