# Run with cmake -P and -DCMAKE_INSTALL_PREFIX, -DCMAKE_INSTALL_BINDIR,
# -DCMAKE_INSTALL_DATADIR and -DEXPECTED: fails unless the data directory
# that the build gives the program, relative to its own directory, is
# EXPECTED for that install layout.
set(CMAKE_INSTALL_LIBDIR lib)
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/data_directory.cmake)
kelvorin_data_from_bindir(found)
if(NOT found STREQUAL EXPECTED)
  message(FATAL_ERROR "prefix ${CMAKE_INSTALL_PREFIX}, bin ${CMAKE_INSTALL_BINDIR}, data ${CMAKE_INSTALL_DATADIR}: "
                      "the fonts are looked for in ${found}, not ${EXPECTED}")
endif()
