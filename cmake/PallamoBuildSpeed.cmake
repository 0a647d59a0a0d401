# What keeps a build affordable on a small machine: a compiler cache shared by every checkout,
# precompiled Qt and standard headers per target, jobs bounded by memory, and a faster linker
# where there is one.

# ccache with paths taken relative to the source folder, so a fresh clone elsewhere hits what
# another checkout of the same tree compiled (the build folder must lie inside the source folder,
# as build/<name> does).
option(PALLAMO_CCACHE "Compile through ccache when it is installed" ON)
if(PALLAMO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(PALLAMO_CCACHE_PROGRAM ccache)
  if(PALLAMO_CCACHE_PROGRAM)
    set(_launcher env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_MAXSIZE=25G ${PALLAMO_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
  endif()
endif()

# Qt's test library puts the build and source folders of every test target into its compile
# definitions (for QFINDTESTDATA, which the tests do not use), so no test source could hit the
# cache from another clone folder. The tests find their files through TestBuildPaths.h instead.
if(TARGET Qt6::Test)
  get_target_property(_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  if(_test_definitions)
    list(FILTER _test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
    set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${_test_definitions}")
  endif()
endif()

# Compile and link jobs bounded by memory as well as cores, so a small machine never swaps: a
# compile of this code takes up to about 1 GB and a link of a test program up to about 1 GB
# (with lld), budgeted at 1.25 and 1.5 GB, beside half a gigabyte for the rest of the machine.
# The cores are the ones this process may run on (taskset included). Measured at each configure.
if(CMAKE_GENERATOR MATCHES "Ninja")
  cmake_host_system_information(RESULT _pallamo_memory QUERY AVAILABLE_PHYSICAL_MEMORY)
  execute_process(COMMAND nproc OUTPUT_VARIABLE _pallamo_cores OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _pallamo_nproc_failed ERROR_QUIET)
  if(_pallamo_nproc_failed OR NOT _pallamo_cores MATCHES "^[0-9]+$")
    cmake_host_system_information(RESULT _pallamo_cores QUERY NUMBER_OF_LOGICAL_CORES)
  endif()
  set(PALLAMO_COMPILE_JOB_MB 1280 CACHE STRING "Memory budget of one compile job in MiB")
  set(PALLAMO_LINK_JOB_MB 1536 CACHE STRING "Memory budget of one link job in MiB")
  math(EXPR _pallamo_spare "${_pallamo_memory} - 512")
  foreach(_kind compile link)
    string(TOUPPER ${_kind} _upper)
    math(EXPR _jobs "${_pallamo_spare} / ${PALLAMO_${_upper}_JOB_MB}")
    if(_jobs GREATER _pallamo_cores)
      set(_jobs ${_pallamo_cores})
    endif()
    if(_jobs LESS 1)
      set(_jobs 1)
    endif()
    set(_pallamo_${_kind}_jobs ${_jobs})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY JOB_POOLS
    pallamo_compile=${_pallamo_compile_jobs} pallamo_link=${_pallamo_link_jobs})
  set(CMAKE_JOB_POOL_COMPILE pallamo_compile)
  set(CMAKE_JOB_POOL_LINK pallamo_link)
  message(STATUS "Build jobs: ${_pallamo_compile_jobs} compiles, ${_pallamo_link_jobs} links "
    "(${_pallamo_memory} MiB available, ${_pallamo_cores} cores)")
endif()

# lld links the large test programs several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld PALLAMO_HAS_LLD)
if(PALLAMO_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

option(PALLAMO_PRECOMPILED_HEADERS "Precompile the Qt and standard headers of each target" ON)

set(PALLAMO_PCH_CORE
  <QString> <QStringList> <QByteArray> <QDateTime> <QTimeZone> <QUuid> <QHash>
  <QJsonObject> <QJsonArray> <QJsonDocument> <QJsonValue>
  <optional> <vector> <algorithm> <functional> <map> <set> <memory> <cmath> <cstdint>
  <array> <limits> <variant> <utility> <stdexcept> <string>)
set(PALLAMO_PCH_APP ${PALLAMO_PCH_CORE}
  <QObject> <QTimer> <QUrl> <QPointer> <QDir> <QFile> <QFileInfo> <QCoreApplication> <QLoggingCategory>)
set(PALLAMO_PCH_UI ${PALLAMO_PCH_APP}
  <QWidget> <QPainter> <QPainterPath> <QColor> <QFont> <QVBoxLayout> <QHBoxLayout> <QLabel>
  <QAbstractButton> <QLineEdit> <QScrollArea> <QScrollBar> <QKeyEvent> <QMouseEvent>
  <QVariantAnimation>)

# pallamo_precompile(target CORE|APP|UI [TEST]): the headers of that level, C++ sources only.
function(pallamo_precompile target level)
  if(NOT PALLAMO_PRECOMPILED_HEADERS)
    return()
  endif()
  set(_headers ${PALLAMO_PCH_${level}})
  if("TEST" IN_LIST ARGN)
    list(APPEND _headers <gtest/gtest.h> <QTemporaryDir>)
  endif()
  # C sources (the generated Wayland protocol code) take none.
  get_target_property(_sources ${target} SOURCES)
  list(FILTER _sources INCLUDE REGEX "\\.c$")
  if(_sources)
    set_source_files_properties(${_sources} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  target_precompile_headers(${target} PRIVATE ${_headers})
endfunction()
