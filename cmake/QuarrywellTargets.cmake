# qw_add_library(<name> SOURCES ... [LIBS ...])
# A shared library for one room of the tree: the programs, the tests and the
# benchmarks all load the one copy, instead of each linking its own.
function(qw_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  # No export macro is used; leaving it out keeps the compile line as it was.
  set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  qw_unity_build(${name})
endfunction()

# qw_unity_build(<target>)
# Compiles a library's sources in batches, one translation unit per batch:
# the Qt headers are parsed once a batch instead of once a file, which is
# most of the build's time. Sources that open a namespace with
# `using namespace` are kept out of the batches, so that nothing they bring
# into view reaches the files after them. QW_UNITY_BUILD=OFF builds file by
# file again.
set(QW_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a library's unity build")
option(QW_UNITY_BUILD "Compile each library's sources in batches" ON)
function(qw_unity_build target)
  if(NOT QW_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QW_UNITY_BATCH_SIZE})
  # A class of a source's own that holds a type of its anonymous namespace
  # is not seen from any other translation unit; in a batch the source is
  # an included file, which makes the compiler warn of what only a header
  # could cause.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir})
    file(STRINGS ${src} opens REGEX "^[ \t]*using[ \t]+namespace[ \t]")
    if(opens)
      set_source_files_properties(${src} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# qw_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [IN_PARTS])
# A Qt Test program registered with CTest; windows are driven offscreen,
# settings go to a fresh temporary folder per run (see tests/support).
# IN_PARTS: built only; qw_add_test_part registers its parts.
function(qw_add_test name)
  cmake_parse_arguments(ARG "IN_PARTS" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE qw_test_support Qt6::Test ${ARG_LIBS})
  if(ARG_IN_PARTS)
    set_target_properties(${name} PROPERTIES QW_LABELS "${ARG_LABELS}")
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QW_BIN_DIR=${QW_BIN_DIR}"
    LABELS "${ARG_LABELS}"
    TIMEOUT 300)
endfunction()

# qw_add_test_part(<program> <part> [FUNCTIONS ...] [EXCEPT ...] [BACKENDS ...] [TIMEOUT <s>])
# One CTest entry <program>_<part> for a part of a program built with
# qw_add_test(... IN_PARTS), so that no one entry runs long: the test
# functions named in FUNCTIONS, or every one but those in EXCEPT; of their
# rows only those of BACKENDS (tests/support: backendWanted) when given.
# The part's name reaches the program (testPart) for what it makes in the
# shared server. TIMEOUT defaults to 300 s.
function(qw_add_test_part program part)
  cmake_parse_arguments(ARG "" "TIMEOUT" "FUNCTIONS;EXCEPT;BACKENDS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  get_target_property(labels ${program} QW_LABELS)
  set(environment "QT_QPA_PLATFORM=offscreen;QW_BIN_DIR=${QW_BIN_DIR};QW_TEST_PART=${part}")
  if(ARG_BACKENDS)
    string(JOIN "," backends ${ARG_BACKENDS})
    list(APPEND environment "QW_TEST_BACKENDS=${backends}")
  endif()
  if(ARG_EXCEPT)
    string(JOIN "," except ${ARG_EXCEPT})
    list(APPEND environment "QW_TEST_EXCEPT=${except}")
  endif()
  add_test(NAME ${program}_${part} COMMAND ${program} ${ARG_FUNCTIONS})
  set_tests_properties(${program}_${part} PROPERTIES
    ENVIRONMENT "${environment}" LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# qw_run_in_time_zones(<test>)
# Runs a test under UTC and again under two zones whose clocks skip and
# repeat an hour each year (Europe/Berlin, America/New_York): a date or a
# timestamp without a zone must come out the same under all three.
function(qw_run_in_time_zones name)
  get_test_property(${name} ENVIRONMENT environment)
  get_test_property(${name} LABELS labels)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "TZ=UTC")
  foreach(zone Europe/Berlin America/New_York)
    string(REGEX REPLACE "^.*/" "" city ${zone})
    add_test(NAME ${name}_${city} COMMAND ${name})
    set_tests_properties(${name}_${city} PROPERTIES
      ENVIRONMENT "${environment};TZ=${zone}" LABELS "${labels}" TIMEOUT 300)
  endforeach()
endfunction()

# qw_add_display_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [SCREEN <w>x<h>])
# A Qt Test program that reads real pixels or drives real windows: built as
# qw_add_test builds one, and run by qw_add_display_run.
function(qw_add_display_test name)
  cmake_parse_arguments(ARG "" "SCREEN" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE qw_test_support Qt6::Test ${ARG_LIBS})
  set(screen)
  if(ARG_SCREEN)
    set(screen SCREEN ${ARG_SCREEN})
  endif()
  qw_add_display_run(${name} PROGRAM ${name} LABELS ${ARG_LABELS} ${screen})
endfunction()

# qw_add_display_run(<test name> PROGRAM <target> [LABELS ...] [SCREEN <w>x<h>])
# Runs a built test program on a virtual X display of its own with a window
# manager (tests/support/on_display.sh, which says how it cannot race or
# hang): any number may run at once under ctest -j. Every stage is bounded
# and named when it runs out: the display and window manager 30 s each, a
# test function 120 s (Qt Test names it), the program 150 s, the whole test
# 200 s.
function(qw_add_display_run name)
  cmake_parse_arguments(ARG "" "PROGRAM;SCREEN" "LABELS" ${ARGN})
  set(screen)
  if(ARG_SCREEN)
    set(screen --screen ${ARG_SCREEN})
  endif()
  add_test(NAME ${name}
    COMMAND ${PROJECT_SOURCE_DIR}/tests/support/on_display.sh ${screen} $<TARGET_FILE:${ARG_PROGRAM}>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;QW_BIN_DIR=${QW_BIN_DIR};QW_DISPLAY_SECONDS=150;QTEST_FUNCTION_TIMEOUT=120000"
    LABELS "${ARG_LABELS};desktop"
    TIMEOUT 200)
endfunction()

# qw_add_bench(<name> SOURCES ... [LIBS ...])
# Benchmarks build with the project and are run by scripts/bench.sh only.
function(qw_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# qw_add_room(<name> [LIBS ...])
# The library of one room: every .cpp in the room's folder (not below it).
# A room without sources yet is an interface library, so others may link it.
function(qw_add_room name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    qw_add_library(${name} SOURCES ${sources} ${headers} LIBS ${ARG_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# qw_assert_links_none_of(<target> FORBIDDEN ...)
# Fails the configuration when a target links any of the forbidden libraries,
# directly or through the libraries it links.
function(qw_assert_links_none_of target)
  cmake_parse_arguments(ARG "" "" "FORBIDDEN" ${ARGN})
  set(pending ${target})
  set(seen)
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(lib IN LISTS links)
      if(lib IN_LIST ARG_FORBIDDEN)
        message(FATAL_ERROR "${target} links ${lib} (through ${current})")
      endif()
      if(TARGET ${lib})
        get_target_property(imported ${lib} IMPORTED)
        if(NOT imported)
          list(APPEND pending ${lib})
        endif()
      endif()
    endforeach()
  endwhile()
endfunction()
