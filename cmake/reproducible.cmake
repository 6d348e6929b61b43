# Reproducible deliverables: one commit builds to the same bytes in any
# checkout folder, with any dependency cache folder, at any time (README:
# Shipping). What the build does for that besides deterministic archives
# (cmake/mingw-i686.cmake) and dependencies (deps/build.sh):
#
# - Paths: the compiler writes the checkout's and the dependency cache's files
#   by relative names wherever it writes a source path: in __FILE__, so a log
#   line's source file name carries no folder of the build machine, and in a
#   release build also in debug data (the development build keeps full paths
#   there, for the debugger).
# - Time: each deliverable's PE header carries the commit's time, not the
#   clock's (cmake/source_date.sh).

set(_prefix_maps "${PROJECT_SOURCE_DIR}/=" "${POMERIX_DEPS_PREFIX}/=pomerix-deps/")
# A build folder outside the checkout: its generated files as build/...
# (the last matching map wins, so the more specific one comes last).
file(RELATIVE_PATH _binary_from_source "${PROJECT_SOURCE_DIR}" "${CMAKE_BINARY_DIR}")
if(_binary_from_source MATCHES "^\\.\\.")
  list(APPEND _prefix_maps "${CMAKE_BINARY_DIR}/=build/")
endif()
if(POMERIX_RELEASE)
  set(_map_option -ffile-prefix-map)
else()
  set(_map_option -fmacro-prefix-map)
endif()
foreach(map IN LISTS _prefix_maps)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${_map_option}=${map}>")
endforeach()

# The commit's time, for the links, refreshed on every build; the file changes
# only with the time, and the deliverables link anew when it does.
set(POMERIX_SOURCE_DATE_FILE "${CMAKE_BINARY_DIR}/source-date-epoch.txt")
add_custom_target(pomerix_source_date
  COMMAND bash "${PROJECT_SOURCE_DIR}/cmake/source_date.sh" record "${PROJECT_SOURCE_DIR}"
          "${POMERIX_SOURCE_DATE_FILE}"
  BYPRODUCTS "${POMERIX_SOURCE_DATE_FILE}"
  COMMENT "Taking the time of the commit"
  VERBATIM)

# TARGET's link writes the commit's time into its PE header.
function(pomerix_link_at_source_date target)
  add_dependencies(${target} pomerix_source_date)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${POMERIX_SOURCE_DATE_FILE}")
  set(launcher bash "${PROJECT_SOURCE_DIR}/cmake/source_date.sh" link "${POMERIX_SOURCE_DATE_FILE}")
  set_target_properties(${target} PROPERTIES C_LINKER_LAUNCHER "${launcher}"
                                             CXX_LINKER_LAUNCHER "${launcher}")
endfunction()
