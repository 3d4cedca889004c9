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
# registered with CTest; every case it holds carries the LABELS, and PROPERTIES are more test
# properties for each. The targets of each label are listed for the scripts (lr_write_test_labels).
function(lr_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS;PROPERTIES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock lr_warnings
                        lr_test_code)
  include(GoogleTest)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
                       TEST_LIST ${name}_TESTS PROPERTIES ${A_PROPERTIES})
  if(A_LABELS)
    # gtest_discover_tests flattens the values of PROPERTIES, so a second label would be read as
    # a property's name: the labels are set by a file CTest reads after the discovered cases.
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${labels_file} "if(NOT \"\${${name}_TESTS}\" STREQUAL \"\")\n"
                              "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${A_LABELS}\")\n"
                              "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  endif()
  foreach(label ${A_LABELS})
    set_property(GLOBAL APPEND PROPERTY LR_TEST_LABELS ${label})
    set_property(GLOBAL APPEND PROPERTY LR_TEST_LABEL_${label} ${name})
  endforeach()
endfunction()

# Writes ${CMAKE_BINARY_DIR}/labels/LABEL.txt for each label of lr_test, the names of the test
# targets that carry it, one a line: scripts/tsan and scripts/asan build only those.
function(lr_write_test_labels)
  set(dir ${CMAKE_BINARY_DIR}/labels)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  get_property(labels GLOBAL PROPERTY LR_TEST_LABELS)
  list(REMOVE_DUPLICATES labels)
  foreach(label ${labels})
    get_property(targets GLOBAL PROPERTY LR_TEST_LABEL_${label})
    list(JOIN targets "\n" text)
    file(WRITE ${dir}/${label}.txt "${text}\n")
  endforeach()
endfunction()
