# The relocatable install tree (`cmake --install`): the program under bin/ and its build number
# in share/kovnel/derleme, which the self-updater checks in a downloaded package.
install(TARGETS kovnel RUNTIME DESTINATION bin)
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
