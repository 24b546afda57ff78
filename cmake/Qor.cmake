# Declaration helpers: a framework library, a test executable, message catalogues, fuzz targets, and the
# layer check run at the end of configure.
#
#   qor_library(<Name> LAYER <base|model|ui|app> [UI] [TEST] MODULES <A.m> ... [LINKS <lib> ...]
#               [SOURCES <f.cpp> ...] [NO_DICTIONARY])
#     Shared library built from <Module>.m/src/*.cpp of the current framework
#     folder; the framework's include/ folder is its public include path.
#     After each build its dictionary file <Name>.qordict is written beside it.
#     LAYER places the library (see Layers below); UI marks an app library as
#     user-interface code. TEST makes a test fixture library: it is built with
#     its dictionary file into the test library folder (QOR_TESTLIB_DIR), never
#     beside the product's libraries, and takes the layer of its framework
#     unless LAYER is given.
#
#   qor_layer(<layer> [UI])
#     Layer of the targets of a folder that declares no library (programs).
#
#   qor_test(<Exe> SOURCES <f.cpp> ... [LINKS <lib> ...])
#     GoogleTest executable; its tests are named "<Framework>.<Suite>.<Case>",
#     <Framework> being the name of the current framework folder. It links the
#     testing-support library and sits in its framework's layer.
#
#   qor_header_check(<Lib> <TestExe>)
#     Every public header of the framework (but the "<Interface>Tie.h" companions)
#     compiles alone against <Lib>; built with <TestExe>.
#
#   qor_messages(<folder>)
#     Copies the message (*.msg) and resource (*.rsc) catalogues and the dialog
#     descriptions (*.dlg) of a folder into the build's catalogue folder.
#
# Layers, lowest first: base (object model, system, mathematics, threads), model (documents, knowledge,
# geometry, operators, modelers, product structure), ui (dialogs, panels, frame, visualisation, driver),
# app (the system's frameworks). A target links libraries of its own layer and below, and code that is not
# user-interface code (layers base and model, app libraries without UI) never links user-interface code
# (layer ui, app libraries with UI). Tests and programs take the layer of their framework folder. At the
# end of configure every target's links are checked, through the targets without a layer (interface and
# static libraries), and a violation stops configure naming both libraries and their layers. The graph of
# the layered libraries is written to <build>/qor-layers.dot and <build>/qor-layers.txt.

set(QOR_LAYERS base model ui app)
# Unity builds: the sources of a library or a test executable are compiled in batches, one translation
# unit per batch, so that the heavy headers they share are read and their inline code compiled once per
# batch. A file that cannot share a translation unit with the others of its batch (file-local names that
# clash, a class built on an anonymous-namespace type, a declaration that would change the library's exports)
# is compiled alone: cmake/UnityAlone.cmake lists them. Targets with a single source are left as they are.
option(QOR_UNITY_BUILD "Compile the sources of libraries and tests in batches" ON)
set(QOR_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")

function(_qor_unity target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|c)$")
  list(LENGTH sources count)
  if(QOR_UNITY_BUILD AND count GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                               UNITY_BUILD_BATCH_SIZE ${QOR_UNITY_BATCH_SIZE})
  endif()
endfunction()

#   qor_unity_alone(<target> <file> ...)
#     The files (paths from the source root) are compiled alone, outside the target's unity batches.
function(qor_unity_alone target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(f ${ARGN})
    set(path ${PROJECT_SOURCE_DIR}/${f})
    set(found FALSE)
    foreach(s ${sources})
      if(NOT IS_ABSOLUTE ${s})
        set(s ${dir}/${s})
      endif()
      cmake_path(NORMAL_PATH s)
      if(s STREQUAL path)
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      message(FATAL_ERROR "qor_unity_alone(${target}): ${f} is not a source of ${target}")
    endif()
    set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

if(NOT DEFINED QOR_LIB_DIR)
  set(QOR_LIB_DIR ${CMAKE_BINARY_DIR}/lib)
endif()
if(NOT DEFINED QOR_TESTLIB_DIR)
  set(QOR_TESTLIB_DIR ${CMAKE_BINARY_DIR}/testlib)
endif()
if(NOT DEFINED QOR_MSG_DIR)
  set(QOR_MSG_DIR ${CMAKE_BINARY_DIR}/share/qor/msg)
endif()
# Environment of every test: catalogues, and the dictionary files of the product and of the fixtures.
set(QOR_TEST_ENVIRONMENT "QOR_MSG_PATH=${QOR_MSG_DIR};QOR_DICTIONARY_PATH=${QOR_LIB_DIR}:${QOR_TESTLIB_DIR}")

define_property(DIRECTORY PROPERTY QOR_LAYER INHERITED
  BRIEF_DOCS "Highest layer of the folder's libraries" FULL_DOCS "Layer of the folder's tests and programs.")
define_property(DIRECTORY PROPERTY QOR_UI INHERITED
  BRIEF_DOCS "The folder holds user-interface code" FULL_DOCS "Its tests and programs are user-interface code.")

# Rank of a layer name (fails on an unknown one).
function(_qor_layer_rank layer out)
  list(FIND QOR_LAYERS "${layer}" rank)
  if(rank LESS 0)
    message(FATAL_ERROR "Unknown layer \"${layer}\" (layers: ${QOR_LAYERS})")
  endif()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

# Raises the current folder's layer to <layer> (and marks it UI).
function(_qor_folder_layer layer ui)
  _qor_layer_rank(${layer} rank)
  get_property(current DIRECTORY PROPERTY _QOR_OWN_LAYER)
  if(current)
    _qor_layer_rank(${current} crank)
    if(crank GREATER rank)
      set(layer ${current})
    endif()
  endif()
  set_property(DIRECTORY PROPERTY _QOR_OWN_LAYER ${layer})
  set_property(DIRECTORY PROPERTY QOR_LAYER ${layer})
  if(ui)
    set_property(DIRECTORY PROPERTY QOR_UI TRUE)
  endif()
endfunction()

function(qor_layer layer)
  cmake_parse_arguments(Q "UI" "" "" ${ARGN})
  _qor_folder_layer(${layer} "${Q_UI}")
endfunction()

# Public headers are the library's interface: each is a default-visibility region (the library is built
# with hidden visibility), so what it declares is exported and nothing else is.
function(qor_check_public_headers dir)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${dir}/*.h)
  foreach(h ${headers})
    file(STRINGS ${h} push REGEX "^#pragma GCC visibility push\\(default\\)")
    file(STRINGS ${h} pop REGEX "^#pragma GCC visibility pop")
    if(NOT push OR NOT pop)
      message(FATAL_ERROR "${h}: a public header declares the library's interface: put its declarations between "
                          "'#pragma GCC visibility push(default)' and '#pragma GCC visibility pop'")
    endif()
  endforeach()
endfunction()

function(qor_library name)
  cmake_parse_arguments(Q "NO_DICTIONARY;UI;TEST" "LAYER" "MODULES;LINKS;SOURCES" ${ARGN})
  if(NOT Q_LAYER AND Q_TEST)
    get_property(Q_LAYER DIRECTORY PROPERTY QOR_LAYER)
    get_property(folder_ui DIRECTORY PROPERTY QOR_UI)
    if(folder_ui)
      set(Q_UI TRUE)
    endif()
  endif()
  if(NOT Q_LAYER)
    message(FATAL_ERROR "qor_library(${name}): LAYER missing (one of ${QOR_LAYERS})")
  endif()
  _qor_layer_rank(${Q_LAYER} rank)
  if(Q_LAYER STREQUAL "ui")
    set(Q_UI TRUE)
  endif()
  set(srcs ${Q_SOURCES})
  foreach(m ${Q_MODULES})
    file(GLOB msrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${m}/src/*.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/${m}/src/*.c)
    list(APPEND srcs ${msrcs})
  endforeach()
  add_library(${name} SHARED ${srcs})
  _qor_unity(${name})
  # A library exports its public headers' declarations (each a default-visibility region) and the dictionary's
  # entry points; everything else stays inside it.
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden)
  set_target_properties(${name} PROPERTIES QOR_LAYER ${Q_LAYER} QOR_UI "${Q_UI}")
  if(NOT Q_TEST)
    _qor_folder_layer(${Q_LAYER} "${Q_UI}")
  endif()
  set(dictdir ${QOR_LIB_DIR})
  if(Q_TEST)
    set(dictdir ${QOR_TESTLIB_DIR})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${QOR_TESTLIB_DIR})
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
    qor_check_public_headers(${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  foreach(m ${Q_MODULES})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${m}/src)
      target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${m}/src)
    endif()
  endforeach()
  if(Q_LINKS)
    target_link_libraries(${name} PUBLIC ${Q_LINKS})
  endif()
  if(NOT Q_NO_DICTIONARY)
    qor_dictionary(${name} ${dictdir})
    if(NOT Q_TEST)
      set_property(GLOBAL APPEND PROPERTY QOR_DICTIONARY_LIBRARIES ${name})
    endif()
  endif()
endfunction()

# Writes <lib>.qordict beside the library after each build of it.
function(qor_dictionary name dir)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND qordictgen $<TARGET_FILE:${name}> ${dir}/${name}.qordict
    COMMENT "Dictionary of ${name}"
    VERBATIM)
  add_dependencies(${name} qordictgen)
endfunction()
set(QOR_FUZZ_DRIVER ${CMAKE_CURRENT_LIST_DIR}/../Platform/Kernbase/tests/support/QorFuzzDriver.cpp)

# Name of the framework whose folder (or tests/ folder below it) is being read.
function(qor_framework_name out)
  get_filename_component(fw ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(fw STREQUAL "tests")
    get_filename_component(fwdir ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
    get_filename_component(fw ${fwdir} NAME)
  endif()
  set(${out} ${fw} PARENT_SCOPE)
endfunction()

function(qor_test exe)
  cmake_parse_arguments(Q "" "" "SOURCES;LINKS" ${ARGN})
  qor_framework_name(fw)
  add_executable(${exe} ${Q_SOURCES})
  _qor_unity(${exe})
  target_link_libraries(${exe} PRIVATE ${Q_LINKS} QorTestSupport GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${exe} TEST_PREFIX "${fw}." DISCOVERY_MODE PRE_TEST)
  # The tests' environment is set once ctest has listed them (a list does not pass through the
  # discovery's PROPERTIES).
  set(environment ${CMAKE_CURRENT_BINARY_DIR}/${exe}_environment.cmake)
  file(WRITE ${environment}
       "if(${exe}_TESTS)\n  set_tests_properties(\${${exe}_TESTS} PROPERTIES ENVIRONMENT \"${QOR_TEST_ENVIRONMENT}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment})
endfunction()

function(qor_header_check lib exe)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/../include/*.h)
  set(units)
  foreach(h ${headers})
    get_filename_component(n ${h} NAME_WE)
    if(NOT n MATCHES "Tie$")
      set(unit ${CMAKE_CURRENT_BINARY_DIR}/headers/${n}.cpp)
      file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${n}.h\"\n")
      list(APPEND units ${unit})
    endif()
  endforeach()
  add_library(${lib}Headers OBJECT ${units})
  target_link_libraries(${lib}Headers PRIVATE ${lib})
  add_dependencies(${exe} ${lib}Headers)
endfunction()

function(qor_messages folder)
  file(GLOB cats CONFIGURE_DEPENDS ${folder}/*.msg ${folder}/*.rsc ${folder}/*.dlg)
  foreach(c ${cats})
    get_filename_component(n ${c} NAME)
    configure_file(${c} ${QOR_MSG_DIR}/${n} COPYONLY)
  endforeach()
endfunction()

#   qor_fuzz(<Exe> SOURCES <f.cpp> ... [LINKS <lib> ...] [CORPUS <dir> ...] [RUNS <n>])
#     Fuzz target: the sources define LLVMFuzzerTestOneInput. Built with the seeded mutation driver of the
#     test support folder, and run as the test "<Framework>.Fuzz.<Exe>": RUNS mutated inputs (default 1000;
#     pick a count that takes a few seconds) from the CORPUS folders with a fixed seed, so every machine runs the
#     same inputs (bounded by 120 s on a very slow one). QOR_FUZZ_SECONDS=S at run time fuzzes by time instead.
#     With clang and -DQOR_LIBFUZZER=ON the target is a libFuzzer binary (run by hand, for longer campaigns).
option(QOR_LIBFUZZER "Build fuzz targets with libFuzzer (clang only)" OFF)
function(qor_fuzz exe)
  cmake_parse_arguments(Q "" "RUNS" "SOURCES;LINKS;CORPUS" ${ARGN})
  qor_framework_name(fw)
  if(NOT Q_RUNS)
    set(Q_RUNS 1000)
  endif()
  if(QOR_LIBFUZZER AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${exe} ${Q_SOURCES})
    target_compile_options(${exe} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    add_executable(${exe} ${Q_SOURCES} ${QOR_FUZZ_DRIVER})
  endif()
  target_link_libraries(${exe} PRIVATE ${Q_LINKS} QorTestSupport)
  add_test(NAME ${fw}.Fuzz.${exe}
           COMMAND ${exe} --runs ${Q_RUNS} --seconds 120 --seed 1 ${Q_CORPUS}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${fw}.Fuzz.${exe} PROPERTIES
    ENVIRONMENT "${QOR_TEST_ENVIRONMENT}")
endfunction()

# ---------------------------------------------------------------------------------------------------
# Layer check, run once at the end of configure.

# Every target declared under a folder.
function(_qor_folder_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(s ${subs})
    _qor_folder_targets(${s} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Layer of a target (empty when it has none) and whether it is user-interface code. Libraries carry
# their own; tests, programs and object libraries take their folder's.
function(_qor_target_layer t out_layer out_ui)
  get_target_property(layer ${t} QOR_LAYER)
  get_target_property(ui ${t} QOR_UI)
  get_target_property(type ${t} TYPE)
  get_target_property(imported ${t} IMPORTED)
  if(NOT layer AND NOT imported AND type MATCHES "^(EXECUTABLE|OBJECT_LIBRARY)$")
    get_target_property(dir ${t} SOURCE_DIR)
    get_property(layer DIRECTORY ${dir} PROPERTY QOR_LAYER)
    get_property(ui DIRECTORY ${dir} PROPERTY QOR_UI)
  endif()
  if(NOT layer)
    set(layer "")
  endif()
  if(NOT ui)
    set(ui "")
  endif()
  set(${out_layer} "${layer}" PARENT_SCOPE)
  set(${out_ui} "${ui}" PARENT_SCOPE)
endfunction()

# Targets a target links directly (its own and its interface links; aliases resolved).
function(_qor_direct_links t out)
  get_target_property(type ${t} TYPE)
  set(items)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(l ${t} LINK_LIBRARIES)
    if(l)
      list(APPEND items ${l})
    endif()
  endif()
  get_target_property(l ${t} INTERFACE_LINK_LIBRARIES)
  if(l)
    list(APPEND items ${l})
  endif()
  set(links)
  foreach(item ${items})
    if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
      set(item ${CMAKE_MATCH_1})
    endif()
    if(TARGET ${item})
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        set(item ${aliased})
      endif()
      list(APPEND links ${item})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES links)
  set(${out} ${links} PARENT_SCOPE)
endfunction()

# Layered libraries a target reaches: its direct links, and through the links of those without a layer
# (interface and static libraries). Each is given as "<library>|<first target without a layer or ->".
function(_qor_layered_links t out)
  _qor_direct_links(${t} queue)
  set(vias)
  foreach(q ${queue})
    list(APPEND vias "${q}|-")
  endforeach()
  set(seen ${queue})
  set(result)
  while(vias)
    list(POP_FRONT vias entry)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 d)
    list(GET parts 1 via)
    get_target_property(dlayer ${d} QOR_LAYER)
    get_target_property(imported ${d} IMPORTED)
    if(dlayer)
      list(APPEND result "${d}|${via}")
    elseif(NOT imported)
      if(via STREQUAL "-")
        set(via ${d})
      endif()
      _qor_direct_links(${d} next)
      foreach(n ${next})
        if(NOT n IN_LIST seen)
          list(APPEND seen ${n})
          list(APPEND vias "${n}|${via}")
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Libraries a layered library reaches through its links, memoised in global properties.
function(_qor_closure lib out)
  get_property(known GLOBAL PROPERTY _QOR_CLOSURE_${lib} SET)
  if(NOT known)
    set(closure)
    get_property(deps GLOBAL PROPERTY _QOR_DEPS_${lib})
    foreach(d ${deps})
      _qor_closure(${d} sub)
      list(APPEND closure ${d} ${sub})
    endforeach()
    list(REMOVE_DUPLICATES closure)
    set_property(GLOBAL PROPERTY _QOR_CLOSURE_${lib} "${closure}")
  endif()
  get_property(closure GLOBAL PROPERTY _QOR_CLOSURE_${lib})
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# Writes the graph of the product's layered libraries (transitive links left out): a DOT file with a box
# per layer, and the same as text, top layer first.
function(_qor_write_layer_graph libs)
  foreach(lib ${libs})
    _qor_layered_links(${lib} reached)
    set(deps)
    foreach(entry ${reached})
      string(REGEX REPLACE "\\|.*" "" d "${entry}")
      if(d IN_LIST libs)
        list(APPEND deps ${d})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES deps)
    list(REMOVE_ITEM deps ${lib})
    set_property(GLOBAL PROPERTY _QOR_DEPS_${lib} "${deps}")
  endforeach()
  set(dot "// Generated at configure (cmake/Qor.cmake): libraries by layer, transitive links left out.\n")
  string(APPEND dot "digraph QorLayers {\n  rankdir=TB; node [shape=box, fontsize=10];\n")
  set(txt "Libraries by layer, top layer first; each with the libraries it links (transitive links left out).\n")
  set(reversed ${QOR_LAYERS})
  list(REVERSE reversed)
  set(edges)
  foreach(layer ${reversed})
    string(APPEND dot "  subgraph cluster_${layer} { label=\"${layer}\"; style=rounded;")
    string(APPEND txt "\n${layer}\n")
    foreach(lib ${libs})
      get_target_property(l ${lib} QOR_LAYER)
      if(NOT l STREQUAL layer)
        continue()
      endif()
      string(APPEND dot " \"${lib}\";")
      get_property(deps GLOBAL PROPERTY _QOR_DEPS_${lib})
      set(direct)
      foreach(d ${deps})
        set(implied FALSE)
        foreach(e ${deps})
          if(NOT e STREQUAL d)
            _qor_closure(${e} ce)
            if(d IN_LIST ce)
              set(implied TRUE)
              break()
            endif()
          endif()
        endforeach()
        if(NOT implied)
          list(APPEND direct ${d})
          string(APPEND edges "  \"${lib}\" -> \"${d}\";\n")
        endif()
      endforeach()
      list(JOIN direct " " directText)
      get_target_property(ui ${lib} QOR_UI)
      set(mark "")
      if(ui AND NOT layer STREQUAL "ui")
        set(mark " (UI)")
      endif()
      string(APPEND txt "  ${lib}${mark} -> ${directText}\n")
    endforeach()
    string(APPEND dot " }\n")
  endforeach()
  string(APPEND dot "${edges}}\n")
  file(WRITE ${CMAKE_BINARY_DIR}/qor-layers.dot "${dot}")
  file(WRITE ${CMAKE_BINARY_DIR}/qor-layers.txt "${txt}")
endfunction()

function(_qor_check_layers)
  _qor_folder_targets(${CMAKE_SOURCE_DIR} targets)
  set(errors)
  set(product)
  foreach(t ${targets})
    _qor_target_layer(${t} layer ui)
    if(NOT layer)
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    get_target_property(out ${t} LIBRARY_OUTPUT_DIRECTORY)
    if(type STREQUAL "SHARED_LIBRARY" AND NOT out STREQUAL QOR_TESTLIB_DIR)
      list(APPEND product ${t})
    endif()
    _qor_layer_rank(${layer} rank)
    _qor_layered_links(${t} reached)
    foreach(entry ${reached})
      string(REPLACE "|" ";" parts "${entry}")
      list(GET parts 0 d)
      list(GET parts 1 via)
      get_target_property(dlayer ${d} QOR_LAYER)
      get_target_property(dui ${d} QOR_UI)
      _qor_layer_rank(${dlayer} drank)
      set(through "")
      if(NOT via STREQUAL "-")
        set(through " through ${via}")
      endif()
      if(drank GREATER rank)
        list(APPEND errors "  ${t} (layer ${layer}) links ${d} (layer ${dlayer})${through}: a higher layer")
      elseif(dui AND NOT ui)
        list(APPEND errors
             "  ${t} (layer ${layer}) links ${d} (layer ${dlayer}, UI)${through}: model code links UI code")
      endif()
    endforeach()
  endforeach()
  if(errors)
    list(JOIN errors "\n" text)
    message(FATAL_ERROR "Layer violations:\n${text}\n")
  endif()
  _qor_write_layer_graph("${product}")
endfunction()


#   qor_check_framework_list(<folder> [EXCEPT <name> ...])
#     Every sub-folder of <folder> with a CMakeLists.txt must be in the folder's list of frameworks
#     (added by add_subdirectory): a framework left out of the list is not built, which configure refuses.
function(qor_check_framework_list folder)
  cmake_parse_arguments(Q "" "" "EXCEPT" ${ARGN})
  get_property(listed DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  file(GLOB present LIST_DIRECTORIES true CONFIGURE_DEPENDS ${folder}/*/CMakeLists.txt)
  set(missing)
  foreach(file ${present})
    get_filename_component(sub ${file} DIRECTORY)
    get_filename_component(name ${sub} NAME)
    if(NOT sub IN_LIST listed AND NOT name IN_LIST Q_EXCEPT)
      list(APPEND missing ${name})
    endif()
  endforeach()
  if(missing)
    message(FATAL_ERROR "Frameworks not in the list of ${folder}/CMakeLists.txt: ${missing}")
  endif()
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _qor_check_layers)
