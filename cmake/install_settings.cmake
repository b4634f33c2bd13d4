# Run by the install once the files are in place: stores the settings in the
# installed hview, puts the zsh completion where zsh looks under this prefix,
# and names the installed places in the manual page, all from the prefix
# this install lands under. The variables are set just before this script,
# in CMakeLists.txt.

function(installed_dir var dir)
  if(IS_ABSOLUTE "${dir}")
    set(${var} "${dir}" PARENT_SCOPE)
  else()
    set(${var} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
installed_dir(bindir "${bindir}")
installed_dir(mandir "${mandir}")
installed_dir(docdir "${docdir}")
installed_dir(datadir "${datadir}")

foreach(value stored_path stored_suffix stored_pager)
  string(REPLACE "@PREFIX@" "${CMAKE_INSTALL_PREFIX}" ${value} "${${value}}")
  string(REPLACE "@DOCDIR@" "${docdir}" ${value} "${${value}}")
endforeach()

set(program "$ENV{DESTDIR}${bindir}/${hview_file}")
message(STATUS "Storing settings: ${program}")
execute_process(COMMAND "${store_tool}" "${program}" "${stored_path}" "${stored_suffix}"
                        "${stored_pager}"
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the settings could not be stored in ${program}")
endif()

# zsh's own default fpath holds <prefix>/share/zsh/site-functions for the
# prefix it was built with (/usr/local, and Debian's zsh too); Debian keeps
# /usr/share/zsh/vendor-completions for its packages, so /usr gets that one.
string(REGEX REPLACE "/+$" "" prefix "${CMAKE_INSTALL_PREFIX}")
if(prefix STREQUAL "/usr")
  set(zshdir "${datadir}/zsh/vendor-completions")
else()
  set(zshdir "${datadir}/zsh/site-functions")
endif()
file(INSTALL "${zsh_completion}" DESTINATION "${zshdir}")

set(page "$ENV{DESTDIR}${mandir}/man1/hview.1")
if(EXISTS "${page}")
  file(READ "${page}" text)
  string(REPLACE "@BINDIR@" "${bindir}" text "${text}")
  string(REPLACE "@DOCDIR@" "${docdir}" text "${text}")
  string(REPLACE "@DATADIR@" "${datadir}" text "${text}")
  string(REPLACE "-" "\\-" zshdir_roff "${zshdir}")
  string(REPLACE "@ZSHDIR@" "${zshdir_roff}" text "${text}")
  file(WRITE "${page}" "${text}")
endif()
