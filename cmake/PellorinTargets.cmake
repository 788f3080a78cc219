# Shared target conventions: warnings, build speed (unity batches, precompiled headers, linker,
# compiler cache) and test registration. The build's cost is watched by bench/build/cost.sh.

# Unity batches: a library's sources are compiled a handful at a time in one translation unit, so
# the Qt and standard headers they share are parsed once per batch instead of once per file.
option(PELLORIN_UNITY_BUILD "Compile libraries in unity batches" ON)
set(PELLORIN_UNITY_BATCH_SIZE 32 CACHE STRING "Sources per unity batch (smaller batches rebuild faster after an edit)")

# GCC collects its own garbage from a small heap upwards; a larger first heap and growth step skip
# most collections of a big translation unit (about 9% of its time, for a quarter more memory).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-expand=200 --param=ggc-min-heapsize=1048576)
endif()

# Debug sections are most of an object file's bytes and compress to about a quarter; the build
# folder of a debug build is then a good deal smaller for a few percent more compile time.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag("-gz=zlib" PELLORIN_HAS_GZ)
if(PELLORIN_HAS_GZ)
  add_compile_options($<$<CONFIG:Debug>:-gz=zlib>)
endif()

# A faster linker than the default when the machine has one.
include(CheckLinkerFlag)
find_program(PELLORIN_LLD ld.lld)
if(PELLORIN_LLD)
  check_linker_flag(CXX "-fuse-ld=lld" PELLORIN_HAS_LLD)
  if(PELLORIN_HAS_LLD)
    add_link_options(-fuse-ld=lld)
    # The same for the linked programs; debuggers read compressed sections as they are.
    check_linker_flag(CXX "-Wl,--compress-debug-sections=zlib" PELLORIN_HAS_COMPRESSED_DEBUG)
    if(PELLORIN_HAS_COMPRESSED_DEBUG)
      add_link_options($<$<CONFIG:Debug>:-Wl,--compress-debug-sections=zlib>)
    endif()
  endif()
endif()

# The compiler cache, set up so that a fresh clone in another folder hits what an earlier build
# left: paths are taken relative to the source tree, the working folder is not part of the key,
# and files just checked out (new modification times) are cacheable at once.
find_program(CCACHE_PROGRAM ccache)
option(PELLORIN_USE_CCACHE "Compile through ccache when it is installed" ON)
if(CCACHE_PROGRAM AND PELLORIN_USE_CCACHE)
  set(pellorin_ccache_launcher
    env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=include_file_mtime,include_file_ctime,time_macros,pch_defines
    ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${pellorin_ccache_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${pellorin_ccache_launcher})
endif()

# Qt Test names each target's own folders in its compile definitions; with them every test compile
# would depend on where the tree was cloned. Nothing here finds test data by those folders.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)

set(PELLORIN_QT_PCH
  <QtCore/QByteArray> <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QMap>
  <QtCore/QVariant> <QtCore/QObject> <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonValue>
  <QtCore/QDateTime> <QtCore/QPointer> <memory> <optional> <functional> <vector> <chrono>)
set(PELLORIN_WIDGETS_PCH ${PELLORIN_QT_PCH} <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QBoxLayout>
  <QCoro/QCoroTask>)

# A precompiled header that cannot be used is an error, not a silent slowdown; and the compiler cache
# can only store what a precompiled header produced when it sees the header in the preprocessed text.
function(pellorin_pch_flags target)
  target_compile_options(${target} PRIVATE -Winvalid-pch -Werror=invalid-pch -fpch-preprocess)
endfunction()

# The warnings gate: scripts/test builds with it on, so a change that brings a warning fails there.
# Off by default, as a newer compiler than the one the tree is checked with warns of more.
option(PELLORIN_WARNINGS_AS_ERRORS "Fail the build of our own targets on any compiler warning" OFF)

function(pellorin_target_defaults target)
  # Records of changes and options are built with designated initializers that name only what they
  # set; every member left out has a default that means "not given" (an empty optional, list or
  # callback). -Wextra would report each one left out.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  # A coroutine frame that holds a type of an unnamed namespace is reported. In a unity batch that is
  # any coroutine holding a type of its source's unnamed namespace, reported as if the frame were
  # shared between sources; it is not. Outside a batch it is every coroutine of a header that logs:
  # Qt's logging macros hold a helper that Qt's header puts in an unnamed namespace on purpose.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  # With optimisation on, GCC 12 reports a `std::optional` read behind its own check
  # (`size ? *size : ...`) as maybe uninitialised, and the same inside the standard library's
  # shared pointers held in optionals: a known false report of its flow analysis, about ten per
  # release build and none of them real. The unoptimised build, which the gate checks, keeps the
  # warning.
  target_compile_options(${target} PRIVATE
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-maybe-uninitialized>)
  if(PELLORIN_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# Compiles `target` in unity batches (when enabled) and gives it a precompiled header of its own
# when it is one of the few large targets that profit (PCH header list given).
function(pellorin_speed_up target)
  cmake_parse_arguments(ARG "" "" "PCH" ${ARGN})
  if(PELLORIN_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PELLORIN_UNITY_BATCH_SIZE})
  endif()
  if(ARG_PCH)
    target_precompile_headers(${target} PRIVATE ${ARG_PCH})
    pellorin_pch_flags(${target})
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
  pellorin_speed_up(${name})
endfunction()

# Every test's time limit is multiplied by this: a sanitized build runs its tests several times
# slower, and a test cut off for it has found nothing.
set(PELLORIN_TEST_TIMEOUT_SCALE 1 CACHE STRING "Multiplier for every test's time limit")

# pellorin_test_timeout(out seconds): `seconds` scaled for this build, for a test's TIMEOUT.
function(pellorin_test_timeout out seconds)
  math(EXPR scaled "${seconds} * ${PELLORIN_TEST_TIMEOUT_SCALE}")
  set(${out} ${scaled} PARENT_SCOPE)
endfunction()

# Registers one CTest entry that runs the class a source registered (PELLORIN_TEST_MAIN) in `program`.
function(pellorin_register_test program source live timeout)
  get_filename_component(name ${source} NAME_WE)
  set(launcher)
  set(environment "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=*.debug=false")
  if(live)
    # Backend tests read the running test backend's address and keys from the environment; a test
    # that needs an instance of its own starts the same program.
    set(launcher ${CMAKE_SOURCE_DIR}/scripts/with-test-backend ${PELLORIN_TEST_BACKEND_DIR})
    list(APPEND environment "PELLORIN_LOCALBASE_PROGRAM=$<TARGET_FILE:localbase>"
         "PELLORIN_TEST_WEATHER_PORT=${PELLORIN_TEST_WEATHER_PORT}")
  endif()
  add_test(NAME ${name} COMMAND ${launcher} $<TARGET_FILE:${program}> ${name})
  pellorin_test_timeout(timeout ${timeout})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${timeout})
  if(live)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED localbase)
  endif()
endfunction()

# pellorin_add_test_program(program TESTS src... [LIVE src...] [SOURCES helper...] LIBS ... [TIMEOUT s])
# One Qt Test program for a folder. Every source under TESTS or LIVE registers one test class with
# PELLORIN_TEST_MAIN and becomes a CTest entry named after the source file; LIVE ones run against
# the test backend that the `localbase` fixture starts. SOURCES are shared helpers without a class.
# The program links the library (or App) under test, never its sources.
function(pellorin_add_test_program program)
  cmake_parse_arguments(ARG "" "TIMEOUT" "TESTS;LIVE;SOURCES;LIBS" ${ARGN})
  add_executable(${program} ${ARG_TESTS} ${ARG_LIVE} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
  target_include_directories(${program} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(${program} PRIVATE Qt6::Test ${ARG_LIBS})
  pellorin_target_defaults(${program})
  # The sources of a folder are compiled in unity batches like a library's (scripts/check-unity-names
  # keeps their file-local names apart).
  pellorin_speed_up(${program})
  # No precompiled header: a test program is a batch or two, so parsing the Qt headers in each costs
  # less build time than a shared header costs disk (130–200 MB each).
  if("App" IN_LIST ARG_LIBS)
    target_link_libraries(${program} PRIVATE Qt6::Network)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  foreach(source IN LISTS ARG_TESTS)
    pellorin_register_test(${program} ${source} FALSE ${ARG_TIMEOUT})
  endforeach()
  foreach(source IN LISTS ARG_LIVE)
    pellorin_register_test(${program} ${source} TRUE ${ARG_TIMEOUT})
  endforeach()
endfunction()

# pellorin_add_model(name [DEPENDS concept...])
# One concept of the model tier (src/pellorin/model/<name>): the records, rules and stores that
# several features share. An object library of every source below the calling folder, linked into
# App like a feature. DEPENDS names the other concepts it includes; that graph is acyclic, and a
# concept never includes a feature, app/ or a Widgets header (scripts/check-layers holds it to that).
# Every header of a concept is offered to the features.
function(pellorin_add_model name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target model_${name})
  add_library(${target} OBJECT ${sources})
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${target} PUBLIC pellorin_app_base ${ARG_LIBS})
  foreach(dependency IN LISTS ARG_DEPENDS)
    target_link_libraries(${target} PUBLIC model_${dependency})
  endforeach()
  pellorin_target_defaults(${target})
  pellorin_speed_up(${target})
  target_precompile_headers(${target} REUSE_FROM pellorin_app_pch)
  pellorin_pch_flags(${target})
  set_property(GLOBAL APPEND PROPERTY PELLORIN_FEATURE_TARGETS ${target})
  set_property(GLOBAL APPEND PROPERTY PELLORIN_MODEL_TARGETS ${target})
endfunction()

# pellorin_add_feature(name [DEPENDS feature...] [PUBLIC header...] [LIBS library...])
# One feature of the App: an object library of every source below the calling folder, linked into
# App. DEPENDS names the features it includes (and so builds on); the declared graph is acyclic.
# What another feature may include: every domain/ header, every data/*_providers.h, and the headers
# listed under PUBLIC (paths relative to the feature folder); the rest is the feature's own.
# scripts/check-layers holds the sources to these declarations.
function(pellorin_add_feature name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PUBLIC;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target feature_${name})
  add_library(${target} OBJECT ${sources})
  # Meta-object code of every feature is generated and compiled once, with App's (which lists the
  # feature headers): one translation unit for all of it instead of one per feature.
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${target} PUBLIC pellorin_app_base ${ARG_LIBS})
  foreach(dependency IN LISTS ARG_DEPENDS)
    target_link_libraries(${target} PUBLIC feature_${dependency})
  endforeach()
  get_property(models GLOBAL PROPERTY PELLORIN_MODEL_TARGETS)
  target_link_libraries(${target} PUBLIC ${models})
  pellorin_target_defaults(${target})
  pellorin_speed_up(${target})
  target_precompile_headers(${target} REUSE_FROM pellorin_app_pch)
  pellorin_pch_flags(${target})
  set_property(GLOBAL APPEND PROPERTY PELLORIN_FEATURE_TARGETS ${target})
endfunction()
