# One library per folder: every .cpp of the folder, headers included from the project root.
function(kelmo_library NAME)
  cmake_parse_arguments(ARG "" "" "DEPS;PCH" ${ARGN})
  file(GLOB SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${NAME} STATIC ${SOURCES})
  kelmo_unity_groups(${NAME} ${SOURCES})
  target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${NAME} PUBLIC ${ARG_DEPS})
  if(ARG_PCH AND NOT KELMO_UNITY)
    target_precompile_headers(${NAME} PRIVATE ${ARG_PCH})
  endif()
endfunction()

# A library's sources compile in unity groups of at most KELMO_UNITY_BYTES of source each,
# in name order: a large layer in one unit kept one core busy for minutes at the end of a
# build while the others waited. The target's moc output joins its last group.
function(kelmo_unity_groups NAME)
  if(NOT KELMO_UNITY OR KELMO_UNITY_BYTES LESS_EQUAL 0)
    return()
  endif()
  set(GROUP 0)
  set(BYTES 0)
  foreach(SOURCE IN LISTS ARGN)
    if(NOT SOURCE MATCHES "\\.cpp$")
      continue()
    endif()
    file(SIZE ${SOURCE} SIZE)
    math(EXPR NEXT "${BYTES} + ${SIZE}")
    if(BYTES GREATER 0 AND NEXT GREATER KELMO_UNITY_BYTES)
      math(EXPR GROUP "${GROUP} + 1")
      set(NEXT ${SIZE})
    endif()
    set(BYTES ${NEXT})
    set_source_files_properties(${SOURCE} TARGET_DIRECTORY ${NAME} PROPERTIES UNITY_GROUP ${NAME}_${GROUP})
  endforeach()
  set_target_properties(${NAME} PROPERTIES UNITY_BUILD_MODE GROUP KELMO_UNITY_LAST_GROUP ${NAME}_${GROUP})
endfunction()

# The precompiled header every test executable shares: GoogleTest and the Qt types
# the tests print.
function(kelmo_test_pch)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/kelmo_test_pch.cpp CONTENT "// Holds the tests' shared precompiled header.\n")
  add_library(kelmo_test_pch OBJECT ${CMAKE_BINARY_DIR}/kelmo_test_pch.cpp)
  target_link_libraries(kelmo_test_pch PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
  target_compile_options(kelmo_test_pch PRIVATE ${KELMO_TEST_OPTIMIZE})
  target_precompile_headers(kelmo_test_pch PRIVATE <gtest/gtest.h> <QString> <QByteArray>
    <QObject> <QStringList> <vector> <functional> <memory> ${PROJECT_SOURCE_DIR}/tests/QtPrinters.h)
endfunction()

# One GoogleTest executable per layer; every .cpp of the test folder. LABELS go to each test case;
# FIXTURES names CTest fixtures the cases require (a set-up test that starts a server, say);
# ENVIRONMENT adds NAME=VALUE entries to the cases' environment. The cases whose names match the
# regular expression OWN_SERVER_TESTS also require the fixture OWN_SERVER_FIXTURE and hold a lock of
# that name, so the cases that stop, kill or reconfigure that server run one at a time.
# The properties are set by a script that CTest runs after the discovered cases are added:
# passed through gtest_discover_tests, a list-valued property (two environment entries)
# loses its separators and shifts every property after it.
function(kelmo_test NAME)
  cmake_parse_arguments(ARG "" "OWN_SERVER_TESTS;OWN_SERVER_FIXTURE" "DEPS;LABELS;FIXTURES;ENVIRONMENT" ${ARGN})
  file(GLOB SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(DEFINED KELMO_SANITIZE_SOURCES_${NAME})
    # The sanitizer run uses some suites of this executable: only their sources.
    list(FILTER SOURCES INCLUDE REGEX "\\.h$")
    list(APPEND SOURCES ${KELMO_SANITIZE_SOURCES_${NAME}})
  endif()
  add_executable(${NAME} ${SOURCES})
  # Every test executable compiles with the same flags and definitions (Qt Widgets
  # included), so all of them reuse the one precompiled header of kelmo_test_pch.
  target_link_libraries(${NAME} PRIVATE ${ARG_DEPS} Qt6::Widgets GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${NAME} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${NAME} PRIVATE ${KELMO_TEST_OPTIMIZE})
  target_precompile_headers(${NAME} REUSE_FROM kelmo_test_pch)
  gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60)
  set(ENV_LIST "QT_QPA_PLATFORM=offscreen" "KELMO_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${ARG_ENVIRONMENT})
  set(PROPS "ENVIRONMENT [==[${ENV_LIST}]==]")
  if(ARG_LABELS)
    string(APPEND PROPS " LABELS [==[${ARG_LABELS}]==]")
  endif()
  if(ARG_FIXTURES)
    string(APPEND PROPS " FIXTURES_REQUIRED [==[${ARG_FIXTURES}]==]")
  endif()
  set(OWN "")
  if(ARG_OWN_SERVER_TESTS)
    set(OWN_FIXTURES ${ARG_FIXTURES} ${ARG_OWN_SERVER_FIXTURE})
    set(OWN "  if(T MATCHES [==[${ARG_OWN_SERVER_TESTS}]==])\n    set_tests_properties(\"\${T}\" PROPERTIES FIXTURES_REQUIRED [==[${OWN_FIXTURES}]==] RESOURCE_LOCK ${ARG_OWN_SERVER_FIXTURE})\n  endif()\n")
  endif()
  set(SCRIPT ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_properties.cmake)
  file(WRITE ${SCRIPT} "foreach(T IN LISTS ${NAME}_TESTS)\n  set_tests_properties(\"\${T}\" PROPERTIES ${PROPS})\n${OWN}endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${SCRIPT})
endfunction()

# A benchmark executable of every .cpp of the folder. With tests enabled it also runs
# once as a ctest case at its smoke size (label "bench"), so a benchmark that breaks is
# noticed; DB ones run on the tests' private MariaDB server (fixture "mariadb").
function(kelmo_bench NAME)
  cmake_parse_arguments(ARG "DB" "" "DEPS" ${ARGN})
  file(GLOB SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${NAME} ${SOURCES})
  target_link_libraries(${NAME} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  if(KELMO_TESTS)
    add_test(NAME ${NAME}_smoke COMMAND ${NAME} --benchmark_min_time=0.001)
    set(ENV_LIST "KELMO_BENCH_SMOKE=1" "QT_QPA_PLATFORM=offscreen")
    # A benchmark whose answer check fails reports an error and carries on: fail the case.
    set_tests_properties(${NAME}_smoke PROPERTIES LABELS bench TIMEOUT 300 FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
    if(ARG_DB)
      list(APPEND ENV_LIST "KELMO_MARIADB_DIR=${KELMO_MARIADB_DIR}")
      set_tests_properties(${NAME}_smoke PROPERTIES FIXTURES_REQUIRED mariadb)
    endif()
    set_tests_properties(${NAME}_smoke PROPERTIES ENVIRONMENT "${ENV_LIST}")
  endif()
endfunction()

# AUTOMOC compiles a target's moc output in a unit of its own (mocs_compilation.cpp), which
# parses the Qt headers and the target's own headers a second time. In a unity build it
# joins the target's unit instead: a source of the target includes it and the separate
# compile goes. Called once, after every target is defined.
function(kelmo_unity_mocs DIR)
  get_property(TARGETS DIRECTORY ${DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(TARGET IN LISTS TARGETS)
    get_target_property(TYPE ${TARGET} TYPE)
    get_target_property(AUTOMOC ${TARGET} AUTOMOC)
    get_target_property(UNITY ${TARGET} UNITY_BUILD)
    if(NOT TYPE MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$" OR NOT AUTOMOC OR NOT UNITY)
      continue()
    endif()
    get_target_property(BINARY_DIR ${TARGET} BINARY_DIR)
    set(MOCS ${BINARY_DIR}/${TARGET}_autogen/mocs_compilation.cpp)
    set_source_files_properties(${MOCS} TARGET_DIRECTORY ${TARGET} PROPERTIES HEADER_FILE_ONLY ON)
    # Written only when it changes, so configuring again rebuilds nothing.
    file(CONFIGURE OUTPUT ${BINARY_DIR}/${TARGET}_mocs.cpp CONTENT "#include \"${MOCS}\"\n")
    target_sources(${TARGET} PRIVATE ${BINARY_DIR}/${TARGET}_mocs.cpp)
    get_target_property(LAST_GROUP ${TARGET} KELMO_UNITY_LAST_GROUP)
    if(LAST_GROUP)
      set_source_files_properties(${BINARY_DIR}/${TARGET}_mocs.cpp TARGET_DIRECTORY ${TARGET}
        PROPERTIES UNITY_GROUP ${LAST_GROUP})
    endif()
  endforeach()
  get_property(SUBDIRS DIRECTORY ${DIR} PROPERTY SUBDIRECTORIES)
  foreach(SUBDIR IN LISTS SUBDIRS)
    kelmo_unity_mocs(${SUBDIR})
  endforeach()
endfunction()
