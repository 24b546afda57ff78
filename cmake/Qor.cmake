# Declaration helpers: a framework library, a test executable, message catalogues.
#
#   qor_library(<Name> MODULES <A.m> ... [LINKS <lib> ...] [NO_DICTIONARY])
#     Shared library built from <Module>.m/src/*.cpp of the current framework
#     folder; the framework's include/ folder is its public include path.
#     After each build its dictionary file <Name>.qordict is written beside it.
#
#   qor_test(<Exe> SOURCES <f.cpp> ... [LINKS <lib> ...])
#     GoogleTest executable; its tests are named "<Framework>.<Suite>.<Case>",
#     <Framework> being the name of the current framework folder.
#
#   qor_header_check(<Lib> <TestExe>)
#     Every public header of the framework (but the "<Interface>Tie.h" companions)
#     compiles alone against <Lib>; built with <TestExe>.
#
#   qor_messages(<folder>)
#     Copies the message (*.msg) and resource (*.rsc) catalogues and the dialog
#     descriptions (*.dlg) of a folder into the build's catalogue folder.

function(qor_library name)
  cmake_parse_arguments(Q "NO_DICTIONARY" "" "MODULES;LINKS;SOURCES" ${ARGN})
  set(srcs ${Q_SOURCES})
  foreach(m ${Q_MODULES})
    file(GLOB msrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${m}/src/*.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/${m}/src/*.c)
    list(APPEND srcs ${msrcs})
  endforeach()
  add_library(${name} SHARED ${srcs})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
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
    qor_dictionary(${name})
  endif()
endfunction()

# Writes <lib>.qordict beside the library after each build of it.
function(qor_dictionary name)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND qordictgen $<TARGET_FILE:${name}> ${QOR_LIB_DIR}/${name}.qordict
    COMMENT "Dictionary of ${name}"
    VERBATIM)
  add_dependencies(${name} qordictgen)
endfunction()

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
  target_link_libraries(${exe} PRIVATE ${Q_LINKS} GTest::gtest GTest::gtest_main)
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/Platform/Kernbase/tests/support)
  gtest_discover_tests(${exe}
    TEST_PREFIX "${fw}."
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QOR_MSG_PATH=${QOR_MSG_DIR};QOR_DICTIONARY_PATH=${QOR_LIB_DIR}")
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

#   qor_fuzz(<Exe> SOURCES <f.cpp> ... [LINKS <lib> ...] [CORPUS <dir> ...] [SECONDS <s>])
#     Fuzz target: the sources define LLVMFuzzerTestOneInput. Built with the seeded mutation driver of the
#     test support folder, and run as the test "<Framework>.Fuzz.<Exe>" for a few seconds (SECONDS, default 3;
#     QOR_FUZZ_SECONDS overrides at run time) from the CORPUS folders with a fixed seed. With clang and
#     -DQOR_LIBFUZZER=ON the target is a libFuzzer binary instead (run by hand, for longer campaigns).
option(QOR_LIBFUZZER "Build fuzz targets with libFuzzer (clang only)" OFF)
function(qor_fuzz exe)
  cmake_parse_arguments(Q "" "SECONDS" "SOURCES;LINKS;CORPUS" ${ARGN})
  qor_framework_name(fw)
  if(NOT Q_SECONDS)
    set(Q_SECONDS 3)
  endif()
  if(QOR_LIBFUZZER AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${exe} ${Q_SOURCES})
    target_compile_options(${exe} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    add_executable(${exe} ${Q_SOURCES} ${PROJECT_SOURCE_DIR}/Platform/Kernbase/tests/support/QorFuzzDriver.cpp)
  endif()
  target_link_libraries(${exe} PRIVATE ${Q_LINKS})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/Platform/Kernbase/tests/support)
  add_test(NAME ${fw}.Fuzz.${exe}
           COMMAND ${exe} --seconds ${Q_SECONDS} --seed 1 ${Q_CORPUS}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${fw}.Fuzz.${exe} PROPERTIES
    ENVIRONMENT "QOR_MSG_PATH=${QOR_MSG_DIR};QOR_DICTIONARY_PATH=${QOR_LIB_DIR}")
endfunction()
