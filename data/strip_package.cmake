# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on the files about to be packed: strips the programs as Debian's dh_strip does.
find_program(STRIP_PROGRAM NAMES strip REQUIRED)
file(GLOB programs "${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${STRIP_PROGRAM} --remove-section=.comment --remove-section=.note
                          --strip-unneeded ${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
