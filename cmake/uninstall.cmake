# Removes exactly the files that the last install recorded in its manifest
# and nothing else: no directory, whatever else the prefix holds.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} : not found; nothing was installed from this build")
endif()
file(STRINGS "${MANIFEST}" files)
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing: ${file}")
    file(REMOVE "${file}")
  else()
    message(STATUS "Already gone: ${file}")
  endif()
endforeach()
