# Authenticode signing of the deliverables: each one is signed in place right
# after its link, so the signature covers the finished file with its version
# resource and manifest. Signed with osslsigncode, SHA-256, carrying the
# product's name and web address.
#
#   POMERIX_SIGN_PFX            a PKCS#12 file holding the code-signing key and
#                               its certificate chain, or
#   POMERIX_SIGN_CERT and       a PEM (or DER) certificate chain and its private
#   POMERIX_SIGN_KEY            key
#   POMERIX_SIGN_TIMESTAMP_URL  an RFC 3161 timestamp server; none: no timestamp
#
# Each setting left empty takes the environment variable of the same name at
# every configure, so that a build folder configured unsigned signs once the
# variables are there (and a change of certificate relinks and re-signs). The
# password of the PFX (or of an encrypted key) is never stored in the build: it
# is read from the environment variable POMERIX_SIGN_PASSWORD when a file is
# signed.
#
# Without a certificate, a development build signs with a test code-signing
# certificate made here at configure time (POMERIX_SIGN_WITH_TEST_CERT, on in
# the default preset), so that the suite runs signed binaries; a release build
# stays unsigned and says so.

set(POMERIX_SIGN_PFX "" CACHE FILEPATH
    "PKCS#12 code-signing file (its password in the environment variable POMERIX_SIGN_PASSWORD)")
set(POMERIX_SIGN_CERT "" CACHE FILEPATH "Code-signing certificate chain")
set(POMERIX_SIGN_KEY "" CACHE FILEPATH "Private key of POMERIX_SIGN_CERT")
set(POMERIX_SIGN_TIMESTAMP_URL "" CACHE STRING
    "RFC 3161 timestamp server for the signatures (empty: no timestamp)")
foreach(var POMERIX_SIGN_PFX POMERIX_SIGN_CERT POMERIX_SIGN_KEY POMERIX_SIGN_TIMESTAMP_URL)
  if("${${var}}" STREQUAL "" AND NOT "$ENV{${var}}" STREQUAL "")
    set_property(CACHE ${var} PROPERTY VALUE "$ENV{${var}}")
  endif()
endforeach()
option(POMERIX_SIGN_WITH_TEST_CERT
       "Without a certificate, sign with a test code-signing certificate made in the build folder" OFF)
set(POMERIX_SIGN_PRODUCT_NAME "Pomerix" CACHE STRING "Product name in the signatures")
set(POMERIX_SIGN_PRODUCT_URL "https://www.pomerix.com" CACHE STRING "Web address in the signatures")

if(POMERIX_RELEASE AND POMERIX_SIGN_WITH_TEST_CERT)
  message(FATAL_ERROR "A release build never signs with the test certificate")
endif()

set(POMERIX_SIGN_TEST_PKI_DIR "${CMAKE_BINARY_DIR}/codesign-test-pki")
set(POMERIX_SIGN_MODE "")
set(POMERIX_SIGNED_WITH_TEST_CERT OFF)
if(NOT POMERIX_SIGN_PFX STREQUAL "")
  if(NOT POMERIX_SIGN_CERT STREQUAL "" OR NOT POMERIX_SIGN_KEY STREQUAL "")
    message(FATAL_ERROR "Give either POMERIX_SIGN_PFX or POMERIX_SIGN_CERT with POMERIX_SIGN_KEY, not both")
  endif()
  set(POMERIX_SIGN_MODE pfx)
elseif(NOT POMERIX_SIGN_CERT STREQUAL "" OR NOT POMERIX_SIGN_KEY STREQUAL "")
  if(POMERIX_SIGN_CERT STREQUAL "" OR POMERIX_SIGN_KEY STREQUAL "")
    message(FATAL_ERROR "POMERIX_SIGN_CERT and POMERIX_SIGN_KEY go together")
  endif()
  set(POMERIX_SIGN_MODE cert)
elseif(POMERIX_SIGN_WITH_TEST_CERT)
  set(POMERIX_SIGN_MODE cert)
  set(POMERIX_SIGN_CERT "${POMERIX_SIGN_TEST_PKI_DIR}/signer.pem")
  set(POMERIX_SIGN_KEY "${POMERIX_SIGN_TEST_PKI_DIR}/signer.key")
  set(POMERIX_SIGNED_WITH_TEST_CERT ON)
endif()
foreach(file IN ITEMS ${POMERIX_SIGN_PFX} ${POMERIX_SIGN_CERT} ${POMERIX_SIGN_KEY})
  if(NOT POMERIX_SIGNED_WITH_TEST_CERT AND NOT EXISTS "${file}")
    message(FATAL_ERROR "Code-signing file '${file}' does not exist")
  endif()
endforeach()

if(NOT POMERIX_SIGN_MODE STREQUAL "")
  find_program(POMERIX_OSSLSIGNCODE osslsigncode)
  if(NOT POMERIX_OSSLSIGNCODE)
    message(FATAL_ERROR "Signing needs osslsigncode (scripts/setup.sh installs it)")
  endif()
endif()

# The test code-signing PKI: a CA and a code-signing certificate it issued.
# Made once per build folder with the host's openssl; its CA is what the
# signature tests verify against, and nothing outside the build trusts it.
if(POMERIX_SIGNED_WITH_TEST_CERT AND NOT EXISTS "${POMERIX_SIGN_TEST_PKI_DIR}/.complete")
  file(REMOVE_RECURSE "${POMERIX_SIGN_TEST_PKI_DIR}")
  file(MAKE_DIRECTORY "${POMERIX_SIGN_TEST_PKI_DIR}")
  file(WRITE "${POMERIX_SIGN_TEST_PKI_DIR}/signer.ext"
       "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
       "extendedKeyUsage=codeSigning\n")
  foreach(step
      "req;-x509;-newkey;rsa:2048;-nodes;-keyout;ca.key;-out;ca.pem;-days;3650;-sha256;-subj;/CN=Pomerix code-signing test CA;-addext;basicConstraints=critical,CA:TRUE;-addext;keyUsage=critical,keyCertSign,cRLSign"
      "req;-newkey;rsa:2048;-nodes;-keyout;signer.key;-out;signer.csr;-subj;/O=Pomerix/CN=Pomerix (test signature)"
      "x509;-req;-in;signer.csr;-CA;ca.pem;-CAkey;ca.key;-set_serial;2;-days;3650;-sha256;-extfile;signer.ext;-out;signer.pem")
    pomerix_openssl("${POMERIX_SIGN_TEST_PKI_DIR}" ${step})
  endforeach()
  file(TOUCH "${POMERIX_SIGN_TEST_PKI_DIR}/.complete")
endif()

if(POMERIX_SIGN_MODE STREQUAL "" AND POMERIX_RELEASE)
  message(WARNING "Release build without a code-signing certificate: the deliverables stay "
                  "unsigned. Set POMERIX_SIGN_PFX (and POMERIX_SIGN_PASSWORD) or POMERIX_SIGN_CERT "
                  "with POMERIX_SIGN_KEY to sign them.")
elseif(POMERIX_SIGN_MODE STREQUAL "")
  message(STATUS "Code signing: none (the deliverables stay unsigned)")
elseif(POMERIX_SIGNED_WITH_TEST_CERT)
  message(STATUS "Code signing: the test certificate of ${POMERIX_SIGN_TEST_PKI_DIR}")
else()
  set(_timestamp "no timestamp")
  if(NOT POMERIX_SIGN_TIMESTAMP_URL STREQUAL "")
    set(_timestamp "timestamp from ${POMERIX_SIGN_TIMESTAMP_URL}")
  endif()
  message(STATUS "Code signing: ${POMERIX_SIGN_PFX}${POMERIX_SIGN_CERT}, ${_timestamp}")
endif()

# What the signatures depend on, besides the password: a deliverable links
# anew, and so is signed anew, when this file changes. Rewritten only when its
# content differs.
string(CONCAT _sign_settings "mode=${POMERIX_SIGN_MODE}\ntimestamp=${POMERIX_SIGN_TIMESTAMP_URL}\n"
                             "name=${POMERIX_SIGN_PRODUCT_NAME}\nurl=${POMERIX_SIGN_PRODUCT_URL}\n")
foreach(file IN ITEMS ${POMERIX_SIGN_PFX} ${POMERIX_SIGN_CERT} ${POMERIX_SIGN_KEY})
  if(EXISTS "${file}")
    file(SHA256 "${file}" _hash)
    string(APPEND _sign_settings "${file}=${_hash}\n")
  endif()
endforeach()
set(POMERIX_SIGN_SETTINGS_FILE "${CMAKE_BINARY_DIR}/codesign-settings.txt")
file(CONFIGURE OUTPUT "${POMERIX_SIGN_SETTINGS_FILE}" CONTENT "${_sign_settings}")

# Signs TARGET's file in place after each link (nothing when no certificate
# is configured).
function(pomerix_sign_after_build target)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${POMERIX_SIGN_SETTINGS_FILE}")
  if(POMERIX_SIGN_MODE STREQUAL "")
    return()
  endif()
  if(POMERIX_SIGN_MODE STREQUAL pfx)
    set(credentials --pfx "${POMERIX_SIGN_PFX}")
  else()
    set(credentials --cert "${POMERIX_SIGN_CERT}" --key "${POMERIX_SIGN_KEY}")
  endif()
  if(NOT POMERIX_SIGN_TIMESTAMP_URL STREQUAL "")
    list(APPEND credentials --timestamp "${POMERIX_SIGN_TIMESTAMP_URL}")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND bash "${PROJECT_SOURCE_DIR}/tools/codesign/sign_file.sh"
            --tool "${POMERIX_OSSLSIGNCODE}" ${credentials}
            --name "${POMERIX_SIGN_PRODUCT_NAME}" --url "${POMERIX_SIGN_PRODUCT_URL}"
            "$<TARGET_FILE:${target}>"
    VERBATIM)
endfunction()
