# Fails when a GoogleTest test uses one of QTest's checking macros. QVERIFY, QCOMPARE and QTRY_*
# report to Qt's test logger, which a GoogleTest program never sets up, and then return from the
# test function: the test passes whatever they found. GoogleTest assertions and
# ASSERT_TRUE(pumpUntil(...)) (tests/support/Pump.h) fail it.
#
#   cmake -DTESTS_DIR=<the tests folder> -P GtestAssertionsOnly.cmake
if(NOT TESTS_DIR)
  message(FATAL_ERROR "TESTS_DIR is not set")
endif()
file(GLOB_RECURSE sources LIST_DIRECTORIES false
     "${TESTS_DIR}/*.cpp" "${TESTS_DIR}/*.h" "${TESTS_DIR}/*.inc")
set(macros "QTRY_[A-Z_]+|QVERIFY[A-Z0-9_]*|QCOMPARE[A-Z_]*|QFAIL|QSKIP|QEXPECT_FAIL|QFETCH|QWARN|QTEST|QBENCHMARK[A-Z_]*")
set(checked 0)
set(found "")
foreach(source IN LISTS sources)
  file(READ "${source}" text)
  # A GoogleTest source: it includes GoogleTest or declares tests.
  if(NOT text MATCHES "#include <gtest/|(^|[^A-Za-z0-9_])TEST(_F|_P)?[ \t]*\\(")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS "${source}" lines REGEX "(^|[^A-Za-z0-9_:])(${macros})[ \t]*\\(")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name "${TESTS_DIR}" "${source}")
    string(STRIP "${line}" line)
    string(APPEND found "  ${name}: ${line}\n")
  endforeach()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no GoogleTest source found under ${TESTS_DIR}")
endif()
if(found)
  message(FATAL_ERROR "QTest macros in GoogleTest tests (they cannot fail the test):\n${found}")
endif()
message(STATUS "${checked} GoogleTest sources use no QTest macro")
