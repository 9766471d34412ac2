# SPDX-License-Identifier: GPL-3.0-or-later
# The distribution's hardening flags in optimised builds, as dpkg-buildflags gives them to every
# Debian package (with bind-now, which Debian's own packages ask for too): fortified string
# functions, stack protection, read-only relocations resolved at start. Debug builds keep none
# (fortification needs optimisation), nor do sanitizer builds, whose checks overlap them.

set(hardening_compile -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat -Werror=format-security)
set(hardening_link -Wl,-z,relro -Wl,-z,now)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS)
  # Only the hardening among what it gives: the build type sets optimisation and debug information.
  set(ENV{DEB_BUILD_MAINT_OPTIONS} hardening=+bindnow)
  set(hardening_compile)
  set(hardening_link)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${DPKG_BUILDFLAGS} --get ${kind} OUTPUT_VARIABLE flags
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag IN LISTS flags)
      if(flag MATCHES "^-Wl,")
        list(APPEND hardening_link ${flag})
      elseif(flag MATCHES "^(-D_FORTIFY_SOURCE|-fstack-protector|-fstack-clash-protection|-fcf-protection|-Wformat|-Werror=format-security)")
        list(APPEND hardening_compile ${flag})
      endif()
    endforeach()
  endforeach()
  unset(ENV{DEB_BUILD_MAINT_OPTIONS})
endif()

if(NOT KESTROVA_SANITIZE)
  set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  add_compile_options("$<${optimised}:${hardening_compile}>")
  add_link_options("$<${optimised}:${hardening_link}>")
endif()
message(STATUS "Hardening of optimised builds: ${hardening_compile} ${hardening_link}")
