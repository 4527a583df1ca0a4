# Precompiled Qt headers: most of a Qt source's compile time goes into parsing Qt's headers again,
# so each Qt library and test program parses them once. The lists hold what most of a target's
# sources include; a source still includes everything it uses itself, which a build with
# -DORVEX_PCH=OFF (./test.sh --sanitize) checks.
set(ORVEX_PCH_QT_CORE <QByteArray> <QDateTime> <QObject> <QString> <QStringList> <QTimer>)
set(ORVEX_PCH_QT_NETWORK ${ORVEX_PCH_QT_CORE} <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest>
    <QTcpSocket> <QUrl>)
set(ORVEX_PCH_QT_WIDGETS ${ORVEX_PCH_QT_CORE} <QApplication> <QDialog> <QDir> <QFileInfo> <QHBoxLayout> <QLabel>
    <QMainWindow> <QPushButton> <QVBoxLayout> <QWidget> <qcustomplot.h>)

# orvex_precompile_qt(target CORE|NETWORK|WIDGETS [extra headers...]) gives target its own
# precompiled header; orvex_precompile_qt(target FROM other) uses other's, which must have been
# compiled with the same options (-Winvalid-pch makes a mismatch an error).
function(orvex_precompile_qt target set)
    if(NOT ORVEX_PCH)
        return()
    endif()
    if(set STREQUAL "FROM")
        target_precompile_headers(${target} REUSE_FROM ${ARGN})
    else()
        target_precompile_headers(${target} PRIVATE ${ORVEX_PCH_QT_${set}} ${ARGN})
    endif()
    # g++ 12 loses the system-header mark of what comes from a precompiled header and then
    # reports std::string's own copies as out of bounds (GCC bug 105329 again); the build
    # without precompiled headers keeps these warnings.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overread -Wno-stringop-overflow)
    endif()
endfunction()

# Unity builds: CMake compiles a target's sources in batches of 8, one file including the others,
# so that the headers they share are parsed and their templates instantiated once a batch. Only
# where measured to help (bench/README.md, "Building"). Sources of one batch share one translation
# unit: file-local names (anonymous namespaces, static functions) must differ across it, or the
# source goes into SKIP. The build with -DORVEX_UNITY=OFF (./test.sh --sanitize) compiles each
# source on its own.
# orvex_unity_build(target [SKIP sources...])
function(orvex_unity_build target)
    cmake_parse_arguments(ARG "" "" "SKIP" ${ARGN})
    if(ORVEX_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
        if(ARG_SKIP)
            set_source_files_properties(${ARG_SKIP} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endif()
endfunction()
