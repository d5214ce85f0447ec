# add_unit_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [TIMEOUT seconds] [BOTH_ENGINES | SERVER_ONLY])
# One QtTest binary per call, registered with CTest, headless and in a UTF-8 locale.
# BOTH_ENGINES also registers name_pg: the same binary against the throwaway PostgreSQL server,
# which the tests find through ENTRYLOGIX_TEST_PG (the server's env file). SERVER_ONLY registers just
# name_pg; without the server tests it registers name, which exits with 77 and so counts as skipped.

option(ENTRYLOGIX_PG_TESTS "Run the engine tests a second time against a throwaway PostgreSQL server" ON)
set(ENTRYLOGIX_PG_TEST_DIR ${CMAKE_BINARY_DIR}/pgtest)

if(ENTRYLOGIX_PG_TESTS)
  # CTest starts the server before the first _pg test it runs and stops it after the last.
  set(pg_test_server ${CMAKE_SOURCE_DIR}/scripts/pg-test-server.sh)
  add_test(NAME pg_server_start COMMAND ${pg_test_server} start ${ENTRYLOGIX_PG_TEST_DIR})
  add_test(NAME pg_server_stop COMMAND ${pg_test_server} stop ${ENTRYLOGIX_PG_TEST_DIR})
  set_tests_properties(pg_server_start PROPERTIES FIXTURES_SETUP pgserver TIMEOUT 180 LABELS postgres)
  set_tests_properties(pg_server_stop PROPERTIES FIXTURES_CLEANUP pgserver TIMEOUT 120 LABELS postgres)
endif()

function(add_unit_test)
  cmake_parse_arguments(T "BOTH_ENGINES;SERVER_ONLY" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE testsupport ${T_LIBS} Qt6::Test)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8;QT_LOGGING_RULES=qt.qpa.*=false")

  if(NOT (T_SERVER_ONLY AND ENTRYLOGIX_PG_TESTS))
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    # A test that cannot run here (no server) says so with 77 instead of passing with nothing done.
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${environment}" SKIP_RETURN_CODE 77)
  endif()

  if((T_BOTH_ENGINES OR T_SERVER_ONLY) AND ENTRYLOGIX_PG_TESTS)
    # Each test makes its own database on the shared server, so the variants need no lock.
    add_test(NAME ${T_NAME}_pg COMMAND ${T_NAME})
    set_tests_properties(${T_NAME}_pg PROPERTIES
      TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "${environment};ENTRYLOGIX_TEST_PG=${ENTRYLOGIX_PG_TEST_DIR}/server.env"
      FIXTURES_REQUIRED pgserver
      SKIP_RETURN_CODE 77
      LABELS postgres)
  endif()
endfunction()
