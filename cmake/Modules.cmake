# Every folder below engine/ with a CMakeLists.txt is one engine module (a static library named
# engine_<folder>); `engine` links them all. Modules register themselves with kestrune_engine_module.
define_property(GLOBAL PROPERTY KESTRUNE_ENGINE_MODULES BRIEF_DOCS "engine modules" FULL_DOCS "engine modules")
define_property(GLOBAL PROPERTY KESTRUNE_ASSET_TARGETS BRIEF_DOCS "asset targets" FULL_DOCS "asset targets")

function(kestrune_engine_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT M_SOURCES)
    file(GLOB_RECURSE M_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(engine_${name} STATIC ${M_SOURCES})
  target_include_directories(engine_${name} PUBLIC ${KESTRUNE_ROOT})
  target_link_libraries(engine_${name} PUBLIC ${M_DEPS} PRIVATE kestrune_warnings)
  set_property(GLOBAL APPEND PROPERTY KESTRUNE_ENGINE_MODULES engine_${name})
endfunction()

# Asset build steps (sprite sheets, audio, font) register their custom targets here so the game
# executable and the tests depend on all of them.
function(kestrune_asset_target target)
  set_property(GLOBAL APPEND PROPERTY KESTRUNE_ASSET_TARGETS ${target})
endfunction()

# One test executable per folder of tests/, registered with CTest through gtest_discover_tests.
function(kestrune_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT T_SOURCES)
    file(GLOB_RECURSE T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(test_${name} ${T_SOURCES})
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock kestrune_warnings)
  target_compile_definitions(test_${name} PRIVATE
    KESTRUNE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}"
    KESTRUNE_ASSETS_SOURCE="${KESTRUNE_ASSETS_SOURCE}"
    KESTRUNE_ASSETS_BUILD="${KESTRUNE_ASSETS_BUILD}")
  include(GoogleTest)
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

# Folders to leave out of a development build (for example a module being rewritten).
set(KESTRUNE_SKIP_FOLDERS "" CACHE STRING "folder names of modules, tools and tests to leave out")

# Adds every direct subfolder that has a CMakeLists.txt.
macro(kestrune_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child ${_children})
    get_filename_component(_leaf ${_child} NAME)
    if(_leaf IN_LIST KESTRUNE_SKIP_FOLDERS)
      continue()
    endif()
    if(IS_DIRECTORY ${_child} AND EXISTS ${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()
