# Warnings every target of the project compiles with.
add_library(rt_warnings INTERFACE)
# C++ only: the resource compiler of the Windows build takes none of them.
target_compile_options(rt_warnings INTERFACE
  "$<$<COMPILE_LANGUAGE:CXX>:-Wall;-Wextra;-Wpedantic;-Wshadow;-Wconversion;-Wno-sign-conversion>")
if(RT_WERROR)
  target_compile_options(rt_warnings INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Werror>)
endif()
