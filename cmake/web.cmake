# The web player: the core compiled with emscripten for WebAssembly, with
# the web backends of platform/ in place of the desktop ones (WebGL2 through
# html5.h, a canvas framework, Web Audio output, music decoded by the
# browser). Configured by scripts/build-web.sh into build-web/:
#   emcmake cmake -S . -B build-web
# Only the player is built here: no tests, tools or benchmarks, which run
# in the native build.

# Desktop-only backends (SDL, EGL, FreeType, the audio decoders, kissfft,
# FFmpeg, inotify, posix_spawn, offline output) are left out; each has a
# web file beside it.
set(MOSA_WEB_PLATFORM_SOURCES
  platform/audio.cpp
  platform/device_rules.cpp
  platform/installed_files.cpp
  platform/framework.cpp
  platform/regular_file.cpp
  platform/audio/audio_decoder.cpp
  platform/audio/audio_mixer.cpp
  platform/audio/audio_output_null.cpp
  platform/audio/audio_output_web.cpp
  platform/audio/audio_source_web.cpp
  platform/audio/fft_analyzer_web.cpp
  platform/audio/music_scan.cpp
  platform/files/file_watch.cpp
  platform/files/replace_file.cpp
  platform/net/tcp_client_web.cpp
  platform/gl/gl_device.cpp
  platform/gl/gl_device_batch.cpp
  platform/gl/gl_device_resources.cpp
  platform/gl/gl_effect.cpp
  platform/gl/gl_effect_source.cpp
  platform/gl/gl_instancing.cpp
  platform/gl/gl_line.cpp
  platform/gl/gl_shader.cpp
  platform/gl/gl_timestamps.cpp
  platform/gl/gl_font.cpp
  platform/gl/gl_font_web.cpp
  platform/image/image_file.cpp
  platform/image/image_prefetch.cpp
  platform/image/mip_level.cpp
  platform/image/stb_web.cpp
  platform/services/memory.cpp
  platform/services/process_exit.cpp
  platform/services/services.cpp
  platform/services/services_web.cpp
  platform/services/startup_trace.cpp
  platform/video/video_decoder_web.cpp
  platform/window/frame_stats.cpp
  platform/window/web_framework.cpp
  platform/window/web_page.cpp)
list(TRANSFORM MOSA_WEB_PLATFORM_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)

set(MOSA_WEB_FLAGS -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sFULL_ES3=1)
add_compile_options(-Wall -Wextra)

add_library(mosa_platform STATIC ${MOSA_WEB_PLATFORM_SOURCES})
# The web's video playback has the desktop's fields and uses none of them.
set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/video/video_decoder_web.cpp
  PROPERTIES COMPILE_OPTIONS -Wno-unused-private-field)
target_include_directories(mosa_platform PUBLIC ${CMAKE_SOURCE_DIR})
# stb_image from Debian's libstb-dev: its headers only, compiled in stb_web.cpp.
target_include_directories(mosa_platform SYSTEM PRIVATE /usr/include/stb)

include(${CMAKE_SOURCE_DIR}/cmake/core_library.cmake)
# GLM from Debian's libglm-dev, header-only: reached through a folder of
# its own, since /usr/include as a whole holds the desktop's C library.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/include)
file(CREATE_LINK /usr/include/glm ${CMAKE_BINARY_DIR}/include/glm SYMBOLIC)
target_include_directories(mosa_core SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/include)
target_link_libraries(mosa_core PUBLIC mosa_platform)

# The player: mosa.js and mosa.wasm, loaded by the page that
# mosa-web-export writes. The page starts it once the demo's files are in
# the file system (noInitialRun), and it never exits.
add_executable(mosa_web program/web_main.cpp)
target_link_libraries(mosa_web PRIVATE mosa_core)
# Everything the exported page takes from the build goes to player/: the
# player and its page (tools/web).
set(MOSA_WEB_PLAYER_DIR ${CMAKE_BINARY_DIR}/player)
set_target_properties(mosa_web PROPERTIES OUTPUT_NAME mosa SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${MOSA_WEB_PLAYER_DIR})
set(MOSA_WEB_PAGE_FILES)
foreach(page_file index.html mosa-page.js)
  add_custom_command(OUTPUT ${MOSA_WEB_PLAYER_DIR}/${page_file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/tools/web/${page_file}
            ${MOSA_WEB_PLAYER_DIR}/${page_file}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/${page_file} VERBATIM)
  list(APPEND MOSA_WEB_PAGE_FILES ${MOSA_WEB_PLAYER_DIR}/${page_file})
endforeach()
add_custom_target(mosa_web_page ALL DEPENDS ${MOSA_WEB_PAGE_FILES})
target_link_options(mosa_web PRIVATE ${MOSA_WEB_FLAGS}
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sMODULARIZE=1 -sEXPORT_NAME=createMosa -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=FS,callMain,ccall,cwrap
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_mosa_audio_render)
