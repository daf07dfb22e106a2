# Checks the shipped DLL (build/<preset>/ship): its export table against the
# expected "ordinal:name" list, that it imports from Windows system DLLs only,
# that its version resource is the built DLL's, byte for byte, and (through
# check_debug_link.cmake) that it carries no debug sections and links to its
# .debug file beside it.
#   cmake -DOBJDUMP=... -DDLL=<shipped DLL> -DBUILT=<built DLL>
#         -DEXPECTED="19:SetBookKeepingVars;..." -P check_export_table.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()

# "Ordinal Base  2", then the names as "[index] Name"; a name's ordinal is its
# index plus the base. Every entry of the address table must have a name.
string(REGEX MATCH "Ordinal Base[ \t]+([0-9]+)" base_line "${dump}")
set(base ${CMAKE_MATCH_1})
string(REGEX MATCHALL "\\+base\\[ *[0-9]+\\]" addresses "${dump}")
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n((\t\\[ *[0-9]+\\] [^\n]+\n)*)" names_block "${dump}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" rows "${CMAKE_MATCH_1}")
set(found "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\\[ *([0-9]+)\\] ([^ ]+).*$" "\\1;\\2" pair "${row}")
  list(GET pair 0 index)
  list(GET pair 1 name)
  math(EXPR ordinal "${index} + ${base}")
  list(APPEND found "${ordinal}:${name}")
endforeach()
list(LENGTH addresses address_count)
list(LENGTH rows name_count)
if(NOT address_count EQUAL name_count)
  message(FATAL_ERROR "${address_count} exported addresses but ${name_count} names: something is exported without a name")
endif()
list(SORT found)
set(expected ${EXPECTED})
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "Export table differs.\n  expected: ${expected}\n  found:    ${found}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
set(system_dlls kernel32.dll user32.dll msvcrt.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll ws2_32.dll odbc32.dll)
foreach(line IN LISTS imports)
  string(REGEX REPLACE "DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" dll)
  string(STRIP "${dll}" dll)
  if(NOT dll IN_LIST system_dlls AND NOT dll MATCHES "^api-ms-win-")
    message(FATAL_ERROR "The DLL imports ${dll}, which Windows does not ship")
  endif()
endforeach()
list(LENGTH found count)
message(STATUS "${count} exports at their ordinals; imports: ${imports}")

# A version resource (type 16, RT_VERSION) among the resources, and stripping
# left the resources as they were built.
if(NOT dump MATCHES "\n[0-9a-f]+   Entry: ID: 0x000010,")
  message(FATAL_ERROR "${DLL} has no version resource (type 16 in .rsrc)")
endif()
foreach(file IN ITEMS BUILT DLL)
  execute_process(COMMAND ${OBJDUMP} -s -j .rsrc ${${file}} OUTPUT_VARIABLE rsrc_${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT rsrc_${file} MATCHES "Contents of section \\.rsrc:\n [0-9a-f]")
    message(FATAL_ERROR "${${file}} has no resources (.rsrc), so no version resource")
  endif()
  string(REGEX REPLACE "^.*Contents of section" "" rsrc_${file} "${rsrc_${file}}")
endforeach()
if(NOT rsrc_DLL STREQUAL rsrc_BUILT)
  message(FATAL_ERROR "The resources (.rsrc, the version resource) of ${DLL} differ from the built ${BUILT}")
endif()
message(STATUS "The version resource and the other resources are the built DLL's")

set(SHIPPED "${DLL}")
include(${CMAKE_CURRENT_LIST_DIR}/check_debug_link.cmake)
