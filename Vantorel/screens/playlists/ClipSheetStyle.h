#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace vantorel {

// The small drawing helpers the clip sheets share (texts, symbols, captions in the theme's look).
namespace ClipSheetStyle {

QString rgba(QColor color, double opacity);
QString hexColor(const std::string& hex); // "#rrggbb"
QLabel* text(const QString& value, double size, QFont::Weight weight, const QColor& color, QWidget* parent);
QLabel* symbol(const QString& name, int size, const QColor& color, QWidget* parent);
// A 9 or 10 pt semibold capital caption with 0.5 letter spacing.
QLabel* caption(const QString& value, QWidget* parent, double size = 9);
// Button texts show "&" as itself, not as a shortcut mark.
QString literal(QString text);
// The new-playlist name field ("newPlaylistName"), padded by `padding` (CSS, e.g. "8px 10px").
QLineEdit* playlistNameField(const QString& padding, QWidget* parent);
// A 1-point line in `color`.
QWidget* rule(const QColor& color, QWidget* parent, bool vertical = false);

} // namespace ClipSheetStyle

} // namespace vantorel
