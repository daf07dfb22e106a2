# The header-only packages of the host stand-in (nlohmann_json, CLI11), from
# the build machine's Debian packages. A MinGW build searches only its own
# sysroot, so their configs are read from the build machine instead; and since
# their targets name /usr/include, where glibc's headers would shadow MinGW's,
# those targets are pointed at a folder that holds only the packages' headers.
# The subdirectories' own find_package calls then reuse what is found here.
if(CMAKE_CROSSCOMPILING)
  set(rt_header_only_include ${CMAKE_BINARY_DIR}/header-only-packages)
  file(MAKE_DIRECTORY ${rt_header_only_include})
endif()

# package:the folder of its headers
foreach(rt_entry IN ITEMS nlohmann_json:nlohmann CLI11:CLI)
  string(REPLACE ":" ";" rt_entry "${rt_entry}")
  list(GET rt_entry 0 rt_package)
  list(GET rt_entry 1 rt_folder)
  if(NOT CMAKE_CROSSCOMPILING)
    find_package(${rt_package} REQUIRED)
    continue()
  endif()

  find_package(${rt_package} REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  get_target_property(rt_includes ${rt_package}::${rt_package} INTERFACE_INCLUDE_DIRECTORIES)
  set(rt_found "")
  foreach(rt_include IN LISTS rt_includes)
    if(NOT rt_found AND IS_DIRECTORY ${rt_include}/${rt_folder})
      set(rt_found ${rt_include}/${rt_folder})
    endif()
  endforeach()
  if(NOT rt_found)
    message(FATAL_ERROR "${rt_package}: no ${rt_folder}/ under ${rt_includes}")
  endif()
  file(CREATE_LINK ${rt_found} ${rt_header_only_include}/${rt_folder} SYMBOLIC)
  set_target_properties(${rt_package}::${rt_package} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${rt_header_only_include})
endforeach()
