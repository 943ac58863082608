# What keeps the first build short.
#
# Precompiled headers for the two libraries. Nearly every source of ours includes some of Qt,
# QCoro and Boost.JSON, and parsing those again for each file was much of the build's time.
#
# Only headers from outside this repository belong here: a header of ours in the list would
# rebuild every object whenever it changes, and the precompiled header would differ from branch
# to branch, so the shared compiler cache could no longer reuse objects between worktrees.
#
# A source file that must be compiled without them (one that defines a macro the headers read
# before including them, say) sets the SKIP_PRECOMPILE_HEADERS source property.

set(TOVRELA_PCH_STANDARD_HEADERS
    <algorithm>
    <array>
    <cmath>
    <coroutine>
    <exception>
    <functional>
    <limits>
    <memory>
    <optional>
    <string_view>
    <utility>
    <variant>
    <vector>)

# Boost.JSON first: it must not see Qt's keyword macros (emit, signals, slots).
set(TOVRELA_PCH_CORE_HEADERS
    ${TOVRELA_PCH_STANDARD_HEADERS}
    <boost/json.hpp>
    <QByteArray>
    <QDateTime>
    <QDebug>
    <QDir>
    <QFile>
    <QFileInfo>
    <QHash>
    <QList>
    <QLoggingCategory>
    <QObject>
    <QPointer>
    <QRegularExpression>
    <QSet>
    <QSettings>
    <QString>
    <QStringList>
    <QTimeZone>
    <QTimer>
    <QUrl>
    <QUuid>
    <QVariant>
    <QVariantList>
    <QVariantMap>
    <QColor>
    <QNetworkAccessManager>
    <QNetworkReply>
    <QCoro/QCoroTask>
    <QCoro/QCoroSignal>
    <QCoro/QCoroTimer>
    <QCoro/QCoroNetworkReply>)

set(TOVRELA_PCH_APP_HEADERS
    ${TOVRELA_PCH_CORE_HEADERS}
    <QAbstractListModel>
    <QGuiApplication>
    <QQmlEngine>
    <QQuickItem>
    <QQuickWindow>
    <QWindow>
    <QtQml/qqmlregistration.h>
    # what the type registrations and the compiled QML files include
    <QtQml/qqmlprivate.h>
    <QtQml/qjsengine.h>
    <QtQml/qjsprimitivevalue.h>
    <QtQml/qjsvalue.h>
    <QtQml/qqmlcomponent.h>
    <QtQml/qqmlcontext.h>)

function(tovrela_precompile_headers target)
    target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()

# GCC's variable tracking, which records where optimised code keeps each local variable for the
# debugger, took a fifth of the compile time. Without it the debug information still has the
# types, the functions and the lines (backtraces, breakpoints, profiles); locals that live in
# registers show as optimised out. -DTOVRELA_TRACK_VARIABLES=ON brings it back, and a Debug
# build (CMAKE_BUILD_TYPE=Debug scripts/build) has every variable anyway.
option(TOVRELA_TRACK_VARIABLES "Describe where optimised code keeps each variable" OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT TOVRELA_TRACK_VARIABLES)
    add_compile_options($<$<CONFIG:RelWithDebInfo>:-fno-var-tracking>)
endif()

# The C++ that qmlcachegen writes for each QML file is compiled in batches: most of each file's
# time went to the Qt templates every one of them instantiates anew. Those generated files wrap
# their code in a namespace named after their QML file, so any of them may share a batch.
set(TOVRELA_COMPILED_QML_BATCH_SIZE 12)

function(tovrela_batch_compiled_qml target)
    get_target_property(sources ${target} SOURCES)
    set(compiled "")
    foreach(source IN LISTS sources)
        if(source MATCHES "/\\.rcc/qmlcache/${target}_.*_(qml|js|mjs)\\.cpp$")
            list(APPEND compiled ${source})
        endif()
    endforeach()
    list(SORT compiled)
    set(index 0)
    foreach(source IN LISTS compiled)
        math(EXPR batch "${index} / ${TOVRELA_COMPILED_QML_BATCH_SIZE}")
        set_source_files_properties(${source} PROPERTIES UNITY_GROUP "compiled_qml_${batch}")
        math(EXPR index "${index} + 1")
    endforeach()
    # Sources without a group are compiled on their own.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# Our own sources are compiled in batches too, a few files of a folder as one translation unit:
# the optimiser then makes the code of the templates and inline functions they share once per
# batch instead of once per file, which was most of what the build still spent.
#
# In a batch, what one file declares at namespace scope is seen by the files after it. So
# cmake/UnityBatches.py reads every source at configure time and keeps two files apart when one
# keeps a name to itself (an anonymous-namespace or static helper, a constant, a type, an alias)
# that the other one names; a file that reaches into the files after it (a `using namespace` or
# a macro of its own) goes last in its batch, and one that changes macros before its includes,
# or holds a Q_OBJECT class and includes its .moc, is compiled alone, as is a source with the
# SKIP_UNITY_BUILD_INCLUSION property. Adding a file therefore needs nothing but its line in its
# list; build/unity-batches-<target>.txt tells which file went where and why.
#
# Before a library is compiled, the batches are checked against the sources as they are now
# (a helper added to a file may meet the same name in another file of its batch); when one no
# longer holds, that build stops before compiling, says why, and the next build sorts the
# sources again (scripts/build runs it at once).
#
# -DTOVRELA_UNITY_BUILD=OFF compiles every source on its own (an IDE's code model, or a fault
# that depends on what the batch holds).
option(TOVRELA_UNITY_BUILD "Compile the libraries' own sources in batches" ON)
set(TOVRELA_UNITY_BATCH_SIZE 8 CACHE STRING "About how many sources make one batch")

if(TOVRELA_UNITY_BUILD)
    find_package(Python3 QUIET COMPONENTS Interpreter)
    if(NOT Python3_Interpreter_FOUND)
        message(FATAL_ERROR "Batching the sources needs Python 3 (or configure with "
            "-DTOVRELA_UNITY_BUILD=OFF). ${TOVRELA_MISSING_HINT}")
    endif()
    # Touched when a batch no longer holds; the configure step depends on it. (CMake leaves
    # build.ninja as it was when nothing in it changed, so the file is dated back once read.)
    set(TOVRELA_UNITY_RESORT ${CMAKE_BINARY_DIR}/unity-resort)
    execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/UnityBatches.py
        sorted ${TOVRELA_UNITY_RESORT})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${TOVRELA_UNITY_RESORT} ${PROJECT_SOURCE_DIR}/cmake/UnityBatches.py)
endif()

function(tovrela_batch_sources target)
    if(NOT TOVRELA_UNITY_BUILD)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(batched "")
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$" OR IS_ABSOLUTE "${source}")
            continue() # generated files have absolute paths
        endif()
        get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(own_options ${source} COMPILE_OPTIONS)
        get_source_file_property(own_definitions ${source} COMPILE_DEFINITIONS)
        get_source_file_property(no_pch ${source} SKIP_PRECOMPILE_HEADERS)
        if(skip OR own_options OR own_definitions OR no_pch)
            continue()
        endif()
        list(APPEND batched ${source})
    endforeach()
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir)
    set(script ${PROJECT_SOURCE_DIR}/cmake/UnityBatches.py)
    list(JOIN batched "\n" listing)
    file(WRITE ${dir}/unity-sources.txt "${listing}\n")
    execute_process(
        COMMAND ${Python3_EXECUTABLE} ${script} sort ${TOVRELA_UNITY_BATCH_SIZE}
            ${dir}/unity-sources.txt ${dir}/unity-batches.txt
            ${CMAKE_BINARY_DIR}/unity-batches-${target}.txt
        WORKING_DIRECTORY ${source_dir}
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cmake/UnityBatches.py could not sort the sources of ${target}")
    endif()
    file(STRINGS ${dir}/unity-batches.txt assignments)
    set(last "")
    foreach(line IN LISTS assignments)
        string(REPLACE "\t" ";" fields "${line}")
        list(GET fields 0 batch)
        list(GET fields 1 source)
        if(NOT batch STREQUAL "-")
            set_source_files_properties(${source} PROPERTIES UNITY_GROUP "${batch}")
        endif()
        if(line MATCHES "\tlast$")
            list(APPEND last ${source})
        endif()
    endforeach()
    # A batch holds its files in the order of the target's sources: those that must come
    # after the others of their batch go to the end.
    if(last)
        list(REMOVE_ITEM sources ${last})
        set_property(TARGET ${target} PROPERTY SOURCES ${sources} ${last})
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)

    list(TRANSFORM batched PREPEND "${source_dir}/")
    add_custom_command(
        OUTPUT ${dir}/unity-checked
        COMMAND ${Python3_EXECUTABLE} ${script} check ${dir}/unity-batches.txt
            ${dir}/unity-checked ${TOVRELA_UNITY_RESORT}
        DEPENDS ${batched} ${script} ${dir}/unity-batches.txt
        WORKING_DIRECTORY ${source_dir}
        COMMENT "Checking the batches of ${target}"
        VERBATIM)
    add_custom_target(${target}_unity_check DEPENDS ${dir}/unity-checked)
    add_dependencies(${target} ${target}_unity_check)

    # GCC holds back this warning in the file it was asked to compile and gives it for every
    # file that file includes, so in a batch it fires on each coroutine of a source whose frame
    # holds a file-local type. The one-by-one builds of the tests still see it for the headers.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()
