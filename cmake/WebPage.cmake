# The browser build's page: zorps.js, zorps.wasm and zorps.data (the resources but the sounds,
# and the DejaVu fonts) with index.html and the page's script beside them, in ZORPS_WEB_OUT. The
# page plays the sounds itself, so they are files under audio/, encoded as MP3 by LAME (a sixth of
# the WAVs' size). The resources are the ones a desktop build drew (ZORPS_WEB_ASSETS holds its
# assets/ folder).
set(ZORPS_WEB_OUT ${PROJECT_SOURCE_DIR}/build/web CACHE PATH "Where the web page is built")
set(ZORPS_WEB_ASSETS "" CACHE PATH "A desktop build's folder that holds the drawn assets/")
if(NOT EXISTS ${ZORPS_WEB_ASSETS}/assets)
  message(FATAL_ERROR "web build: ZORPS_WEB_ASSETS must name a folder with assets/ (scripts/web sets it)")
endif()
set(font_dir /usr/share/fonts/truetype/dejavu)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS ${font_dir}/${font})
    message(FATAL_ERROR "web build: ${font_dir}/${font} is missing (fonts-dejavu-core)")
  endif()
endforeach()

add_executable(zorps_web ${PROJECT_SOURCE_DIR}/src/app/main_web.cpp)
target_link_libraries(zorps_web PRIVATE zorps_app_lib)
set_target_properties(zorps_web PROPERTIES OUTPUT_NAME zorps SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${ZORPS_WEB_OUT})
# What every program of the game's code links in the page.
set(ZORPS_WEB_LINK_OPTIONS
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=134217728
  -sEXIT_RUNTIME=0
  -lidbfs.js
  -lwebsocket.js
  # stb_image as Emscripten ships it compiled (the desktop links Debian's libstb).
  -lstb_image)
target_link_options(zorps_web PRIVATE ${ZORPS_WEB_LINK_OPTIONS}
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  "SHELL:--preload-file ${ZORPS_WEB_ASSETS}/assets@/assets"
  "SHELL:--exclude-file '*/audio/*'"
  "SHELL:--exclude-file '*.stamp'"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/resources@/resources"
  "SHELL:--preload-file ${font_dir}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${font_dir}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf")
set_property(TARGET zorps_web APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/index.html)

add_custom_command(TARGET zorps_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_SOURCE_DIR}/web/zorps_page.js
          ${ZORPS_WEB_OUT}/
  VERBATIM)

find_program(ZORPS_LAME lame)
if(NOT ZORPS_LAME)
  message(FATAL_ERROR "web build: lame is missing (scripts/deps.sh installs it)")
endif()
set(web_audio_stamp ${ZORPS_WEB_OUT}/audio/.encoded.stamp)
add_custom_command(OUTPUT ${web_audio_stamp}
  COMMAND ${CMAKE_COMMAND} -DLAME=${ZORPS_LAME} -DFROM=${ZORPS_WEB_ASSETS}/assets/audio -DTO=${ZORPS_WEB_OUT}/audio
          -P ${PROJECT_SOURCE_DIR}/cmake/web/encode_audio.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${web_audio_stamp}
  DEPENDS ${ZORPS_WEB_ASSETS}/assets/.assetgen.stamp ${PROJECT_SOURCE_DIR}/cmake/web/encode_audio.cmake
  VERBATIM)
add_custom_target(zorps_web_audio ALL DEPENDS ${web_audio_stamp})

# The seeded matches of tests/web/seeded_match_check.cpp, played in a page of their own (not part
# of the game's download): the browser test compares what it prints with the desktop's copy.
set(ZORPS_WEB_CHECK_OUT ${PROJECT_SOURCE_DIR}/build/web-check CACHE PATH "Where the seeded-match page is built")
add_executable(zorps_web_check ${PROJECT_SOURCE_DIR}/tests/web/seeded_match_check.cpp)
target_link_libraries(zorps_web_check PRIVATE zorps_app_lib)
set_target_properties(zorps_web_check PROPERTIES OUTPUT_NAME seeded_match_check SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${ZORPS_WEB_CHECK_OUT})
target_link_options(zorps_web_check PRIVATE ${ZORPS_WEB_LINK_OPTIONS})
add_custom_command(TARGET zorps_web_check POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/tests/web/seeded_match_check.html ${ZORPS_WEB_CHECK_OUT}/
  VERBATIM)
