# Run by CPack between the install into its staging tree and the packing:
# what Debian asks of a package beyond the installed files (the copyright,
# the changelog, a compressed manual page).
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(docdir "${root}/${CPACK_HVIEW_DOCDIR}")
set(source "${CPACK_HVIEW_SOURCE_DIR}/packaging")

# The changelog must speak of the version being packed.
set(version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
file(STRINGS "${source}/changelog.Debian" first LIMIT_COUNT 1)
if(NOT first MATCHES "^hview \\(${version}\\) ")
  message(FATAL_ERROR "packaging/changelog.Debian has no entry for ${version}")
endif()

file(COPY "${source}/copyright" DESTINATION "${docdir}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
configure_file("${source}/changelog.Debian" "${docdir}/changelog.Debian" COPYONLY)

# Compressed at the highest level, with no name or time stamp inside, as
# Debian's tools do it.
foreach(file "${docdir}/changelog.Debian" "${root}/${CPACK_HVIEW_MANDIR}/man1/hview.1")
  file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${file} : gzip failed")
  endif()
endforeach()
