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

# The precompiled header that the App test programs of one folder share: built once by a small
# program compiled exactly like those tests (same flags and definitions; Qt Test's definitions name
# the folder), instead of once per test program.
function(pellorin_app_test_pch_target out)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "pch_${folder}" anchor)
  if(NOT TARGET ${anchor})
    add_executable(${anchor} ${CMAKE_SOURCE_DIR}/cmake/pch_anchor.cpp)
    set_target_properties(${anchor} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${anchor} PRIVATE Qt6::Test App)
    pellorin_target_defaults(${anchor})
  endif()
  set(${out} ${anchor} PARENT_SCOPE)
endfunction()

# pellorin_add_test(name SOURCES ... LIBS ... [FIXTURES fixture...] [LABELS ...])
# One Qt Test program; it links the library (or App) under test, never the sources themselves.
function(pellorin_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;FIXTURES;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  if("App" IN_LIST ARG_LIBS)
    target_compile_options(${name} PRIVATE -Wall -Wextra)
    target_compile_definitions(${name} PRIVATE QT_NO_KEYWORDS)
    pellorin_app_test_pch_target(pch)
    target_precompile_headers(${name} REUSE_FROM ${pch})
  else()
    pellorin_target_defaults(${name})
  endif()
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
