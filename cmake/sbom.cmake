# The bill of materials, sbom.cdx.json in the build folder (CycloneDX JSON):
# the deliverables with the SHA-256 of each file before and after signing, and
# every third-party component linked into them, with its version, Debian source
# package and license, taken from the links' maps, the dependency cache's
# records and the installed toolchain packages (tools/sbom/make_sbom.py).
# Written after the deliverables are linked and signed; call once, after every
# pomerix_deliverable().
function(pomerix_add_sbom)
  find_program(POMERIX_PYTHON python3 REQUIRED)
  get_property(entries GLOBAL PROPERTY POMERIX_DELIVERABLES)
  set(args "")
  set(depends "")
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 target)
    list(GET fields 1 file_name)
    list(GET fields 2 map)
    list(APPEND args --deliverable "${file_name}" "$<TARGET_FILE:${target}>"
                     "${POMERIX_UNSIGNED_DIR}/${file_name}" "${map}")
    list(APPEND depends ${target})
  endforeach()
  set(sbom "${CMAKE_BINARY_DIR}/sbom.cdx.json")
  set(script "${PROJECT_SOURCE_DIR}/tools/sbom/make_sbom.py")
  add_custom_command(OUTPUT "${sbom}"
    COMMAND "${POMERIX_PYTHON}" "${script}" --out "${sbom}"
            --name "${PROJECT_NAME}" --version "${POMERIX_PRODUCT_VERSION}"
            --deps-prefix "${POMERIX_DEPS_PREFIX}" --source-date "${POMERIX_SOURCE_DATE_FILE}"
            --link-dir "${CMAKE_BINARY_DIR}" --own-dir "${CMAKE_BINARY_DIR}"
            --own-dir "${PROJECT_SOURCE_DIR}" ${args}
    DEPENDS ${depends} "${script}" "${POMERIX_SOURCE_DATE_FILE}"
            "${POMERIX_DEPS_PREFIX}/share/pomerix-deps/libraries.tsv"
    COMMENT "Writing the bill of materials"
    VERBATIM)
  add_custom_target(sbom ALL DEPENDS "${sbom}")
endfunction()
