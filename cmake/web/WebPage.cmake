# The web build's page (included by the root CMakeLists.txt under emscripten): railsketch.html
# from cmake/web/shell.html, railsketch.js, railsketch.wasm and railsketch.data (content/ at
# /content and the font at the path the renderer opens).
set(RAILSKETCH_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
if(NOT EXISTS ${RAILSKETCH_FONT})
  message(FATAL_ERROR "web build: ${RAILSKETCH_FONT} is missing (package fonts-dejavu-core)")
endif()
set_target_properties(railsketch PROPERTIES SUFFIX ".html")
target_link_options(railsketch PRIVATE
  -fwasm-exceptions
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  # Emscripten 3.1.6 would minify the page through htmlmin, which Debian does not package.
  -sMINIFY_HTML=0
  # SDL2's audio calls emscripten's autoResumeAudioContext (and dynCall), which are linked only
  # on request; the names start with "$", so they come from a file rather than through a shell.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web/library-funcs.json
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/cmake/web/shell.html"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${RAILSKETCH_FONT}@${RAILSKETCH_FONT}")
set_property(TARGET railsketch APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/cmake/web/shell.html ${CMAKE_SOURCE_DIR}/cmake/web/library-funcs.json)
# A changed content file repackages the page.
file(GLOB_RECURSE RAILSKETCH_WEB_CONTENT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set_property(TARGET railsketch APPEND PROPERTY LINK_DEPENDS ${RAILSKETCH_WEB_CONTENT})
