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

# The C++ that qmlcachegen writes for each QML file is compiled in batches: most of each file's
# time went to the Qt templates every one of them instantiates anew. Only those generated
# files are batched (each wraps its code in a namespace named after its QML file, so two of
# them never clash); the sources we write are compiled one by one, so a helper of one file can
# never meet a helper of the same name in another.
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
