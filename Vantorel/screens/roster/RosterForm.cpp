/*
 * Builds the themed pieces of a form: cards, labelled fields, text inputs, a position menu, a
 * colour row and action buttons. Each function returns a new widget or layout for the caller to
 * place, and theme colours are read as the piece is built. The menu and the colour row report
 * choices through callbacks. The colour row keeps no choice of its own but asks the caller for the
 * current one after each change, so the callback has to store the value before the row is
 * refreshed.
 */
#include "screens/roster/RosterForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "records/Roster.h"
#include "records/SeededTerms.h"
#include "services/AppLanguage.h"
#include "ui/ColorControls.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel::RosterForm {

namespace {

// These are bare declarations without a selector, so positionMenu can append its own, and its
// later text colour wins over the one given here.
QString inputCss() {
    const auto theme = ThemeColors::current();
    return QStringLiteral("background: %1; color: %2; border: 1px solid rgba(255,255,255,0.1); border-radius: 6px;"
                          "padding: 6px 9px;")
        .arg(theme.secondaryBackground.name(), theme.primaryText.name());
}

} // namespace

// `body` is an output: it is overwritten with the card's layout, which already holds the heading,
// and the caller adds its rows there.
QWidget* card(const QString& title, QVBoxLayout*& body, QWidget* parent) {
    const auto theme = ThemeColors::current();
    auto* frame = new QWidget(parent);
    frame->setObjectName(QStringLiteral("rosterCard"));
    frame->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the background to the card, so the controls inside do not inherit it.
    frame->setStyleSheet(QStringLiteral("#rosterCard { background: %1; border-radius: 10px; }").arg(theme.surfaceBackground.name()));
    body = new QVBoxLayout(frame);
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(12);
    auto* heading = new QLabel(title, frame);
    heading->setFont(scaledSystemFont(13, QFont::DemiBold));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    body->addWidget(heading);
    return frame;
}

// The column and its label are made without a parent. They get an owner once the caller puts the
// column into a widget's layout.
QVBoxLayout* labelled(const QString& label, QWidget* control, bool upperCase) {
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* name = new QLabel(upperCase ? label.toUpper() : label);
    name->setFont(scaledSystemFont(upperCase ? 10 : 11, upperCase ? QFont::Medium : QFont::Normal));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColors::current().tertiaryText.name()));
    column->addWidget(name);
    column->addWidget(control);
    return column;
}

QLineEdit* input(const QString& text, const QString& placeholder, const QString& objectName, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    edit->setFont(scaledSystemFont(13));
    edit->setStyleSheet(inputCss());
    return edit;
}

QPlainTextEdit* notesBox(const QString& text, const QString& placeholder, int height, QWidget* parent) {
    auto* box = new QPlainTextEdit(text, parent);
    box->setPlaceholderText(placeholder);
    // The height is fixed, so longer notes scroll inside the box instead of stretching the form.
    box->setFixedHeight(height);
    box->setFont(scaledSystemFont(12));
    box->setStyleSheet(inputCss());
    return box;
}

// Joins code and localized name: code "GK" with the localized name "Goalkeeper" reads "GK -
// Goalkeeper".
QString positionEntry(const Position& position) {
    return QString::fromStdString(position.code) + QStringLiteral(" - ") +
           QString::fromStdString(SeededTerms::localized(position.name, AppLanguage::currentLocale()));
}

QPushButton* positionMenu(const std::vector<Position>& positions, const std::string& currentId, const QString& none,
                          std::function<void(const std::string&)> chosen, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("positionMenu"));
    button->setFont(scaledSystemFont(13));
    const auto theme = ThemeColors::current();
    // An id that matches no position, such as one no longer in the list, shows the `none` text in
    // the fainter colour. This first lookup does not call `chosen`.
    const auto current = std::ranges::find_if(positions, [&](const Position& p) { return p.id == currentId; });
    const bool matched = current != positions.end();
    button->setText(matched ? positionEntry(*current) : none);
    button->setStyleSheet(inputCss() + QStringLiteral("text-align: left; color: %1;")
                                           .arg((matched ? theme.primaryText : theme.tertiaryText).name()));
    auto* menu = new QMenu(button);
    for (const auto& position : positions) {
        // The position and callback are captured by value because the menu outlives this call and
        // the caller's vector may not. With the button as context, the connection ends when the
        // button is destroyed.
        menu->addAction(positionEntry(position), button, [button, position, chosen] {
            button->setText(positionEntry(position));
            // The whole style is set again because the button may still have the faint colour of
            // the unmatched state.
            button->setStyleSheet(inputCss() + QStringLiteral("text-align: left; color: %1;")
                                                   .arg(ThemeColors::current().primaryText.name()));
            // Called without a check, so the caller must pass a callable function; an empty one
            // would throw.
            chosen(position.id);
        });
    }
    button->setMenu(menu);
    return button;
}

QWidget* colorRow(const std::vector<std::string>& palette, int size, std::function<std::string()> current,
                  std::function<void(const std::string&)> chosen, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // Shared because `refresh` is copied into click handlers while the list is still being filled.
    // Each copy points to the same list and so also reaches the swatches added later.
    auto swatches = std::make_shared<std::vector<std::pair<ColorSwatch*, std::string>>>();
    const auto refresh = [swatches, current] {
        // The comparison is on exact text: "FF5722" does not select a swatch given as "ff5722". A
        // colour outside the palette leaves every swatch unselected.
        for (auto& [swatch, hex] : *swatches) swatch->setSelected(current() == hex);
    };
    for (const auto& hex : palette) {
        auto* swatch = new ColorSwatch(HexColor::color(QString::fromStdString(hex)), size, row);
        swatch->setObjectName(QStringLiteral("swatch-%1").arg(QString::fromStdString(hex)));
        swatches->emplace_back(swatch, hex);
        QObject::connect(swatch, &QAbstractButton::clicked, row, [hex, chosen, refresh] {
            // This has to come before the refresh, which reads the choice back through `current`;
            // in the other order the old swatch would stay marked.
            chosen(hex);
            refresh();
        });
        line->addWidget(swatch);
    }
    auto* well = new CompactColorWell(
        Binding<QColor>{[current] { return HexColor::color(QString::fromStdString(current())); },
                        [chosen, refresh](QColor color) {
                            // A colour without a hex form does not reach the callback, and the
                            // refresh then shows the unchanged choice again.
                            if (const auto hex = HexColor::hexString(color)) chosen(hex->toStdString());
                            refresh();
                        }},
        size, row);
    line->addWidget(well);
    line->addStretch();
    // Marks the initial choice, now that all swatches are in the list.
    refresh();
    return row;
}

QPushButton* actionButton(const QString& symbol, const QString& title, const QString& css, QWidget* parent) {
    auto* button = new QPushButton(Symbols::icon(symbol), title, parent);
    button->setFont(scaledSystemFont(13, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    // The caller supplies the complete style, as no theme colour is applied here.
    button->setStyleSheet(css);
    return button;
}

} // namespace vantorel::RosterForm
