# kelvorin_data_from_bindir(VAR): where an installed program finds its data
# (the fonts), relative to the directory it is installed in. It is worked
# out from the install layout's full paths, so that a distribution's own
# -DCMAKE_INSTALL_BINDIR and -DCMAKE_INSTALL_DATADIR values, relative or
# absolute, give the right path, and an installed tree still works when it
# is moved as a whole. Needs GNUInstallDirs.
function(kelvorin_data_from_bindir var)
  file(RELATIVE_PATH path ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/kelvorin)
  set(${var} ${path} PARENT_SCOPE)
endfunction()
