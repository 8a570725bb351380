# Every library comes from Debian's packages (scripts/deps.sh).
if(EMSCRIPTEN)
  # The browser build takes only header libraries, from the system's include folder through a
  # staged folder of their own (the system folder itself would shadow Emscripten's C library).
  set(ZORPS_WEB_INCLUDE ${PROJECT_BINARY_DIR}/web_include)
  file(MAKE_DIRECTORY ${ZORPS_WEB_INCLUDE})
  foreach(entry nlohmann toml toml.hpp pcg_extras.hpp pcg_random.hpp pcg_uint128.hpp
                stb/stb_image.h stb/stb_image_write.h stb/stb_truetype.h)
    if(NOT EXISTS /usr/include/${entry})
      message(FATAL_ERROR "web build: /usr/include/${entry} is missing (scripts/deps.sh installs it)")
    endif()
    get_filename_component(leaf ${entry} NAME)
    file(CREATE_LINK /usr/include/${entry} ${ZORPS_WEB_INCLUDE}/${leaf} SYMBOLIC)
  endforeach()
  # msgpack-cxx, the remote calls' encoding, where the online service uses it.
  foreach(entry msgpack msgpack.hpp)
    if(EXISTS /usr/include/${entry})
      file(CREATE_LINK /usr/include/${entry} ${ZORPS_WEB_INCLUDE}/${entry} SYMBOLIC)
    endif()
  endforeach()
  add_library(zorps_thirdparty INTERFACE)
  # cmake/web holds what the browser build's standard library lacks under its C++20 name.
  target_include_directories(zorps_thirdparty SYSTEM INTERFACE ${PROJECT_SOURCE_DIR}/cmake/web ${ZORPS_WEB_INCLUDE})
  return()
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(toml11 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
find_path(PCG_INCLUDE_DIR pcg_random.hpp REQUIRED)
# msgpack-cxx (libmsgpack-cxx-dev, headers only): the remote calls' wire encoding keeps integers,
# reals and integer map keys apart, which JSON text cannot.
find_path(MSGPACK_INCLUDE_DIR msgpack.hpp REQUIRED)
# LAME (libmp3lame-dev): the resource maker encodes the campaign music as MP3 with it.
find_path(MP3LAME_INCLUDE_DIR lame/lame.h REQUIRED)
find_library(MP3LAME_LIBRARY mp3lame REQUIRED)
add_library(Mp3Lame::mp3lame UNKNOWN IMPORTED)
set_target_properties(Mp3Lame::mp3lame PROPERTIES IMPORTED_LOCATION ${MP3LAME_LIBRARY}
                      INTERFACE_INCLUDE_DIRECTORIES ${MP3LAME_INCLUDE_DIR})

# Third-party headers are system headers: our -Werror must not fire inside them.
add_library(zorps_thirdparty INTERFACE)
target_include_directories(zorps_thirdparty SYSTEM INTERFACE ${PCG_INCLUDE_DIR} ${HTTPLIB_INCLUDE_DIR} ${MSGPACK_INCLUDE_DIR})
target_link_libraries(zorps_thirdparty INTERFACE
  nlohmann_json::nlohmann_json toml11::toml11 PkgConfig::STB Threads::Threads)
