/*
 * Builds ready-styled labels, icons, lines and text fields, so sheets share one look without
 * repeating style sheet strings. Colours go into CSS through rgba(), which keeps their opacity,
 * and caption() is a variation on text(). Style and font are fixed when a widget is made: nothing
 * here restyles it later, so a theme change needs new widgets.
 */
#include "screens/playlists/ClipSheetStyle.h"

#include <QLabel>
#include <QLineEdit>

#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel::ClipSheetStyle {

QString rgba(QColor color, double opacity) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(opacity, 'f', 3));
}

QString hexColor(const std::string& hex) { return QStringLiteral("#") + QString::fromStdString(hex); }

QLabel* text(const QString& value, double size, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setFont(scaledSystemFont(size, weight));
    // QColor::name() would drop the alpha, so the colour is written through rgba() to keep
    // translucent theme colours translucent.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(rgba(color, color.alphaF())));
    // Clicks pass through to the widget beneath, so a label laid on a clickable row doesn't
    // swallow them.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* symbol(const QString& name, int size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The pixmap is drawn for the label's pixel ratio at this moment and is not redrawn here
    // afterwards.
    label->setPixmap(Symbols::tinted(name, size, color, label->devicePixelRatioF()));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

QLineEdit* playlistNameField(const QString& padding, QWidget* parent) {
    const ThemeColors theme = ThemeColors::current();
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("newPlaylistName"));
    field->setPlaceholderText(localized("Enter a name..."));
    field->setFont(scaledSystemFont(13));
    field->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3; "
                                        "border-radius: 8px; padding: %5; }"
                                        "QLineEdit:focus { border-color: %4; }")
                             .arg(theme.primaryText.name(), theme.primaryBackground.name(), theme.primaryBorder.name(),
                                  theme.accent.name(), padding));
    return field;
}

QLabel* caption(const QString& value, QWidget* parent, double size) {
    auto* label = text(value, size, QFont::DemiBold, ThemeColors::current().tertiaryText, parent);
    // Letter spacing is set on a copy of the font text() chose, then put back, so the scaled size
    // and weight stay.
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    label->setFont(font);
    return label;
}

// "Rock & Roll" becomes "Rock && Roll", which a button draws as "Rock & Roll".
QString literal(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

QWidget* rule(const QColor& color, QWidget* parent, bool vertical) {
    auto* line = new QWidget(parent);
    // Only the thickness is fixed; the length is left to the layout that holds the line.
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(rgba(color, color.alphaF())));
    return line;
}

} // namespace vantorel::ClipSheetStyle
