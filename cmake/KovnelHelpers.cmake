# Shared build settings for every target of the project.
#
# kovnel_add_library(<name> [GLOB] SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#   A static library. Its folder is its public include root's parent: headers are included
#   as "app/core/foo.h" style paths from the source root.
#   GLOB adds every .cpp and .h of the calling folder (not its sub-folders) to SOURCES.
# kovnel_add_test(<name> [GLOB] SOURCES ... [DEPS ...])
#   One GoogleTest executable linked with the shared test support and discovered by ctest.

set(KOVNEL_PCH_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network QCoro6::Core QCoro6::Network
  nlohmann_json::nlohmann_json)
set(KOVNEL_WARNINGS -Wall -Wextra -Wshadow -Wno-missing-field-initializers)

function(kovnel_common_settings target)
  target_compile_options(${target} PRIVATE ${KOVNEL_WARNINGS})
  if(KOVNEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  if(TARGET kovnel_pch AND NOT "${target}" STREQUAL "kovnel_pch")
    get_target_property(_nopch ${target} KOVNEL_NO_PCH)
    if(NOT _nopch)
      # The header was compiled with these libraries' definitions; a target without them
      # could not use it.
      target_link_libraries(${target} PRIVATE ${KOVNEL_PCH_LIBS})
      target_precompile_headers(${target} REUSE_FROM kovnel_pch)
    endif()
  endif()
endfunction()

function(kovnel_add_library name)
  cmake_parse_arguments(ARG "NO_PCH;GLOB" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_GLOB)
    file(GLOB _globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(APPEND ARG_SOURCES ${_globbed})
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  if(ARG_NO_PCH)
    set_target_properties(${name} PROPERTIES KOVNEL_NO_PCH TRUE)
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  kovnel_common_settings(${name})
endfunction()

function(kovnel_add_executable name)
  cmake_parse_arguments(ARG "NO_PCH" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_NO_PCH)
    set_target_properties(${name} PROPERTIES KOVNEL_NO_PCH TRUE)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  kovnel_common_settings(${name})
endfunction()

function(kovnel_add_test name)
  cmake_parse_arguments(ARG "NO_PCH;GLOB" "TIMEOUT" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  if(ARG_GLOB)
    file(GLOB _globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(APPEND ARG_SOURCES ${_globbed})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_NO_PCH)
    set_target_properties(${name} PROPERTIES KOVNEL_NO_PCH TRUE)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kovnel_testsupport GTest::gtest GTest::gmock)
  kovnel_common_settings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;TZ=Europe/Istanbul;LC_ALL=C.UTF-8;${ARG_ENVIRONMENT}")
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
