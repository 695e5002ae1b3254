#pragma once

#include <functional>

#include <QString>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace vantorel {

// Pieces that every page of the assistant's sheets shares: a hairline divider, a symbol button
// with its hover tip, a title with its symbol, and the "Close" button bound to Escape.
namespace InsightsParts {

QFrame* divider(QWidget* parent);
QToolButton* symbolButton(const QString& symbol, const char* tipKey, QWidget* parent);
// The back button ("Back to Vel AI") that runs `onBack`.
QToolButton* backButton(std::function<void()> onBack, QWidget* parent);
// A row of the symbol and the text in 13-point semibold `primaryText`.
QWidget* title(const QString& symbol, const QString& text, QWidget* parent);
QPushButton* closeButton(std::function<void()> onClose, QWidget* parent);
// The small indeterminate progress indicator of a running job.
QWidget* smallProgress(QWidget* parent);
// A header row inset 12 points on every side.
QHBoxLayout* headerRow(QWidget* header);
// A wrapping label that shows at most `lines` lines at its width, the last one ending in "…"
// when the text is longer; the whole text is its tooltip then.
QLabel* cappedLines(const QString& text, int lines, QWidget* parent);

} // namespace InsightsParts

} // namespace vantorel
