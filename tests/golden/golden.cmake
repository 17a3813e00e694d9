# The golden check: every script in tests/golden/scripts is run by the built
# program in batch mode and its outputs are compared with tests/golden/expected.
# Pictures are compared by their decoded pixels with kelvorin-picture-compare.
add_executable(kelvorin-picture-compare ${CMAKE_SOURCE_DIR}/tools/picture_compare/picture_compare.cpp)
target_link_libraries(kelvorin-picture-compare PRIVATE PNG::PNG)

file(GLOB KELVORIN_GOLDEN_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/scripts/*.fun)
foreach(script ${KELVORIN_GOLDEN_SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME golden.${name}
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/check.sh $<TARGET_FILE:kelvorin> ${name} ${CMAKE_BINARY_DIR}/golden_scratch
            $<TARGET_FILE:kelvorin-picture-compare>)
endforeach()
if(TARGET test_golden)
  add_dependencies(test_golden kelvorin-picture-compare)
endif()
add_test(NAME golden.check-names-first-pixel
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/check_test.sh $<TARGET_FILE:kelvorin> $<TARGET_FILE:kelvorin-picture-compare>
          ${CMAKE_BINARY_DIR}/golden_scratch/check-test)
