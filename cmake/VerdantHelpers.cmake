# verdant_add_test(NAME sources... [LIBS libs...] [ENV var=value...])
# One GoogleTest executable, its tests discovered into CTest.
include(GoogleTest)
function(verdant_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # The environment reaches both the discovery run and every test through a
  # launcher (CTest's ENVIRONMENT property cannot carry several discovered values).
  if(T_ENV)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${T_ENV}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()

# Adds every immediate subdirectory of the current one that has a CMakeLists.txt.
macro(verdant_add_subdirectories)
  file(GLOB _verdant_children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_child ${_verdant_children})
    if(IS_DIRECTORY ${_child} AND EXISTS ${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()
