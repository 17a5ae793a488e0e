# The web build's SDL2 list (cmake/web-sdl2) against source folders that have drifted from it: a
# folder made of the listed files configures, and each drift stops the configure naming the file.
#   cmake -DROOT=<repository> -DWORK=<scratch folder> -P tests/web/sdl2_list_test.cmake
# Only the configure step runs (with the host's C compiler): the checks are all made there.
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${ROOT}/cmake/web-sdl2/sources.txt" _lines REGEX "^src/")
list(LENGTH _lines _count)
if(_count LESS 100)
  message(FATAL_ERROR "cmake/web-sdl2/sources.txt lists only ${_count} files")
endif()

# case | what is done to a source folder made of the listed files | what the configure must say
set(_cases
  "intact|none|"
  "a listed file gone|remove src/video/SDL_video.c|src/video/SDL_video.c (listed in cmake/web-sdl2/sources.txt) does not exist"
  "a new file in a listed folder|add src/audio/SDL_audioresample.c|src/audio/SDL_audioresample.c is not in cmake/web-sdl2/sources.txt"
  "a new file in a driver's folder|add src/video/emscripten/SDL_emscriptenshape.c|src/video/emscripten/SDL_emscriptenshape.c is not in"
  "no fixed configuration for Emscripten|remove include/SDL_config_emscripten.h|include/SDL_config_emscripten.h is missing"
  "no version header|remove include/SDL_version.h|include/SDL_version.h is missing")

set(_failed 0)
foreach(_case IN LISTS _cases)
  string(REPLACE "|" ";" _case "${_case}")
  list(GET _case 0 _name)
  list(GET _case 1 _change)
  list(GET _case 2 _expect)
  set(_src "${WORK}/src")
  file(REMOVE_RECURSE "${WORK}")
  foreach(_file IN LISTS _lines)
    file(WRITE "${_src}/${_file}" "")
  endforeach()
  file(WRITE "${_src}/src/main/dummy/SDL_dummy_main.c" "")
  file(WRITE "${_src}/include/SDL_version.h" "#define SDL_MAJOR_VERSION   2\n#define SDL_MINOR_VERSION   26\n#define SDL_PATCHLEVEL      5\n")
  foreach(_header SDL.h SDL_config.h SDL_config_emscripten.h SDL_config_windows.h SDL_revision.h)
    file(WRITE "${_src}/include/${_header}" "")
  endforeach()
  file(WRITE "${_src}/LICENSE.txt" "")
  if(_change MATCHES "^remove (.*)")
    file(REMOVE "${_src}/${CMAKE_MATCH_1}")
  elseif(_change MATCHES "^add (.*)")
    file(WRITE "${_src}/${CMAKE_MATCH_1}" "")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${ROOT}/cmake/web-sdl2" -B "${WORK}/build" -DSDL2_SOURCE=${_src}
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  string(REGEX REPLACE "[ \n]+" " " _said "${_out}${_err}")
  if(_expect STREQUAL "")
    if(NOT _rc EQUAL 0)
      message(SEND_ERROR "${_name}: the configure failed:\n${_out}${_err}")
      math(EXPR _failed "${_failed} + 1")
      continue()
    endif()
    # the installed headers are SDL's own, with ours for SDL_config.h and no other platform's
    file(READ "${WORK}/build/include/SDL_config.h" _config)
    if(NOT _config MATCHES "SDL_config_emscripten.h" OR EXISTS "${WORK}/build/include/SDL_config_windows.h"
       OR NOT EXISTS "${WORK}/build/include/SDL.h")
      message(SEND_ERROR "${_name}: the headers for the install are not SDL's with our SDL_config.h")
      math(EXPR _failed "${_failed} + 1")
    endif()
  elseif(_rc EQUAL 0)
    message(SEND_ERROR "${_name}: the configure passed")
    math(EXPR _failed "${_failed} + 1")
  else()
    string(FIND "${_said}" "${_expect}" _at)
    if(_at EQUAL -1)
      message(SEND_ERROR "${_name}: the configure did not say \"${_expect}\":\n${_out}${_err}")
      math(EXPR _failed "${_failed} + 1")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(_failed GREATER 0)
  message(FATAL_ERROR "${_failed} case(s) failed")
endif()
