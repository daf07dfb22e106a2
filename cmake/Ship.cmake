# What a hotel installs from a Windows build: the programs without their debug
# information, each with that information in a file of its own beside it.
#
#   rt_ship(<target> <file name> [<target> <file name>]...)
#
# makes the target `ship` (part of every build) that writes, for each program,
# into ${RT_SHIP_DIR} (build/<preset>/ship):
#   <file name>        the built file without its DWARF sections and its COFF
#                      symbol table (--strip-unneeded: the export table, the
#                      version resource, the relocations and everything else
#                      the loader reads stay as they are), with a
#                      .gnu_debuglink section naming <file name>.debug and
#                      holding its CRC-32;
#   <file name>.debug  the debug information and the symbol table alone
#                      (--only-keep-debug), for gdb and Dr. Mingw.
# `cmake --install <build> --prefix <folder>` copies the same files.
#
# The objcopy is the toolchain's (i686-w64-mingw32-objcopy,
# x86_64-w64-mingw32-objcopy): CMake finds it beside the cross compiler.

set(RT_SHIP_DIR ${CMAKE_BINARY_DIR}/ship)

function(rt_ship)
  if(NOT CMAKE_OBJCOPY OR NOT CMAKE_OBJCOPY MATCHES "${RT_MINGW_TRIPLET}-objcopy$")
    message(FATAL_ERROR "rt_ship needs the toolchain's objcopy (${RT_MINGW_TRIPLET}-objcopy); "
                        "CMAKE_OBJCOPY is \"${CMAKE_OBJCOPY}\"")
  endif()
  set(args ${ARGN})
  set(outputs "")
  while(args)
    list(POP_FRONT args target name)
    set(shipped ${RT_SHIP_DIR}/${name})
    # Written under a temporary name first: a step that fails leaves no
    # half-made file that looks shipped.
    add_custom_command(
      OUTPUT ${shipped} ${shipped}.debug
      COMMAND ${CMAKE_COMMAND} -E make_directory ${RT_SHIP_DIR}
      COMMAND ${CMAKE_COMMAND} -E rm -f ${shipped} ${shipped}.debug ${shipped}.tmp
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${shipped}.debug
      COMMAND ${CMAKE_OBJCOPY} --strip-unneeded $<TARGET_FILE:${target}> ${shipped}.tmp
      COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${shipped}.debug ${shipped}.tmp
      COMMAND ${CMAKE_COMMAND} -E rename ${shipped}.tmp ${shipped}
      DEPENDS ${target}
      COMMENT "Shipping ${name}: stripped, its debug information in ${name}.debug"
      VERBATIM)
    list(APPEND outputs ${shipped} ${shipped}.debug)
    install(PROGRAMS ${shipped} DESTINATION . COMPONENT ship)
    install(FILES ${shipped}.debug DESTINATION . COMPONENT ship)
  endwhile()
  add_custom_target(ship ALL DEPENDS ${outputs})
endfunction()
