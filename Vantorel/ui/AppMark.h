#pragma once

#include <QString>

class QBoxLayout;
class QColor;
class QWidget;

namespace vantorel {

// The start of a window's own header: the application's mark, 16 high, then a divider 1 × 14 in
// `divider`. Named "<name>Logo" and "<name>Divider" for tests.
void addAppMark(QBoxLayout& row, QWidget* parent, const QColor& divider, const QString& name);

} // namespace vantorel
