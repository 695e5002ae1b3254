# Precompiled headers: the standard library, JSON, fmt, Qt Widgets and GoogleTest are parsed once
# per target instead of once per source file, which is most of a file's compile time here.
# Test programs reuse one header each (core, application) since their compile lines match.
option(VANTOREL_PCH "Precompile the headers most sources include" ON)

set(VANTOREL_PCH_STD
    <algorithm> <array> <chrono> <cmath> <cstdint> <expected> <filesystem> <functional> <limits>
    <map> <memory> <optional> <set> <string> <string_view> <unordered_map> <utility> <variant> <vector>
    <nlohmann/json.hpp> <fmt/format.h>)
set(VANTOREL_PCH_QT
    <QObject> <QString> <QPointer> <QTimer> <QSettings> <QWidget> <QLabel> <QPushButton> <QToolButton>
    <QBoxLayout> <QPainter> <QPainterPath> <QApplication> <QMenu> <QScrollArea> <QLineEdit>
    <QMouseEvent> <QKeyEvent> <QColor> <QUuid>)
set(VANTOREL_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

function(vantorel_precompile target)
    if(VANTOREL_PCH)
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

function(vantorel_precompile_reuse target from)
    if(VANTOREL_PCH)
        target_precompile_headers(${target} REUSE_FROM ${from})
    endif()
endfunction()
