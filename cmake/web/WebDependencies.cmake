# The web build's libraries (included by the root CMakeLists.txt under emscripten).
#
# SDL2, SDL2_ttf, SDL2_mixer and Bullet come from scripts/web-deps.sh's prefix (built for
# wasm from Debian's source packages); the header-only libraries from their Debian -dev
# packages. Those headers cannot go on the path as /usr/include (glibc's headers would shadow
# emscripten's libc), so a directory of links to just them stands in, and each gets a target of
# the name the desktop's find_package gives, so the layers link the same names on both.
# GL is emscripten's own WebGL2 (no pkg-config module).

set(RAILSKETCH_WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
file(REMOVE_RECURSE ${RAILSKETCH_WEB_HEADERS})
file(MAKE_DIRECTORY ${RAILSKETCH_WEB_HEADERS})
# The JNI header only declares the interface: the Java bridge compiles against it so the kit's
# Android parts compile as on the desktop, where the platform never picks them either. There
# is no Java VM in a browser (engine/platform's web part says so when asked for one).
file(GLOB RAILSKETCH_JDK_INCLUDE LIST_DIRECTORIES true /usr/lib/jvm/java-*-openjdk-*/include)
list(SORT RAILSKETCH_JDK_INCLUDE)
list(POP_BACK RAILSKETCH_JDK_INCLUDE RAILSKETCH_JDK_INCLUDE)
foreach(entry nlohmann spdlog fmt glm CLI stb)
  if(NOT EXISTS /usr/include/${entry})
    message(FATAL_ERROR "web build: /usr/include/${entry} is missing (run scripts/web-deps.sh)")
  endif()
  file(CREATE_LINK /usr/include/${entry} ${RAILSKETCH_WEB_HEADERS}/${entry} SYMBOLIC)
endforeach()
if(NOT RAILSKETCH_JDK_INCLUDE OR NOT EXISTS ${RAILSKETCH_JDK_INCLUDE}/jni.h)
  message(FATAL_ERROR "web build: no JDK jni.h under /usr/lib/jvm (run scripts/web-deps.sh)")
endif()
file(CREATE_LINK ${RAILSKETCH_JDK_INCLUDE}/jni.h ${RAILSKETCH_WEB_HEADERS}/jni.h SYMBOLIC)
file(CREATE_LINK ${RAILSKETCH_JDK_INCLUDE}/linux/jni_md.h ${RAILSKETCH_WEB_HEADERS}/jni_md.h
  SYMBOLIC)

function(railsketch_web_headers name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${RAILSKETCH_WEB_HEADERS})
  target_compile_definitions(${name} INTERFACE ${ARGN})
endfunction()
railsketch_web_headers(nlohmann_json::nlohmann_json)
railsketch_web_headers(fmt::fmt FMT_HEADER_ONLY=1)
railsketch_web_headers(spdlog::spdlog SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY=1)
railsketch_web_headers(glm::glm)
# Compiled once from Debian's headers (on the desktop, Debian's libstb).
enable_language(C)
add_library(railsketch_web_stb STATIC ${CMAKE_CURRENT_LIST_DIR}/StbImplementation.c)
target_include_directories(railsketch_web_stb SYSTEM PUBLIC ${RAILSKETCH_WEB_HEADERS})
railsketch_web_headers(railsketch_web_jni)
add_library(railsketch_web_gles INTERFACE IMPORTED GLOBAL)
target_link_options(railsketch_web_gles INTERFACE -sUSE_WEBGL2=1 -sFULL_ES3=1)
set(RAILSKETCH_GLES railsketch_web_gles)
set(RAILSKETCH_STB railsketch_web_stb)
set(RAILSKETCH_JNI railsketch_web_jni)
set(THREADS_PREFER_PTHREAD_FLAG OFF)
find_package(Threads REQUIRED)

# The prefix's own CMake configs, never emscripten's SDL2 config (it maps to a port).
if(NOT RAILSKETCH_WEB_DEPS AND DEFINED ENV{RAILSKETCH_WEB_DEPS})
  set(RAILSKETCH_WEB_DEPS $ENV{RAILSKETCH_WEB_DEPS})
endif()
if(NOT RAILSKETCH_WEB_DEPS OR NOT EXISTS ${RAILSKETCH_WEB_DEPS}/lib/libSDL2.a)
  message(FATAL_ERROR "web build: set RAILSKETCH_WEB_DEPS to the prefix scripts/web-deps.sh "
    "prints (export RAILSKETCH_WEB_DEPS=$(scripts/web-deps.sh))")
endif()
set(SDL2_DIR ${RAILSKETCH_WEB_DEPS}/lib/cmake/SDL2)
set(SDL2_mixer_DIR ${RAILSKETCH_WEB_DEPS}/lib/cmake/SDL2_mixer)
set(SDL2_ttf_DIR ${RAILSKETCH_WEB_DEPS}/lib/cmake/SDL2_ttf)
find_package(SDL2 CONFIG REQUIRED NO_DEFAULT_PATH PATHS ${SDL2_DIR})
find_package(SDL2_mixer CONFIG REQUIRED NO_DEFAULT_PATH PATHS ${SDL2_mixer_DIR})
find_package(SDL2_ttf CONFIG REQUIRED NO_DEFAULT_PATH PATHS ${SDL2_ttf_DIR})
set(BULLET_ROOT ${RAILSKETCH_WEB_DEPS})
find_package(Bullet REQUIRED)
# The prefix has static libraries only: the layers link the desktop's names.
foreach(pair "SDL2::SDL2=SDL2::SDL2-static" "SDL2_mixer::SDL2_mixer=SDL2_mixer::SDL2_mixer-static"
    "SDL2_ttf::SDL2_ttf=SDL2_ttf::SDL2_ttf-static")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 static)
  if(NOT TARGET ${name})
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    target_link_libraries(${name} INTERFACE ${static})
  endif()
endforeach()
