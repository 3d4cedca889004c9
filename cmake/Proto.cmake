# Protobuf contracts are compiled at build time into ${LR_GEN_DIR}, keeping their import paths.
set(LR_GEN_DIR ${CMAKE_BINARY_DIR}/gen)
file(MAKE_DIRECTORY ${LR_GEN_DIR})

# lr_proto_library(NAME ROOT <import root> PROTOS a.proto ... DEPS other_proto_libs)
# PROTOS are paths relative to ROOT; imports resolve against every root in LR_PROTO_ROOTS.
# ESCAPE_KEYWORD <word>: the package segment <word> is a C++ keyword; its C++ namespace is <word>_.
set(LR_PROTO_ROOTS ${CMAKE_SOURCE_DIR}/api ${CMAKE_SOURCE_DIR}/internal CACHE INTERNAL "")
# More compile options for the generated code alone: scripts/asan compiles protoc's output
# without the sanitizers, which would triple its compile time to check code that is not ours.
set(LR_PROTO_FLAGS "" CACHE STRING "More compile options for the generated protobuf code")
function(lr_proto_library name)
  cmake_parse_arguments(A "" "ROOT;ESCAPE_KEYWORD" "PROTOS;DEPS" ${ARGN})
  set(srcs)
  set(include_args)
  foreach(root ${LR_PROTO_ROOTS})
    list(APPEND include_args -I${root})
  endforeach()
  foreach(proto ${A_PROTOS})
    get_filename_component(base ${proto} NAME_WE)
    get_filename_component(dir ${proto} DIRECTORY)
    set(out_cc ${LR_GEN_DIR}/${dir}/${base}.pb.cc)
    set(out_h ${LR_GEN_DIR}/${dir}/${base}.pb.h)
    set(escape)
    set(escape_dep)
    if(A_ESCAPE_KEYWORD)
      set(escape_dep ${CMAKE_SOURCE_DIR}/cmake/ProtoEscapeKeyword.cmake)
      set(escape COMMAND ${CMAKE_COMMAND} -DWORD=${A_ESCAPE_KEYWORD} -DHEADER=${out_h}
                 -DSOURCE=${out_cc} -P ${escape_dep})
    endif()
    add_custom_command(
      OUTPUT ${out_cc} ${out_h}
      COMMAND protobuf::protoc --cpp_out=${LR_GEN_DIR} ${include_args} ${A_ROOT}/${proto}
      ${escape}
      DEPENDS ${A_ROOT}/${proto} protobuf::protoc ${escape_dep}
      COMMENT "protoc ${proto}"
      VERBATIM)
    list(APPEND srcs ${out_cc})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${LR_GEN_DIR})
  target_link_libraries(${name} PUBLIC protobuf::libprotobuf ${A_DEPS})
  # Generated code is not ours to warn about, and its file-local names clash when files are
  # compiled together.
  target_compile_options(${name} PRIVATE -w ${LR_PROTO_FLAGS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
endfunction()
