# SDL2 for the web page, as cmake/web-sdl2 installs it: SDL2::SDL2-static, SDL2::SDL2main and
# SDL2::SDL2 (the static library, the only one there is).
include("${CMAKE_CURRENT_LIST_DIR}/SDL2Targets.cmake")
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 INTERFACE IMPORTED)
  set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES SDL2::SDL2-static)
endif()
get_filename_component(_sdl2_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(SDL2_INCLUDE_DIRS "${_sdl2_prefix}/include;${_sdl2_prefix}/include/SDL2")
set(SDL2_LIBRARIES SDL2::SDL2main SDL2::SDL2)
set(SDL2_FOUND TRUE)
