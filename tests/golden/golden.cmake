# The golden check: every script in tests/golden/scripts is run by the built
# program in batch mode and its outputs are compared with tests/golden/expected.
file(GLOB KELVORIN_GOLDEN_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/scripts/*.fun)
foreach(script ${KELVORIN_GOLDEN_SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME golden.${name}
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/check.sh $<TARGET_FILE:kelvorin> ${name} ${CMAKE_BINARY_DIR}/golden_scratch)
endforeach()
