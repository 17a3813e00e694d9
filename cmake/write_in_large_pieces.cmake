# Writes the program file PROGRAM anew in 2 MiB pieces, so that Linux keeps
# it in the page cache in 2 MiB pages, which the program's entry maps whole
# (src/program_entry.cpp). For the built program and the installed one:
#   cmake -DPROGRAM=path -P cmake/write_in_large_pieces.cmake
execute_process(COMMAND dd "if=${PROGRAM}" "of=${PROGRAM}.new" bs=2M status=none COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD "${PROGRAM}.new" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(RENAME "${PROGRAM}.new" "${PROGRAM}")
