# Shared build settings for every target of the project.
#
# kovnel_add_library(<name> [GLOB] [STATIC] SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#   A shared library (KOVNEL_SHARED_LIBS, the default outside release builds) or a static one (STATIC: a library that
#   carries main() or static third-party code such as GoogleTest, which must exist once). Headers are included
#   as "app/core/foo.h" style paths from the source root.
#   GLOB adds every .cpp and .h of the calling folder (not its sub-folders) to SOURCES.
# kovnel_add_test(<name> [GLOB] SOURCES ... [DEPS ...] [TIMEOUT s] [COST s])
#   One GoogleTest executable linked with the shared test support and discovered by ctest.
#   COST: roughly the seconds its longest test takes. ctest starts the costliest tests first,
#   but a fresh build folder has no timings of earlier runs, so it would start them in the order
#   of the folders: a minute-long test started last keeps the whole run waiting for it on a
#   machine of two cores.
#
# What keeps the build cheap (measured: see the build notes of the repository's history):
# - Unity builds (KOVNEL_UNITY): the .cpp files of a target are compiled in batches, so that
#   the Qt, QCoro and JSON headers are read once per batch instead of once per file. A file
#   therefore must not define a file-local name (anonymous namespace, static) that another
#   file of its target defines too; pick a name of its own.
# - Libraries are shared: the program and every test program link the application code
#   instead of copying it, and a change inside a library relinks only that library.
# - lld links when it is installed.
# - Precompiled headers (KOVNEL_PCH): the Qt, QCoro, JSON and GoogleTest headers are compiled
#   three times per build (cmake/pch: the Qt Core layer's, the screens', the tests') and every
#   target loads the one that matches what it links (kovnel_use_precompiled_headers, called
#   once all targets exist). Unity batches and the many small targets leave about two files per
#   target, and each used to parse those headers anew: a clean build costs about a fifth less.
#   A compiled header is only usable with the definitions it was made with, so its holder links
#   no more than the targets that load it; a target that defines a macro those headers read
#   fails with -Winvalid-pch instead of silently parsing twice.
# - A target's moc output is compiled in its last unity batch (kovnel_compile_mocs_in_batches,
#   called after the above), not as a file of its own that parses the same headers again.
set(KOVNEL_WARNINGS -Wall -Wextra -Wshadow -Wno-missing-field-initializers)
if(KOVNEL_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ takes a .cpp included by a unity batch for a header and then warns about every
  # coroutine frame that holds a file-local type.
  list(APPEND KOVNEL_WARNINGS -Wno-subobject-linkage)
endif()

function(kovnel_common_settings target)
  set_property(GLOBAL APPEND PROPERTY KOVNEL_SETTINGS_TARGETS ${target})
  target_compile_options(${target} PRIVATE ${KOVNEL_WARNINGS})
  if(KOVNEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
endfunction()

function(kovnel_add_library name)
  cmake_parse_arguments(ARG "GLOB;STATIC" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_GLOB)
    file(GLOB _globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(APPEND ARG_SOURCES ${_globbed})
  endif()
  if(KOVNEL_SHARED_LIBS AND NOT ARG_STATIC)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  kovnel_common_settings(${name})
endfunction()

function(kovnel_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  kovnel_common_settings(${name})
endfunction()

function(kovnel_add_test name)
  cmake_parse_arguments(ARG "GLOB;WEB_VIEW" "TIMEOUT;COST" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  if(ARG_GLOB)
    file(GLOB _globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(APPEND ARG_SOURCES ${_globbed})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kovnel_testsupport GTest::gtest GTest::gmock)
  kovnel_common_settings(${name})
  # Under the sanitizers every test runs with the project's suppressions of library reports
  # (scripts/sanitizers/), whoever starts it: make test-asan or ctest in the build folder.
  set(_sanitizer_env "")
  if(KOVNEL_SANITIZE)
    set(_supp ${PROJECT_SOURCE_DIR}/scripts/sanitizers)
    set(_ubsan ${_supp}/ubsan.supp)
    if(ARG_WEB_VIEW)
      set(_ubsan ${_supp}/ubsan-web-view.supp)
    endif()
    set(_sanitizer_env "LSAN_OPTIONS=suppressions=${_supp}/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${_ubsan}")
    # QtWebEngine's allocator frees with free() what its own code allocated with new, and its
    # web contents delete objects through a base of another size: a programme that shows a web
    # view cannot be checked for those two mismatches (ours included).
    if(ARG_WEB_VIEW)
      list(APPEND _sanitizer_env "ASAN_OPTIONS=alloc_dealloc_mismatch=0:new_delete_type_mismatch=0")
    endif()
  endif()
  # The environment goes in front of the test as `env VAR=value...`: the discovered tests'
  # properties pass through a generated script that splits a list given as one value, so an
  # ENVIRONMENT property would keep only its first variable.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR /usr/bin/env
    QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 TZ=Europe/Istanbul LC_ALL=C.UTF-8
    ${_sanitizer_env} ${ARG_ENVIRONMENT})
  set(_properties TIMEOUT ${ARG_TIMEOUT} LABELS ${name})
  if(ARG_COST)
    list(APPEND _properties COST ${ARG_COST})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${_properties})
endfunction()

# Adds every direct sub-folder of the calling folder that has a CMakeLists.txt, so that new
# features and test folders need no edit of their parent.
function(kovnel_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child IN LISTS _children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endfunction()

# The holders of the precompiled headers: one per set of libraries a target can link (see the
# top of this file). Each links exactly what defines the macros its header was compiled under.
function(_kovnel_pch_holder name header)
  add_library(${name} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/holder.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${ARGN})
  kovnel_common_settings(${name})
  target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${header})
endfunction()

# Every library a target's own files compile against: its direct links and, through those,
# what each passes on (INTERFACE_LINK_LIBRARIES).
function(_kovnel_compile_closure target out)
  get_target_property(_todo ${target} LINK_LIBRARIES)
  if(NOT _todo)
    set(_todo "")
  endif()
  set(_seen "")
  while(_todo)
    list(POP_FRONT _todo _lib)
    if(_lib MATCHES "^\\$<" OR _lib IN_LIST _seen OR NOT TARGET ${_lib})
      continue()
    endif()
    list(APPEND _seen ${_lib})
    get_target_property(_next ${_lib} INTERFACE_LINK_LIBRARIES)
    if(_next)
      list(APPEND _todo ${_next})
    endif()
  endwhile()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

# Gives every target made through kovnel_common_settings the precompiled header of what it
# links: the tests' (GoogleTest and widgets), the screens' (widgets) or the Qt Core layer's.
function(kovnel_use_precompiled_headers)
  if(NOT KOVNEL_PCH)
    return()
  endif()
  _kovnel_pch_holder(kovnel_pch_core core.h Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
  _kovnel_pch_holder(kovnel_pch_ui ui.h Qt6::Widgets QCoro6::Core nlohmann_json::nlohmann_json)
  if(TARGET GTest::gtest)
    _kovnel_pch_holder(kovnel_pch_test test.h Qt6::Widgets QCoro6::Core nlohmann_json::nlohmann_json
      GTest::gtest)
  endif()
  get_property(_targets GLOBAL PROPERTY KOVNEL_SETTINGS_TARGETS)
  foreach(_target IN LISTS _targets)
    if(_target MATCHES "^kovnel_pch_")
      continue()
    endif()
    _kovnel_compile_closure(${_target} _libs)
    set(_holder "")
    if(TARGET kovnel_pch_test AND "GTest::gtest" IN_LIST _libs AND "Qt6::Widgets" IN_LIST _libs)
      set(_holder kovnel_pch_test)
    elseif("Qt6::Widgets" IN_LIST _libs)
      set(_holder kovnel_pch_ui)
    elseif("Qt6::Core" IN_LIST _libs)
      set(_holder kovnel_pch_core)
    endif()
    if(_holder)
      target_precompile_headers(${_target} REUSE_FROM ${_holder})
    endif()
  endforeach()
endfunction()

# Compiles each target's moc output inside its last unity batch instead of on its own. AUTOMOC
# gathers a target's moc files into one generated mocs_compilation.cpp, which CMake keeps out of
# the unity batches; compiled alone, it read the precompiled header and the target's own headers
# a second time, for a few hundred lines of tables: a tenth of a clean build, spent on about a
# hundred such files. Here that file is only included, from a small source of the target that
# joins its batches. Targets without Qt have no moc step and are left alone.
function(kovnel_compile_mocs_in_batches)
  if(NOT KOVNEL_UNITY)
    return()
  endif()
  get_property(_targets GLOBAL PROPERTY KOVNEL_SETTINGS_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_automoc ${_target} AUTOMOC)
    get_target_property(_unity ${_target} UNITY_BUILD)
    if(NOT _automoc OR NOT _unity)
      continue()
    endif()
    _kovnel_compile_closure(${_target} _libs)
    if(NOT "Qt6::Core" IN_LIST _libs)
      continue()
    endif()
    get_target_property(_dir ${_target} BINARY_DIR)
    get_target_property(_autogen ${_target} AUTOGEN_BUILD_DIR)
    if(NOT _autogen)
      set(_autogen ${_dir}/${_target}_autogen)
    endif()
    set_source_files_properties(${_autogen}/mocs_compilation.cpp TARGET_DIRECTORY ${_target}
      PROPERTIES HEADER_FILE_ONLY ON)
    set(_stub ${_dir}/${_target}_mocs.cpp)
    # Relative to the stub, so that the batch's text is the same in every build folder (ccache);
    # written only when it changes, so that configuring again rebuilds nothing.
    file(RELATIVE_PATH _include ${_dir} ${_autogen}/mocs_compilation.cpp)
    file(CONFIGURE OUTPUT ${_stub} CONTENT "#include \"${_include}\"\n")
    target_sources(${_target} PRIVATE ${_stub})
    set_source_files_properties(${_stub} TARGET_DIRECTORY ${_target} PROPERTIES SKIP_AUTOGEN ON)
  endforeach()
endfunction()
