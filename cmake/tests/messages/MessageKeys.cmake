# Fails when a message key the code raises has no text in any message catalogue (<framework>/msg/*.msg):
# the user would see the bare key. Keys raised are read from the sources outside tests:
#   - the error tables ({id, "Key", ...} entries of QorErrDsc arrays);
#   - errors made with an id and a key: (0x20003, "Key" ...), and the raise helpers taking a key first
#     (RaiseBendError("Key", ...));
#   - catalogue look-ups with literal names: BuildMessage("Catalogue", "Key", ...).
# A key given with its catalogue must have its text in that catalogue.
#   cmake -DROOT=<source tree> -P MessageKeys.cmake
cmake_policy(SET CMP0057 NEW)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P MessageKeys.cmake")
endif()
set(key_re "[A-Za-z][A-Za-z0-9_.]*")

# Texts: "Key = text" lines of every catalogue, remembered as "<catalogue>/<key>" and "*/<key>".
file(GLOB_RECURSE catalogues LIST_DIRECTORIES false RELATIVE ${ROOT} ${ROOT}/*.msg)
set(texts "")
foreach(cat ${catalogues})
  if(cat MATCHES "(^|/)(build[^/]*|tests|\\.git)/" OR NOT cat MATCHES "(^|/)msg/[^/]*$")
    continue()
  endif()
  get_filename_component(cname ${cat} NAME_WE)
  file(STRINGS ${ROOT}/${cat} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(${key_re})[ \t]*=[ \t]*(.*)$")
      set(k "${CMAKE_MATCH_1}")
      string(STRIP "${CMAKE_MATCH_2}" v)
      if(NOT v STREQUAL "" AND NOT v STREQUAL "\"\"")
        list(APPEND texts "${cname}/${k}" "*/${k}")
      endif()
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${ROOT} ${ROOT}/*.cpp ${ROOT}/*.h)
set(missing "")
set(raised 0)
foreach(rel ${sources})
  if(rel MATCHES "(^|/)(build[^/]*|tests|bench|tools|\\.git)/")
    continue()
  endif()
  file(READ ${ROOT}/${rel} body)
  # The error class declarations name their framework, not a key.
  string(REGEX REPLACE "QOR_IMPLEMENT_ERROR[ \t]*\\([^)]*\\)" "" body "${body}")
  set(found "")
  # Error tables and errors made with an id: (0x..., "Key" or {0x..., "Key".
  string(REGEX MATCHALL "[({,][ \t\n]*(0x[0-9A-Fa-f]+|Qor[A-Za-z]*Err[A-Z][A-Za-z]*)[ \t\n]*,[ \t\n]*\"${key_re}\"([ \t\n]*,[ \t\n]*\"[A-Za-z][A-Za-z0-9_]*\")?"
         hits "${body}")
  foreach(h ${hits})
    string(REGEX MATCH "\"(${key_re})\"([ \t\n]*,[ \t\n]*\"([A-Za-z][A-Za-z0-9_]*)\")?" _ "${h}")
    list(APPEND found "${CMAKE_MATCH_3}/${CMAKE_MATCH_1}")
  endforeach()
  # Raise helpers named for their errors, key first.
  string(REGEX MATCHALL "Raise[A-Za-z]*Error[ \t\n]*\\([ \t\n]*\"${key_re}\"" hits "${body}")
  foreach(h ${hits})
    string(REGEX MATCH "\"(${key_re})\"" _ "${h}")
    list(APPEND found "/${CMAKE_MATCH_1}")
  endforeach()
  # Catalogue look-ups with literal names.
  string(REGEX MATCHALL "BuildMessage[ \t\n]*\\([ \t\n]*\"[A-Za-z][A-Za-z0-9_]*\"[ \t\n]*,[ \t\n]*\"${key_re}\"" hits "${body}")
  foreach(h ${hits})
    string(REGEX MATCH "\"([A-Za-z][A-Za-z0-9_]*)\"[ \t\n]*,[ \t\n]*\"(${key_re})\"" _ "${h}")
    list(APPEND found "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
  endforeach()
  foreach(f ${found})
    math(EXPR raised "${raised} + 1")
    string(REGEX MATCH "^([^/]*)/(.*)$" _ "${f}")
    set(cat "${CMAKE_MATCH_1}")
    set(key "${CMAKE_MATCH_2}")
    if(cat STREQUAL "")
      set(cat "*")
    endif()
    if(NOT "${cat}/${key}" IN_LIST texts)
      if(cat STREQUAL "*")
        string(APPEND missing "  ${key} (${rel})\n")
      else()
        string(APPEND missing "  ${key} in ${cat} (${rel})\n")
      endif()
    endif()
  endforeach()
endforeach()
if(missing)
  list(REMOVE_DUPLICATES missing)
  message(FATAL_ERROR "message keys raised without a text in a catalogue (<framework>/msg/*.msg):\n${missing}"
                      "Give each a text that says what went wrong and what to do.")
endif()
message(STATUS "${raised} message keys raised in the code all have a text")
