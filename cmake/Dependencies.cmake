# Every library comes from Debian's packages (scripts/deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(toml11 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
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
