# Adds every immediate sub-folder of the current source folder that has a CMakeLists.txt.
function(lr_add_subdirs)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child ${children})
    get_filename_component(dir ${child} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

# lr_library(NAME SOURCES ... DEPS ...): a static library with the project's warnings.
function(lr_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE lr_warnings)
endfunction()

# lr_test(NAME SOURCES ... DEPS ... [LABELS ...] [PROPERTIES ...]): a GoogleTest binary
# registered with CTest; PROPERTIES are more test properties for every case it holds.
function(lr_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS;PROPERTIES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock lr_warnings
                        lr_test_code)
  include(GoogleTest)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS "${A_LABELS}" ${A_PROPERTIES})
endfunction()
