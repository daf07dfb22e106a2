# The layers of the library are targets, and a target shows the targets that
# use it only its public headers. Nothing of the source tree is on any layer's
# include path: a layer's sources see their own headers (its private root) and
# the public headers of what they link (each target's public root), so a
# lower layer that includes a higher layer's header fails to build. The roots
# are folders of links into the source tree, made at configure time; the
# headers keep their paths ("db/connection.h").
#
# Tests, benchmarks and fuzz targets stand above every layer and see the whole
# tree (rt_sees_whole_tree).
#
#   rt_layer_headers(<target>
#     PUBLIC <header>...        paths from the source root
#     PRIVATE <glob>...)        the target's own headers, public ones included

function(rt_layer_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;PRIVATE")
  set(root ${CMAKE_BINARY_DIR}/layer-headers/${target})
  file(REMOVE_RECURSE ${root})
  set(private_headers ${arg_PUBLIC})
  foreach(pattern IN LISTS arg_PRIVATE)
    file(GLOB matched CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${pattern})
    list(APPEND private_headers ${matched})
  endforeach()
  list(REMOVE_DUPLICATES private_headers)
  foreach(kind IN ITEMS public private)
    if(kind STREQUAL "public")
      set(headers ${arg_PUBLIC})
    else()
      set(headers ${private_headers})
    endif()
    file(MAKE_DIRECTORY ${root}/${kind})
    foreach(header IN LISTS headers)
      if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
        message(FATAL_ERROR "${target}: no header ${header}")
      endif()
      get_filename_component(folder ${root}/${kind}/${header} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${root}/${kind}/${header} SYMBOLIC)
    endforeach()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root}/public)
  else()
    target_include_directories(${target} PUBLIC ${root}/public PRIVATE ${root}/private)
  endif()
endfunction()

# For programs above every layer: tests, benchmarks, fuzz targets.
function(rt_sees_whole_tree target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
