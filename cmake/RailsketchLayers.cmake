# One library per layer, and an include path that holds only what a library links.
#
# Every source includes from the repository root ("engine/core/Object.h"), so a plain
# `-I <root>` would let any file include any other whatever the libraries link. Instead each
# library gets an include root of its own in the build tree that mirrors just its folders'
# headers (symbolic links to the sources), and passes that root on to what links it. A source
# then finds the headers of its own library and of the libraries it links, and an include that
# runs the wrong way fails to compile: "No such file or directory".

set(RAILSKETCH_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)
# Every layer reuses one precompiled header (see RAILSKETCH_COMMON_HEADERS): the flags match.
set(RAILSKETCH_PCH_DONOR railsketch_engine_core)
# RAILSKETCH_UNITY_LAYERS (the web presets): each layer library compiles its files a batch at a
# time in one translation unit. emscripten's compile is dominated by what every file instantiates
# again (the standard containers, json, fmt), which a batch does once. Sources keep file-local
# helpers in anonymous namespaces; a file whose names clash with another of its batch is listed
# in RAILSKETCH_UNITY_ALONE and compiles on its own. Desktop presets build file by file.
option(RAILSKETCH_UNITY_LAYERS "Compile each layer library in unity batches" OFF)
set(RAILSKETCH_UNITY_LAYER_BATCH_SIZE 8 CACHE STRING "Files per unity batch of a layer library")
# Files (relative to the source root) whose file-local names clash with another file of their
# layer's batch.
set(RAILSKETCH_UNITY_ALONE
  engine/di/Installer.cpp       # Table(), as engine/di/ContractRegistry.cpp
  engine/render/GlUiPainter.cpp # Channel, as engine/render/GlRenderer.cpp
  Managers/Core/ManagersBehaviour.cpp            # as Managers/Core/ManagerModuleCache.cpp
  Managers/Config/AudioConfig.cpp                # as Managers/Config/AppConfig.cpp
  Managers/GDPRConsentManager/MAXAdsInitializer.cpp # as GDPRConsentManager.cpp
  Managers/RemoteConfig/MAXRemoteConfig.cpp      # a helper of its folder's name
  Managers/AdManager/AudioHooks.cpp              # an alias, as Managers/AdManager/AnalyticsHooks.cpp
)
# With these alone the web build's layers compile in batches of 8; a batch size other than 8
# groups files differently and may need more entries.

# railsketch_layer(<target> FOLDERS <folder>... [EXCLUDE <regex>]
#                  [USES <target>...] [USES_PRIVATELY <target>...])
# Builds the .cpp files directly in <folder>... (not in their subfolders: those are layers of
# their own) into <target>. USES are linked publicly (their headers are part of this layer's
# headers), USES_PRIVATELY only for this layer's own sources. A folder without sources gives an
# interface library.
function(railsketch_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "EXCLUDE" "FOLDERS;USES;USES_PRIVATELY")
  set(root ${RAILSKETCH_INCLUDE_ROOTS}/${target})
  # Rebuilt on every configure, so a removed header does not linger as a link.
  file(REMOVE_RECURSE ${root})
  set(sources)
  foreach(folder IN LISTS ARG_FOLDERS)
    set(dir ${CMAKE_SOURCE_DIR}/${folder})
    if(NOT IS_DIRECTORY ${dir})
      message(FATAL_ERROR "railsketch_layer(${target}): no folder ${folder}")
    endif()
    file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.hpp ${dir}/*.inl)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header IN LISTS headers)
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
    endforeach()
    file(GLOB folder_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${folder_sources})
  endforeach()
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()

  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC railsketch_flags ${ARG_USES} PRIVATE ${ARG_USES_PRIVATELY})
    if(RAILSKETCH_UNITY_LAYERS)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON
        UNITY_BUILD_BATCH_SIZE ${RAILSKETCH_UNITY_LAYER_BATCH_SIZE})
      foreach(source IN LISTS sources)
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
        if(relative IN_LIST RAILSKETCH_UNITY_ALONE)
          set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endforeach()
    endif()
    if(target STREQUAL RAILSKETCH_PCH_DONOR)
      target_precompile_headers(${target} PRIVATE ${RAILSKETCH_COMMON_HEADERS})
    else()
      target_precompile_headers(${target} REUSE_FROM ${RAILSKETCH_PCH_DONOR})
    endif()
  else()
    if(ARG_USES_PRIVATELY)
      message(FATAL_ERROR "railsketch_layer(${target}): a header-only layer links nothing privately")
    endif()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE railsketch_flags ${ARG_USES})
  endif()
  set_property(GLOBAL APPEND PROPERTY RAILSKETCH_LAYERS ${target})
endfunction()
