# Compile settings for our own code. Determinism across builds needs no FMA contraction
# and no fast-math (generated terrain is compared byte for byte).
add_library(zorps_options INTERFACE)
target_compile_options(zorps_options INTERFACE -Wall -Wextra -Werror -ffp-contract=off -fno-fast-math)
# GCC 12's optimiser reports overflows inside libstdc++'s own vector and string code that cannot
# happen (inserting into an empty vector); they stay visible as warnings but do not fail the build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(zorps_options INTERFACE -Wno-error=stringop-overflow -Wno-error=restrict)
endif()
target_include_directories(zorps_options INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
# Every test program links the whole game; compressed debug sections keep a build folder small.
if(NOT EMSCRIPTEN)
  target_link_options(zorps_options INTERFACE -Wl,--compress-debug-sections=zlib)
endif()
if(ZORPS_SANITIZE)
  target_compile_options(zorps_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined)
  target_link_options(zorps_options INTERFACE -fsanitize=address,undefined)
endif()
if(ZORPS_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZORPS_FUZZ needs clang (CXX=clang++)")
  endif()
  # Coverage for libFuzzer in every library; only the fuzz targets link its main.
  # clang's warnings differ from GCC's, which the ordinary build holds to -Werror.
  target_compile_options(zorps_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                         -fno-omit-frame-pointer -fno-sanitize-recover=undefined -Wno-error)
  target_link_options(zorps_options INTERFACE -fsanitize=address,undefined)
  # clang 14 cannot place the edge counters of this file's coroutine ("Cannot represent a
  # difference across sections"): it is built with the sanitizers but without coverage.
  set_source_files_properties(${PROJECT_SOURCE_DIR}/src/sim/maps/map_pool.cpp PROPERTIES COMPILE_OPTIONS
    "-fno-sanitize-coverage=inline-8bit-counters,indirect-calls,trace-cmp,pc-table")
endif()
target_link_libraries(zorps_options INTERFACE zorps_thirdparty)

# The version is written once, in project(); the game reads it from this generated header.
configure_file(${PROJECT_SOURCE_DIR}/cmake/zorps_version.hpp.in ${PROJECT_BINARY_DIR}/generated/zorps_version.hpp @ONLY)
target_include_directories(zorps_options INTERFACE ${PROJECT_BINARY_DIR}/generated)

# Links of each engine module to outside libraries, and the platform folders a build leaves out:
# the browser build takes src/engine/platform/web and none of SDL, curl, ENet or Boost.
if(EMSCRIPTEN)
  set(ZORPS_PLATFORM_EXCLUDE
    "/src/engine/platform/(sdl|desktop)/|/src/engine/http/curl/|/src/engine/net/(enet_|beast_)")
  # JavaScript exceptions: the config and JSON readers report bad input by throwing. Coroutines
  # hand over to each other by tail calls, which WebAssembly has as a feature. Only they: an
  # ordinary call turned into a tail call hands a by-value argument over in the frame it has just
  # left, and this compiler then lets the callee's own locals overwrite it (an explosion's centre
  # became a creature's position).
  target_compile_options(zorps_options INTERFACE -fexceptions -mtail-call -fno-optimize-sibling-calls)
  target_link_options(zorps_options INTERFACE -fexceptions -mtail-call)
  # cmake/web/coroutine maps the standard names onto the experimental ones this compiler warns
  # of; clang also counts fields that GCC's desktop build does not.
  target_compile_options(zorps_options INTERFACE -Wno-deprecated-experimental-coroutine -Wno-unused-private-field)
else()
  set(ZORPS_PLATFORM_EXCLUDE "/src/engine/platform/web/")
  set(ZORPS_LINKS_platform SDL2::SDL2 PkgConfig::SDL2_MIXER)
  set(ZORPS_LINKS_audio SDL2::SDL2 PkgConfig::SDL2_MIXER)
  set(ZORPS_LINKS_input SDL2::SDL2)
  set(ZORPS_LINKS_http CURL::libcurl)
  set(ZORPS_LINKS_io ZLIB::ZLIB)
  set(ZORPS_LINKS_net PkgConfig::ENET Boost::headers OpenSSL::SSL OpenSSL::Crypto)
endif()

set(ZORPS_ENGINE_MODULES "" CACHE INTERNAL "")

# zorps_engine_module(name deps...): library zengine_<name> from src/engine/<name>/**.cpp.
function(zorps_engine_module name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/engine/${name}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "${ZORPS_PLATFORM_EXCLUDE}")
  set(target zengine_${name})
  set(deps "")
  foreach(d IN LISTS ARGN)
    list(APPEND deps zengine_${d})
  endforeach()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_link_libraries(${target} PUBLIC zorps_options ${deps} ${ZORPS_LINKS_${name}})
  else()
    # A module with no code yet pulls in no outside library.
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE zorps_options ${deps})
  endif()
  set(ZORPS_ENGINE_MODULES ${ZORPS_ENGINE_MODULES} ${target} CACHE INTERNAL "")
endfunction()

function(zorps_game_library target)
  set(srcs "")
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${target} STATIC ${srcs})
  target_link_libraries(${target} PUBLIC zorps_options ${ZORPS_ENGINE_MODULES})
endfunction()
