# Compile and link speed: how much debug information a build carries and which linker it uses.

if(LR_DEBUG_INFO STREQUAL "none")
  set(_lr_g "")
elseif(LR_DEBUG_INFO STREQUAL "lines")
  set(_lr_g "-g1")
elseif(LR_DEBUG_INFO STREQUAL "full")
  set(_lr_g "-g")
else()
  message(FATAL_ERROR "LR_DEBUG_INFO must be full, lines or none, not '${LR_DEBUG_INFO}'")
endif()
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O2 ${_lr_g} -DNDEBUG")
endforeach()

# mold links the test executables several times faster than the default linker; fall back to
# lld, then to the default, so a machine without either still builds.
include(CheckLinkerFlag)
find_program(LR_MOLD mold)
find_program(LR_LLD ld.lld)
if(LR_MOLD)
  check_linker_flag(CXX "-fuse-ld=mold" LR_HAS_MOLD)
endif()
if(LR_HAS_MOLD)
  add_link_options(-fuse-ld=mold)
elseif(LR_LLD)
  check_linker_flag(CXX "-fuse-ld=lld" LR_HAS_LLD)
  if(LR_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Test code is assertions and calls into the libraries, which keep -O2: unoptimised, the test
# sources compile about a third faster and the suites run as fast.
add_library(lr_test_code INTERFACE)
target_compile_options(lr_test_code INTERFACE $<$<CONFIG:RelWithDebInfo,Release>:-O0>)
