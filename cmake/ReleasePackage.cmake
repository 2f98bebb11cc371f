# The relocatable install tree (`cmake --install`): the program under bin/, the project's shared
# libraries it runs on under lib/ when it was built with them (a release build links them into the
# program; found through the $ORIGIN-relative run path set at the top),
# and its build number in share/kovnel/derleme, which the self-updater checks in a downloaded package.
function(_kovnel_project_libraries target out)
  set(_seen ${${out}})
  get_target_property(_deps ${target} LINK_LIBRARIES)
  foreach(_dep IN LISTS _deps)
    if(TARGET ${_dep} AND _dep MATCHES "^kovnel_" AND NOT _dep IN_LIST _seen)
      list(APPEND _seen ${_dep})
      _kovnel_project_libraries(${_dep} _seen)
    endif()
  endforeach()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()
set(_kovnel_program_libraries "")
_kovnel_project_libraries(kovnel _kovnel_program_libraries)
set(_kovnel_shared_libraries "")
foreach(_lib IN LISTS _kovnel_program_libraries)
  get_target_property(_type ${_lib} TYPE)
  if(_type STREQUAL "SHARED_LIBRARY")
    list(APPEND _kovnel_shared_libraries ${_lib})
  endif()
endforeach()
install(TARGETS kovnel RUNTIME DESTINATION bin)
if(_kovnel_shared_libraries)
  install(TARGETS ${_kovnel_shared_libraries} LIBRARY DESTINATION lib)
endif()
# The speech engine (fetched by scripts/setup-assets), where the installed program looks for it
# (lib/kovnel; the engine finds its runtime beside itself).
set(_speech_dir ${PROJECT_SOURCE_DIR}/third_party/downloads/sherpa-onnx/package)
install(FILES ${_speech_dir}/libsherpa-onnx-c-api.so ${_speech_dir}/libonnxruntime.so DESTINATION lib/kovnel OPTIONAL)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/release/derleme CONTENT "${KOVNEL_BUILD_NUMBER}\n")
install(FILES ${PROJECT_BINARY_DIR}/release/derleme DESTINATION share/kovnel)

# The release package a newer build is published as: the install tree in a folder named like
# the program, as a gzip-compressed tar.
set(_package_stage ${PROJECT_BINARY_DIR}/release/stage)
set(_package_file ${PROJECT_BINARY_DIR}/release/kovnel-${PROJECT_VERSION}-${KOVNEL_BUILD_NUMBER}-linux.tar.gz)
add_custom_target(release-package
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_package_stage}
  COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${_package_stage}/kovnel --strip
  COMMAND ${CMAKE_COMMAND} -E chdir ${_package_stage} ${CMAKE_COMMAND} -E tar czf ${_package_file} kovnel
  COMMAND ${CMAKE_COMMAND} -E echo "Sürüm paketi: ${_package_file}"
  DEPENDS kovnel
  VERBATIM)
