# Imported targets for the cross-built static dependencies (deps/build.sh).
set(POMERIX_DEPS_PREFIX "$ENV{POMERIX_DEPS_PREFIX}" CACHE PATH
    "Prefix holding the cross-built dependencies (printed by deps/build.sh)")
if(NOT EXISTS "${POMERIX_DEPS_PREFIX}/.complete")
  message(FATAL_ERROR "POMERIX_DEPS_PREFIX='${POMERIX_DEPS_PREFIX}' is not a finished "
                      "dependency prefix: run deps/build.sh (scripts/test.sh does).")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${POMERIX_DEPS_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${POMERIX_DEPS_PREFIX}")

function(pomerix_import_dep name file)
  cmake_parse_arguments(ARG "" "" "LINKS;DEFINES;INCLUDES" ${ARGN})
  add_library(dep::${name} STATIC IMPORTED GLOBAL)
  set(includes "${POMERIX_DEPS_PREFIX}/include" ${ARG_INCLUDES})
  set_target_properties(dep::${name} PROPERTIES
    IMPORTED_LOCATION "${POMERIX_DEPS_PREFIX}/lib/${file}"
    INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_LINK_LIBRARIES "${ARG_LINKS}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
endfunction()

pomerix_import_dep(zlib libz.a)
pomerix_import_dep(minizip libminizip.a LINKS dep::zlib)
pomerix_import_dep(crypto libcrypto.a LINKS ws2_32 crypt32 bcrypt advapi32 user32)
pomerix_import_dep(ssl libssl.a LINKS dep::crypto)
pomerix_import_dep(curl libcurl.a LINKS dep::ssl ws2_32 crypt32 bcrypt DEFINES CURL_STATICLIB)
pomerix_import_dep(cryptopp libcryptopp.a)
pomerix_import_dep(jsoncpp libjsoncpp.a)
pomerix_import_dep(pugixml libpugixml.a)

find_package(GTest CONFIG REQUIRED)
