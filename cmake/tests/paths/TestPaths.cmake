# Fails when a test's source or a CMake file names a path outside the source tree: a folder beside the
# checkout (../shared), an absolute path of a machine's own folders (/work, /home, /root), or a climb
# above the top folder from CMAKE_SOURCE_DIR or PROJECT_SOURCE_DIR. Tests read only what the repository
# carries (or what they make); a corpus kept elsewhere is named by an environment variable at run time.
#   cmake -DROOT=<source tree> -P TestPaths.cmake
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P TestPaths.cmake")
endif()
file(GLOB_RECURSE candidates LIST_DIRECTORIES false RELATIVE ${ROOT}
  ${ROOT}/*/tests/* ${ROOT}/tests/* ${ROOT}/*CMakeLists.txt ${ROOT}/*.cmake)
set(bad "")
set(scanned 0)
foreach(rel ${candidates})
  # The build folders, git's files and this check's own folder (its patterns and its failing sample).
  if(rel MATCHES "^(build[^/]*|\\.git|cmake/tests/paths)/" OR rel MATCHES "/build[^/]*/")
    continue()
  endif()
  if(NOT rel MATCHES "(\\.(cpp|cxx|cc|c|h|hpp|txt|cmake|qor|sh|py|in|json|md)|/CMakeLists\\.txt)$")
    continue()
  endif()
  math(EXPR scanned "${scanned} + 1")
  file(STRINGS ${ROOT}/${rel} lines)
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    if(line MATCHES "\\.\\./shared([/\"' ]|$)"
       OR line MATCHES "(^|[^A-Za-z0-9_.~/-])/(work|home|root)/"
       OR line MATCHES "(CMAKE_SOURCE_DIR|PROJECT_SOURCE_DIR)}/\\.\\.([/\"' )]|$)")
      string(STRIP "${line}" shown)
      string(APPEND bad "  ${rel}:${n}: ${shown}\n")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "paths outside the source tree named by tests or CMake files:\n${bad}"
                      "Carry the data in the repository (or make it in the test); read a corpus kept "
                      "elsewhere from an environment variable and skip when it is absent.")
endif()
message(STATUS "${scanned} test and CMake files name no path outside the source tree")
