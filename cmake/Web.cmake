# The web build (Emscripten; scripts/web drives it). SDL2 and Box2D come from KESTRUNE_WEB_PREFIX,
# where scripts/web installs them built from Debian's sources; OpenAL is Emscripten's own. The
# header-only libraries come from the system through a folder of links, so that /usr/include itself
# never reaches the compiler. The built assets come from a native build (KESTRUNE_WEB_HOST_ASSETS)
# and are packed with the sources' assets into the page's file system.
set(KESTRUNE_WEB_PREFIX "" CACHE PATH "where SDL2 and Box2D for the web are installed")
set(KESTRUNE_WEB_HOST_ASSETS "" CACHE PATH "the built assets of a native build")

set(_web_include ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${_web_include})
foreach(_dir nlohmann fast_float AL)
  file(CREATE_LINK /usr/include/${_dir} ${_web_include}/${_dir} SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${_web_include})

set(SDL2_DIR ${KESTRUNE_WEB_PREFIX}/lib/cmake/SDL2 CACHE PATH "" FORCE)
set(box2d_DIR ${KESTRUNE_WEB_PREFIX}/lib/cmake/box2d CACHE PATH "" FORCE)
find_package(SDL2 REQUIRED CONFIG)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 INTERFACE IMPORTED)
  target_link_libraries(SDL2::SDL2 INTERFACE SDL2::SDL2-static)
endif()
set(OPENAL_INCLUDE_DIR ${_web_include}/AL CACHE PATH "" FORCE)
set(OPENAL_LIBRARY openal CACHE STRING "" FORCE)

add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine
  -isystem ${CMAKE_CURRENT_LIST_DIR}/../web/shim
  "$<$<COMPILE_LANGUAGE:CXX>:-include${CMAKE_CURRENT_LIST_DIR}/../web/shim/charconv_float.hpp>")
include_directories(SYSTEM ${_web_include})
add_link_options(-fexceptions)
# The story library is linked whole (each room registers itself); CMake knows no such feature for
# Emscripten, whose linker takes the usual flags.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
