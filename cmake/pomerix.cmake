# Helpers shared by the deliverables and their tests.

set(POMERIX_DIST_DIR "${CMAKE_BINARY_DIR}/dist")
# Each deliverable as linked, before it is signed.
set(POMERIX_UNSIGNED_DIR "${CMAKE_BINARY_DIR}/unsigned")
set(POMERIX_PRODUCT_VERSION "2.0.7.1651")
set(POMERIX_PRODUCT_VERSION_COMMAS "2,0,7,1651")

# Marks TARGET as a deliverable: output into the installation folder, a version
# resource, dead code dropped and symbols stripped in the shipped binary, signed
# after its link when the build has a certificate (cmake/signing.cmake). Its
# link optimises the C libraries' link-time data for size together (-flto after
# the toolchain's -fno-lto; see deps/build.sh), as one partition: split into
# parts, the optimiser keeps more of what only one part seems to need.
# The link writes the commit's time into the file (cmake/reproducible.cmake) and
# a map of what it took from which library; the file as linked, before any
# signature, is kept in unsigned/. Both go into the bill of materials
# (cmake/sbom.cmake).
#   pomerix_deliverable(TARGET FILE_NAME DESCRIPTION)
function(pomerix_deliverable target file_name description)
  set(POMERIX_RC_FILE_NAME "${file_name}")
  set(POMERIX_RC_DESCRIPTION "${description}")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${POMERIX_DIST_DIR}"
    LIBRARY_OUTPUT_DIRECTORY "${POMERIX_DIST_DIR}"
    ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
  target_link_options(${target} PRIVATE -flto -flto-partition=one -Os -Wl,--gc-sections -s
                      "-Wl,-Map=${CMAKE_CURRENT_BINARY_DIR}/${target}.map")
  pomerix_link_at_source_date(${target})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${POMERIX_UNSIGNED_DIR}"
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:${target}>" "${POMERIX_UNSIGNED_DIR}/${file_name}"
    VERBATIM)
  pomerix_sign_after_build(${target})
  set_property(GLOBAL APPEND PROPERTY POMERIX_DELIVERABLES
               "${target}|${file_name}|${CMAKE_CURRENT_BINARY_DIR}/${target}.map")
endfunction()

# Runs the host's openssl with ARGN in DIR, at configure time: the build's test
# PKIs are made with it. Any failure stops the configure.
function(pomerix_openssl dir)
  find_program(POMERIX_HOST_OPENSSL openssl REQUIRED)
  execute_process(COMMAND "${POMERIX_HOST_OPENSSL}" ${ARGN}
                  WORKING_DIRECTORY "${dir}"
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "openssl ${ARGN} failed: ${err}")
  endif()
endfunction()

# Warnings every target of ours compiles with.
function(pomerix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter
                         -Wno-missing-field-initializers -Wno-cast-function-type)
endfunction()

# A GoogleTest program run under Wine through the emulator; its cases are found
# at test time (the build never needs Wine).
#   pomerix_add_gtest(TARGET SOURCES... [LIBS ...] [LABELS label] [PROPERTIES ...])
function(pomerix_add_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  # The discovered tests get their properties as one flat list, where a second
  # label would be read as a property name and silently shift the rest.
  list(LENGTH ARG_LABELS label_count)
  if(label_count GREATER 1)
    message(FATAL_ERROR "${target}: one label per test program (got ${ARG_LABELS})")
  endif()
  add_executable(${target} ${ARG_SOURCES})
  pomerix_warnings(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES LABELS "${ARG_LABELS}" ${ARG_PROPERTIES})
endfunction()
