# Tests of system information, the report record and sender, and the HTTP
# client; the end-to-end tests of the report against the statistics receiver.

pomerix_add_gtest(report_unittests
  SOURCES
    system_version_unittest.cc
    report_record_unittest.cc
    uninstall_reporter_unittest.cc
    http_client_unittest.cc
    testing/report_body_reader.cc
  LIBS trellune_report
  LABELS report)

# Sends a report (or one traced post) from a real Windows process; driven by
# testing/report_e2e_test.py.
add_executable(report_probe testing/report_probe.cc)
target_link_libraries(report_probe PRIVATE trellune_engine trellune_report)
target_compile_definitions(report_probe PRIVATE UNICODE _UNICODE)
pomerix_warnings(report_probe)

# What tools/report_receiver needs to read this build's reports: the local
# receiver's port, the server certificate of the test PKI and the report key
# pair. The demo and the tests start the receiver with --config on this file.
set(SWEEPORA_RECEIVER_CONFIG "${CMAKE_BINARY_DIR}/report_receiver.json")
file(CONFIGURE OUTPUT "${SWEEPORA_RECEIVER_CONFIG}" CONTENT [=[
{
  "port": @SWEEPORA_LOCAL_RECEIVER_PORT@,
  "cert": "@SWEEPORA_TEST_PKI_DIR@/localhost.pem",
  "key": "@SWEEPORA_TEST_PKI_DIR@/localhost.key",
  "report_key": "@TRELLUNE_REPORT_KEY@",
  "report_iv": "@TRELLUNE_REPORT_IV@"
}
]=] @ONLY)

# The end-to-end tests need a build that trusts the test CA.
if(SWEEPORA_REPORTS_TO_LOCAL_RECEIVER)
  find_program(SWEEPORA_PYTHON python3 REQUIRED)
  set(_info "${CMAKE_CURRENT_BINARY_DIR}/report_e2e.json")
  string(CONFIGURE [=[
{
  "probe": "$<TARGET_FILE:report_probe>",
  "emulator": "@CMAKE_CROSSCOMPILING_EMULATOR@",
  "receiver": "@PROJECT_SOURCE_DIR@/tools/report_receiver/report_receiver.py",
  "receiver_config": "@SWEEPORA_RECEIVER_CONFIG@",
  "pki_dir": "@SWEEPORA_TEST_PKI_DIR@",
  "channel_key": "@TRELLUNE_CHANNEL_KEY@",
  "channel_iv": "@TRELLUNE_CHANNEL_IV@"
}
]=] _content @ONLY)
  file(GENERATE OUTPUT "${_info}" CONTENT "${_content}")
  foreach(case delivery default_channel untrusted stalled trace receiver builtin)
    add_test(NAME report_e2e.${case}
             COMMAND "${SWEEPORA_PYTHON}" "${CMAKE_CURRENT_SOURCE_DIR}/testing/report_e2e_test.py"
                     --case ${case} --build-info "${_info}")
    # The probe loads the settings defaults, which create the user-data
    # folder in the shared prefix: never while an uninstall case checks that
    # its run removed that folder.
    set_tests_properties(report_e2e.${case} PROPERTIES LABELS "report;e2e" TIMEOUT 240
                         SKIP_RETURN_CODE 77 RESOURCE_LOCK uninstall_prefix)
  endforeach()
  # The built-in endpoint is the fixed loopback port every end-to-end test shares.
  set_tests_properties(report_e2e.builtin PROPERTIES
                       RESOURCE_LOCK "uninstall_prefix;sweepora_report_receiver_port")
else()
  message(STATUS "Uninstall report end-to-end tests skipped: the build does not trust the test CA")
endif()
