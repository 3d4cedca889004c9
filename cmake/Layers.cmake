# The layers, outside in: server (http, middleware, the route table) -> service -> use case (biz)
# -> repo -> data -> common. Each layer uses only those below it; the row types (internal/model)
# sit just above common, and every layer may use them. The server's contract machinery
# and the plain endpoints' transport types (internal/server/contract, internal/server/transport)
# stand below the services, beside the use cases: the services and the rest of the server use
# them, and they use only common. Every row below is a forbidden edge "FROM TO [DIRECT]
# [EXCEPT DIR...]" between source folders: no target defined under FROM links a target defined
# under TO, through other targets or (DIRECT: for a layer skipped, which is reached through the
# one between) itself, and no file under FROM includes a header under TO; the EXCEPT folders are
# allowed. A forbidden edge stops the configure with the path or file that takes it.
set(LR_FORBIDDEN_EDGES
  # common knows nothing of the server's own code or of the contract.
  "common internal"
  "common api"
  "common cmd"
  # The row types and their column tables know nothing above common.
  "internal/model internal EXCEPT internal/model"
  "internal/model api"
  "internal/model cmd"
  # The data layer implements the repository interfaces and knows nothing above them.
  "internal/data internal/biz"
  "internal/data internal/service"
  "internal/data internal/server"
  # The interfaces are written in the row types alone.
  "internal/repo internal/data"
  "internal/repo internal/biz"
  "internal/repo internal/service"
  "internal/repo internal/server"
  # Use cases reach the data layer only through internal/repo, and never the database drivers.
  "internal/biz internal/data"
  "internal/biz common/db"
  "internal/biz internal/service"
  # Services call use cases; the data layer is theirs.
  "internal/service internal/data"
  "internal/server internal/data"
  "internal/server internal/biz DIRECT"
  # Use cases speak the domain: no use case links the wire's messages. The stored play-source
  # form and the seed sites' replies are read by utilities below (playurl, seedjson) that use
  # the generated readers of those formats, so the edge is checked on direct links.
  "internal/biz api DIRECT"
  # Use cases neither include the server's headers nor link its targets.
  "internal/biz internal/server"
  # Services know the server only by the contract and the plain endpoints' transport types; the
  # uploads' token check is handed to them as a function.
  "internal/service internal/server EXCEPT internal/server/contract internal/server/transport"
  # Those two stand below the services: they know nothing above common.
  "internal/server/contract internal EXCEPT internal/server/contract"
  "internal/server/contract cmd"
  "internal/server/transport internal EXCEPT internal/server/transport"
  "internal/server/transport cmd"
)

# Every target defined in dir and the folders below it, into out.
function(_lr_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _lr_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Whether path lies in one of the folders (relative to the source root).
function(_lr_under path folders out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(folder ${folders})
    string(FIND "${path}/" "${CMAKE_SOURCE_DIR}/${folder}/" at)
    if(at EQUAL 0)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# The first target under `to` (and not under `except`) that target reaches (direct: among its
# own links only), as "a -> b -> c", into out (empty: none). _lr_seen holds the targets walked.
function(_lr_link_path target path to except direct out)
  set(${out} "" PARENT_SCOPE)
  if(target IN_LIST _lr_seen)
    return()
  endif()
  list(APPEND _lr_seen ${target})
  set(_lr_seen ${_lr_seen} PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  set(links)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(own ${target} LINK_LIBRARIES)
    if(own)
      list(APPEND links ${own})
    endif()
  endif()
  get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
  if(iface)
    list(APPEND links ${iface})
  endif()
  foreach(link ${links})
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
    if(NOT TARGET ${link})
      continue()
    endif()
    get_target_property(aliased ${link} ALIASED_TARGET)
    if(aliased)
      set(link ${aliased})
    endif()
    get_target_property(imported ${link} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(dir ${link} SOURCE_DIR)
    _lr_under("${dir}" "${to}" in_to)
    _lr_under("${dir}" "${except}" in_except)
    if(in_to AND NOT in_except)
      set(${out} "${path} -> ${link}" PARENT_SCOPE)
      return()
    endif()
    if(direct)
      continue()
    endif()
    _lr_link_path(${link} "${path} -> ${link}" "${to}" "${except}" FALSE found)
    set(_lr_seen ${_lr_seen} PARENT_SCOPE)
    if(found)
      set(${out} "${found}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# The first "file: line" under from that includes a header under to (and not under except).
function(_lr_include_edge from to except out)
  set(${out} "" PARENT_SCOPE)
  file(GLOB_RECURSE files ${CMAKE_SOURCE_DIR}/${from}/*.h ${CMAKE_SOURCE_DIR}/${from}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^#include \"${to}/")
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" header "${line}")
      get_filename_component(header_dir "${CMAKE_SOURCE_DIR}/${header}" DIRECTORY)
      _lr_under("${header_dir}" "${except}" allowed)
      if(NOT allowed)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${file})
        set(${out} "${rel}: ${line}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
endfunction()

function(lr_check_layers)
  foreach(row ${LR_FORBIDDEN_EDGES})
    separate_arguments(words UNIX_COMMAND "${row}")
    list(POP_FRONT words from to)
    set(direct FALSE)
    set(except)
    set(in_except FALSE)
    foreach(word ${words})
      if(word STREQUAL "DIRECT")
        set(direct TRUE)
      elseif(word STREQUAL "EXCEPT")
        set(in_except TRUE)
      elseif(in_except)
        list(APPEND except ${word})
      else()
        message(FATAL_ERROR "layer edge \"${row}\": unknown word ${word}")
      endif()
    endforeach()
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${from})
      continue()
    endif()
    set(edge "${from} -> ${to}")
    _lr_targets_below(${CMAKE_SOURCE_DIR}/${from} targets)
    foreach(target ${targets})
      set(_lr_seen)
      _lr_link_path(${target} ${target} "${to}" "${except}" ${direct} path)
      if(path)
        message(FATAL_ERROR "forbidden layer edge ${edge}: target ${path}")
      endif()
    endforeach()
    _lr_include_edge(${from} ${to} "${except}" line)
    if(line)
      message(FATAL_ERROR "forbidden layer edge ${edge}: ${line}")
    endif()
  endforeach()
endfunction()
