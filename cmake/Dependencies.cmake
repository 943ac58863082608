# Finds every library of the stack. A missing one stops the configure step with a message
# that names the remedy, instead of a wall of CMake internals.

set(TOVRELA_MISSING_HINT "Run scripts/install-deps to install everything Tovrela needs.")

macro(tovrela_require name)
    find_package(${name} ${ARGN} QUIET)
    if(NOT ${name}_FOUND)
        message(FATAL_ERROR "Tovrela needs ${name} (${ARGN}), which was not found. ${TOVRELA_MISSING_HINT}")
    endif()
endmacro()

set(TOVRELA_QT_COMPONENTS Core Gui Qml Quick QuickControls2 Network NetworkAuth Sql DBus Svg)
if(TOVRELA_BUILD_TESTS)
    list(APPEND TOVRELA_QT_COMPONENTS Test QuickTest HttpServer)
endif()

find_package(Qt6 6.4 QUIET COMPONENTS ${TOVRELA_QT_COMPONENTS})
foreach(component IN LISTS TOVRELA_QT_COMPONENTS)
    if(NOT Qt6${component}_FOUND)
        message(FATAL_ERROR "Tovrela needs the Qt 6 component ${component}, which was not found. ${TOVRELA_MISSING_HINT}")
    endif()
endforeach()

find_package(QCoro6 QUIET COMPONENTS Core Network DBus)
if(NOT QCoro6_FOUND)
    message(FATAL_ERROR "Tovrela needs QCoro 0.8 for Qt 6 (Core, Network, DBus), which was not found. ${TOVRELA_MISSING_HINT}")
endif()

find_package(Boost 1.81 QUIET COMPONENTS json)
if(NOT Boost_FOUND)
    message(FATAL_ERROR "Tovrela needs Boost.JSON 1.81, which was not found. ${TOVRELA_MISSING_HINT}")
endif()

tovrela_require(Qt6Keychain)

find_package(PkgConfig QUIET)
if(NOT PkgConfig_FOUND)
    message(FATAL_ERROR "Tovrela needs pkg-config to find libical. ${TOVRELA_MISSING_HINT}")
endif()
pkg_check_modules(LIBICAL QUIET IMPORTED_TARGET libical>=3.0)
if(NOT LIBICAL_FOUND)
    message(FATAL_ERROR "Tovrela needs libical 3, which was not found. ${TOVRELA_MISSING_HINT}")
endif()

# The panels' window-manager hints (above, sticky, skip taskbar) are written through xcb.
pkg_check_modules(XCB QUIET IMPORTED_TARGET xcb)
if(NOT XCB_FOUND)
    message(FATAL_ERROR "Tovrela needs libxcb for the edge tabs, which was not found. ${TOVRELA_MISSING_HINT}")
endif()

find_path(TOVRELA_ICON_FONT_DIR MaterialIcons-Regular.ttf
    PATHS /usr/share/fonts/truetype/material-design-icons-iconfont)
if(NOT TOVRELA_ICON_FONT_DIR)
    message(FATAL_ERROR "Tovrela needs the Material Icons font (MaterialIcons-Regular.ttf). ${TOVRELA_MISSING_HINT}")
endif()

if(TOVRELA_BUILD_BENCH)
    find_package(benchmark QUIET)
    if(NOT benchmark_FOUND)
        message(FATAL_ERROR "The benchmarks need Google Benchmark. ${TOVRELA_MISSING_HINT}")
    endif()
endif()
