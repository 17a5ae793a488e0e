# The game as a page (Emscripten), and on native builds the `kestrune_assets` target that builds
# only the assets (scripts/web builds it natively and packs its output into the page).
if(NOT EMSCRIPTEN)
  get_property(_web_asset_targets GLOBAL PROPERTY KESTRUNE_ASSET_TARGETS)
  add_custom_target(kestrune_assets)
  if(_web_asset_targets)
    add_dependencies(kestrune_assets ${_web_asset_targets})
  endif()
  return()
endif()

if(NOT IS_DIRECTORY "${KESTRUNE_WEB_HOST_ASSETS}")
  message(FATAL_ERROR "KESTRUNE_WEB_HOST_ASSETS must name the assets folder of a native build")
endif()
set_target_properties(kestrune PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(kestrune PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,addRunDependency,removeRunDependency,ccall,UTF8ToString
  -sEXPORTED_FUNCTIONS=_main,_kestrune_state,_kestrune_background,_kestrune_foreground,_kestrune_in_background,_kestrune_resize,_kestrune_safe_area
  -lopenal -lidbfs.js
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${KESTRUNE_WEB_HOST_ASSETS}@/built")
# The page around it.
foreach(_page index.html kestrune-page.js)
  configure_file(${CMAKE_SOURCE_DIR}/web/${_page} ${CMAKE_BINARY_DIR}/${_page} COPYONLY)
endforeach()

# The bare SDL page the benchmarks compare the game's page with (scripts/bench --web).
add_executable(bare_page EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/web/bare_page.cpp)
target_link_libraries(bare_page PRIVATE SDL2::SDL2)
target_include_directories(bare_page PRIVATE ${KESTRUNE_ROOT})
set_target_properties(bare_page PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(bare_page PRIVATE -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sENVIRONMENT=web)
configure_file(${CMAKE_SOURCE_DIR}/bench/web/bare.html ${CMAKE_BINARY_DIR}/bare.html COPYONLY)
