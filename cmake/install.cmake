# What `cmake --install` puts beside the programs, and the Debian package.
#
# The programs find their fonts relative to their own file: an installed one
# in ../share/kelvorin, one run from the build tree in share/kelvorin beside
# it, where the kelvorin_data target keeps a copy of fonts/.
file(GLOB KELVORIN_FONT_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fonts/*)
set(KELVORIN_BUILD_DATA_DIR ${CMAKE_BINARY_DIR}/share/kelvorin)
set(KELVORIN_BUILD_DATA_FILES)
foreach(file ${KELVORIN_FONT_FILES})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${KELVORIN_BUILD_DATA_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVORIN_BUILD_DATA_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${KELVORIN_BUILD_DATA_DIR}/${name}
    DEPENDS ${file} VERBATIM)
  list(APPEND KELVORIN_BUILD_DATA_FILES ${KELVORIN_BUILD_DATA_DIR}/${name})
endforeach()
add_custom_target(kelvorin_data ALL DEPENDS ${KELVORIN_BUILD_DATA_FILES})

install(DIRECTORY fonts/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvorin)
install(FILES man/kelvorin.1 man/kelvorin-pclview.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# bash-completion and fish load a command's completion from a file named
# after it; one file holds both programs' completions.
foreach(program kelvorin kelvorin-pclview)
  install(FILES scripts/kelvorin-completion.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
  install(FILES scripts/kelvorin-completion.fish
    DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d RENAME ${program}.fish)
endforeach()
# zsh finds _kelvorin (its #compdef line names both programs) on its fpath:
# Debian's zsh looks in share/zsh/vendor-completions, zsh's own default is
# share/zsh/site-functions; the file goes to both.
foreach(directory vendor-completions site-functions)
  install(FILES scripts/kelvorin-completion.zsh
    DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/${directory} RENAME _kelvorin)
endforeach()

# `make package`: a .deb whose dependencies dpkg-shlibdeps reads from the
# installed programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvorin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "function plotter for the terminal")
set(CPACK_PACKAGE_DESCRIPTION
  "Kelvorin plots functions, parametric and polar curves and measured data\nin the terminal, prints them as PCL pages and runs command files in batch mode.")
set(CPACK_PACKAGE_CONTACT "Kelvorin developers" CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
