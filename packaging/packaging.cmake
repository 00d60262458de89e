# Installing the programs and the Debian package (scripts/package): both programs, the
# desktop entry with its icons and MIME globs, the AppStream metainfo, the manual pages, the
# bash completion and the package's own documents.
include(GNUInstallDirs)

# `cmake --install` and cpack install what is built; scripts/package builds only the
# targets the package holds, not every test and benchmark.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(TESSAPORT_APP_ID io.github.tessaport.Tessaport)
set(TESSAPORT_MAINTAINER "Tessaport developers <tessaport@example.org>"
    CACHE STRING "The package's maintainer: name <address>")

set(packaging_source ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_out})

# The files made from the sources: the manual pages and the changelog gzipped as Debian
# keeps them (-n: no name or time stamp, so the same source gives the same bytes), and the
# 256-pixel icon rendered from the SVG.
set(VERSION ${PROJECT_VERSION})
set(MAINTAINER ${TESSAPORT_MAINTAINER})
set(packaging_files)
foreach(page tessaport.1 tessaport-cli.1)
  configure_file(${packaging_source}/${page} ${packaging_out}/${page} @ONLY)
  list(APPEND packaging_files ${packaging_out}/${page}.gz)
endforeach()
configure_file(${packaging_source}/changelog.in ${packaging_out}/changelog @ONLY)
list(APPEND packaging_files ${packaging_out}/changelog.gz)
foreach(file IN LISTS packaging_files)
  string(REGEX REPLACE "\\.gz$" "" plain ${file})
  add_custom_command(OUTPUT ${file} COMMAND gzip -9nc ${plain} > ${file} DEPENDS ${plain} VERBATIM)
endforeach()

set(icon_svg ${PROJECT_SOURCE_DIR}/resources/icons/tessaport.svg)
set(icon_png ${packaging_out}/tessaport-256.png)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  add_custom_command(OUTPUT ${icon_png}
    COMMAND ${RSVG_CONVERT} --width 256 --height 256 --output ${icon_png} ${icon_svg}
    DEPENDS ${icon_svg} VERBATIM)
  list(APPEND packaging_files ${icon_png})
else()
  message(STATUS "rsvg-convert not found (librsvg2-bin): the package has no 256-pixel icon")
endif()
add_custom_target(packaging_files ALL DEPENDS ${packaging_files})

# What is installed.
install(TARGETS tessaport-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging_out}/tessaport-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_source}/tessaport-cli.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tessaport-cli)
install(FILES ${packaging_source}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${packaging_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(TARGET tessaport)
  install(TARGETS tessaport RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${packaging_out}/tessaport.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${packaging_source}/tessaport.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${packaging_source}/${TESSAPORT_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${packaging_source}/tessaport-mime.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tessaport.xml)
  install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  if(RSVG_CONVERT)
    install(FILES ${icon_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
      RENAME tessaport.png)
  endif()
endif()

# The checks of what the package ships: the package itself (lintian and the validators), the
# manual page against each command's --help, the bash completion, and the README's command
# lines run against the demo images.
if(TESSAPORT_TESTS AND TARGET tessaport)
  set(packaging_tests ${PROJECT_SOURCE_DIR}/tests/packaging)
  add_test(NAME package COMMAND ${packaging_tests}/package_test.sh ${PROJECT_BINARY_DIR}
    ${PROJECT_VERSION})
  add_test(NAME man_page_options COMMAND ${packaging_tests}/man_page_test.sh
    $<TARGET_FILE:tessaport-cli> ${packaging_source}/tessaport-cli.1)
  add_test(NAME bash_completion COMMAND ${packaging_tests}/completion_test.sh
    $<TARGET_FILE:tessaport-cli> ${packaging_source}/tessaport-cli.bash-completion
    ${PROJECT_SOURCE_DIR}/scripts/demo)
  set_tests_properties(package man_page_options bash_completion PROPERTIES
    LABELS package SKIP_RETURN_CODE 77 TIMEOUT 600)
  add_test(NAME readme_examples COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-readme
    $<TARGET_FILE:tessaport-cli>)
  set_tests_properties(readme_examples PROPERTIES LABELS docs SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()

# The Debian package: tessaport_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaport)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "read and write classic Macintosh HFS disks")
# CPack puts the summary above the description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Tessaport reads and writes the HFS volumes of classic Macintosh computers:
on floppy, CD and hard-disk images (partitioned or not, DiskCopy 4.2 images
included) and on the machine's own drives. It copies files both ways, with
MacBinary, BinHex, text and MacPaint/PCX translations, makes folders,
deletes, formats and checks volumes.
.
This package holds the desktop program tessaport (Qt 6) and tessaport-cli,
its command-line companion.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TESSAPORT_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (Qt 6 among them) come from dpkg-shlibdeps; Qt finds
# its window-system plugins at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
