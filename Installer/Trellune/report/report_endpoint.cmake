# Where the uninstall report goes, fixed at build time.
#
#   SWEEPORA_REPORT_URL       the statistics service (https, path /Tj/unins_detail)
#   SWEEPORA_REPORT_CA_FILE   optional PEM file; its CA certificates are built into
#                             the program and trusted besides the Windows root store
#   SWEEPORA_LOCAL_RECEIVER   when ON and the URL is left at its default, the report
#                             goes to the local test receiver on 127.0.0.1:48443
#                             instead, trusted through a test CA made in the build
#                             directory (the default preset turns this on)
#
# Production build: the release preset (POMERIX_RELEASE) uses the default host
# and the Windows root store; give the real URL (and the CA file if its
# certificate is not from a public CA) to report elsewhere.

set(SWEEPORA_DEFAULT_REPORT_URL "https://tj.pomerix.com/Tj/unins_detail")
set(SWEEPORA_REPORT_URL "${SWEEPORA_DEFAULT_REPORT_URL}" CACHE STRING
    "URL the uninstall report is posted to (https, path /Tj/unins_detail)")
set(SWEEPORA_REPORT_CA_FILE "" CACHE FILEPATH
    "PEM file of CA certificates trusted for the report besides the Windows root store")
option(SWEEPORA_LOCAL_RECEIVER
       "Send the report to the local test receiver unless SWEEPORA_REPORT_URL is given" OFF)
set(SWEEPORA_LOCAL_RECEIVER_PORT 48443 CACHE STRING "Loopback port of the local test receiver")

if(NOT SWEEPORA_REPORT_URL MATCHES "^https://[^/]+/Tj/unins_detail$")
  message(FATAL_ERROR "SWEEPORA_REPORT_URL='${SWEEPORA_REPORT_URL}' must be https://HOST[:PORT]/Tj/unins_detail")
endif()

if(POMERIX_RELEASE)
  if(SWEEPORA_LOCAL_RECEIVER)
    message(FATAL_ERROR "A release build never reports to the local test receiver")
  endif()
  if(SWEEPORA_REPORT_URL MATCHES "^https://(127\\.|localhost|\\[::1\\])")
    message(FATAL_ERROR "A release build never reports to a loopback address")
  endif()
endif()

# The test PKI of the statistics receiver: a CA, a server certificate for
# localhost and 127.0.0.1 signed by it, and one for another host name (a
# server whose certificate does not name it must receive nothing). Made once
# per build directory with the host's openssl; a release build has none.
set(SWEEPORA_TEST_PKI_DIR "${CMAKE_BINARY_DIR}/report-test-pki")
function(_sweepora_openssl)
  pomerix_openssl("${SWEEPORA_TEST_PKI_DIR}" ${ARGN})
endfunction()
function(_sweepora_server_cert name san)
  file(WRITE "${SWEEPORA_TEST_PKI_DIR}/${name}.ext"
       "subjectAltName=${san}\nbasicConstraints=CA:FALSE\n"
       "keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
  _sweepora_openssl(req -newkey rsa:2048 -nodes -keyout ${name}.key -out ${name}.csr
                    -subj "/CN=${name}")
  _sweepora_openssl(x509 -req -in ${name}.csr -CA ca.pem -CAkey ca.key -set_serial ${ARGV2}
                    -days 3650 -sha256 -extfile ${name}.ext -out ${name}.pem)
endfunction()
if(NOT POMERIX_RELEASE AND NOT EXISTS "${SWEEPORA_TEST_PKI_DIR}/.complete")
  file(REMOVE_RECURSE "${SWEEPORA_TEST_PKI_DIR}")
  file(MAKE_DIRECTORY "${SWEEPORA_TEST_PKI_DIR}")
  _sweepora_openssl(req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650
                    -sha256 -subj "/CN=Sweepora report test CA"
                    -addext "basicConstraints=critical,CA:TRUE"
                    -addext "keyUsage=critical,keyCertSign,cRLSign")
  _sweepora_server_cert(localhost "DNS:localhost,IP:127.0.0.1" 2)
  _sweepora_server_cert(wronghost "DNS:elsewhere.invalid" 3)
  file(TOUCH "${SWEEPORA_TEST_PKI_DIR}/.complete")
endif()

set(SWEEPORA_LOCAL_RECEIVER_URL "https://127.0.0.1:${SWEEPORA_LOCAL_RECEIVER_PORT}/Tj/unins_detail")
set(SWEEPORA_EFFECTIVE_REPORT_URL "${SWEEPORA_REPORT_URL}")
set(_ca_file "${SWEEPORA_REPORT_CA_FILE}")
if(SWEEPORA_LOCAL_RECEIVER AND SWEEPORA_REPORT_URL STREQUAL SWEEPORA_DEFAULT_REPORT_URL)
  set(SWEEPORA_EFFECTIVE_REPORT_URL "${SWEEPORA_LOCAL_RECEIVER_URL}")
  if(_ca_file STREQUAL "")
    set(_ca_file "${SWEEPORA_TEST_PKI_DIR}/ca.pem")
  endif()
endif()
# True when the built program trusts the test CA and posts to the local
# receiver: the end-to-end tests need both.
if(SWEEPORA_EFFECTIVE_REPORT_URL STREQUAL SWEEPORA_LOCAL_RECEIVER_URL
   AND _ca_file STREQUAL "${SWEEPORA_TEST_PKI_DIR}/ca.pem")
  set(SWEEPORA_REPORTS_TO_LOCAL_RECEIVER ON)
else()
  set(SWEEPORA_REPORTS_TO_LOCAL_RECEIVER OFF)
endif()

set(SWEEPORA_EFFECTIVE_REPORT_CA_PEM "")
if(NOT _ca_file STREQUAL "")
  if(NOT EXISTS "${_ca_file}")
    message(FATAL_ERROR "SWEEPORA_REPORT_CA_FILE='${_ca_file}' does not exist")
  endif()
  file(READ "${_ca_file}" SWEEPORA_EFFECTIVE_REPORT_CA_PEM)
  if(NOT SWEEPORA_EFFECTIVE_REPORT_CA_PEM MATCHES "-----BEGIN CERTIFICATE-----")
    message(FATAL_ERROR "SWEEPORA_REPORT_CA_FILE='${_ca_file}' holds no PEM certificate")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_ca_file}")
endif()
if(_ca_file STREQUAL "")
  message(STATUS "Uninstall report: ${SWEEPORA_EFFECTIVE_REPORT_URL} (Windows root store only)")
else()
  message(STATUS "Uninstall report: ${SWEEPORA_EFFECTIVE_REPORT_URL} (also trusting ${_ca_file})")
endif()
configure_file(report_endpoint_config.h.in
               "${TRELLUNE_REPORT_GENERATED}/report/report_endpoint_config.h" @ONLY)
