# Warnings every target of the project compiles with.
add_library(rt_warnings INTERFACE)
target_compile_options(rt_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(RT_WERROR)
  target_compile_options(rt_warnings INTERFACE -Werror)
endif()
