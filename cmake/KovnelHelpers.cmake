# Shared build settings for every target of the project.
#
# kovnel_add_library(<name> [GLOB] [STATIC] SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#   A shared library (KOVNEL_SHARED_LIBS, the default outside release builds) or a static one (STATIC: a library that
#   carries main() or static third-party code such as GoogleTest, which must exist once). Headers are included
#   as "app/core/foo.h" style paths from the source root.
#   GLOB adds every .cpp and .h of the calling folder (not its sub-folders) to SOURCES.
# kovnel_add_test(<name> [GLOB] SOURCES ... [DEPS ...])
#   One GoogleTest executable linked with the shared test support and discovered by ctest.
#
# What keeps the build cheap (measured: see the build notes of the repository's history):
# - Unity builds (KOVNEL_UNITY): the .cpp files of a target are compiled in batches, so that
#   the Qt, QCoro and JSON headers are read once per batch instead of once per file. A file
#   therefore must not define a file-local name (anonymous namespace, static) that another
#   file of its target defines too; pick a name of its own.
# - Libraries are shared: the program and every test program link the application code
#   instead of copying it, and a change inside a library relinks only that library.
# - lld links when it is installed.
# - No precompiled header: the shared one cost more to load into every file than it saved.
set(KOVNEL_WARNINGS -Wall -Wextra -Wshadow -Wno-missing-field-initializers)
if(KOVNEL_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ takes a .cpp included by a unity batch for a header and then warns about every
  # coroutine frame that holds a file-local type.
  list(APPEND KOVNEL_WARNINGS -Wno-subobject-linkage)
endif()

function(kovnel_common_settings target)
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
  cmake_parse_arguments(ARG "GLOB;WEB_VIEW" "TIMEOUT" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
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
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS ${name})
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
