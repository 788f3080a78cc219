# Shared target conventions: warnings, precompiled Qt headers, test registration.

set(PELLORIN_QT_PCH
  <QtCore/QByteArray> <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QMap>
  <QtCore/QVariant> <QtCore/QObject> <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonValue>
  <QtCore/QDateTime> <QtCore/QPointer> <memory> <optional> <functional> <vector> <chrono>)

function(pellorin_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    target_precompile_headers(${target} PRIVATE ${PELLORIN_QT_PCH})
  endif()
endfunction()

# pellorin_add_library(name SOURCES ... LIBS ...): a static PIC library of src/libs, include root src/libs.
function(pellorin_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src/libs)
  target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_LIBS})
  pellorin_target_defaults(${name})
endfunction()

# pellorin_add_test(name SOURCES ... LIBS ... [FIXTURES fixture...] [LABELS ...])
# One Qt Test program; it links the library (or App) under test, never the sources themselves.
function(pellorin_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;FIXTURES;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  pellorin_target_defaults(${name})
  set(launcher)
  set(environment "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=*.debug=false")
  if("localbase" IN_LIST ARG_FIXTURES)
    # Backend tests read the running test backend's address and keys from the environment; a test
    # that needs an instance of its own starts the same program.
    set(launcher ${CMAKE_SOURCE_DIR}/scripts/with-test-backend ${PELLORIN_TEST_BACKEND_DIR})
    list(APPEND environment "PELLORIN_LOCALBASE_PROGRAM=$<TARGET_FILE:localbase>")
  endif()
  add_test(NAME ${name} COMMAND ${launcher} $<TARGET_FILE:${name}>)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${environment}"
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}")
  if(ARG_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
endfunction()
