# The install and the Debian package, tried as a user and a packager would.
add_test(NAME install.relocated
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/relocated_install.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/install_scratch)
add_test(NAME install.debian_package
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/debian_package.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/package_scratch)
set_tests_properties(install.debian_package PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME install.data_directory
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/data_directory.sh)
