/*
 * Builds a dialog of checkable rows, one per table column, and keeps it in step with the
 * controller's state. The constructor lays out the lasting frame once: two headed groups with a
 * switch each, and the button that adds a column. refresh() makes the rows anew from the set of
 * hidden keys, and runs again when the table data or the session signals a change. Clicks are
 * passed on to the controller or to the editing hooks, and the result shows once such a signal
 * brings refresh() round.
 */
#include "screens/playback/ColumnConfiguration.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "records/PlaybackColumns.h"
#include "screens/playback/PlaybackController.h"
#include "screens/playback/table/MomentTableRows.h"
#include "screens/playback/table/TableRules.h"
#include "services/AppLanguage.h"
#include "state/MomentsTableData.h"
#include "ui/LayoutTools.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

struct BaseRow {
    const char* key;
    const char* label;
    const char* symbol;
};
// The order here is the order of the rows on screen. Each key must equal the one used in
// hiddenColumnKeys, or its row would show as visible whatever the user chose.
constexpr BaseRow kBaseRows[] = {
    {"moment", "Moment", "tag.fill"},           {"originalMomentNum", "Original Moment #", "number"},
    {"startTime", "Start Time", "clock.fill"},  {"duration", "Duration", "timer"},
    {"player", "Player", "person.fill"},        {"notes", "Notes", "note.text"},
    {"actions", "Actions", "play.circle.fill"},
};

// The dialog has no confirm button and so no confirm key: no button of it is pressed by Return.
QPushButton* plainButton(QWidget* parent, const QIcon& icon = {}, const QString& text = {}) {
    auto* button = new QPushButton(icon, text, parent);
    // A QPushButton inside a QDialog starts out auto-default, so this has to be cleared on each
    // one.
    button->setAutoDefault(false);
    return button;
}

// Made without text, because refresh() chooses between "Show All" and "Hide All".
QPushButton* switchButton(QWidget* parent) {
    auto* button = plainButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(ThemeColors::current().accent.name()));
    return button;
}

} // namespace

ColumnConfigurationDialog::ColumnConfigurationDialog(PlaybackController& controller, ColumnEditing editing,
                                                     QWidget* parent)
    : QDialog(parent), controller_(controller), editing_(std::move(editing)) {
    setObjectName(QStringLiteral("configureColumns"));
    setWindowTitle(localized("Configure Columns"));
    resize(480, 400);
    const ThemeColors theme = ThemeColors::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    // Adds a title row to the column and hands its new switch back through the reference, so that
    // the caller can name and connect it.
    const auto header = [&](const char* title, QPushButton*& toggle) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(localized(title).toUpper(), content);
        QFont font = label->font();
        font.setPointSizeF(11);
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
        row->addWidget(label);
        row->addStretch();
        toggle = switchButton(content);
        row->addWidget(toggle);
        column->addLayout(row);
    };
    header("Base Columns", baseSwitch_);
    baseSwitch_->setObjectName(QStringLiteral("baseSwitch"));
    connect(baseSwitch_, &QPushButton::clicked, this, [this] { controller_.toggleAllBaseColumns(); });
    // The rows get a container and layout of their own, so refresh() can empty the group without
    // touching its header or the divider.
    baseRows_ = new QWidget(content);
    new QVBoxLayout(baseRows_);
    baseRows_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(baseRows_);
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::NoFrame);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme.secondaryBorder.name()));
    column->addWidget(divider);
    header("Layer Columns", layerSwitch_);
    layerSwitch_->setObjectName(QStringLiteral("layerSwitch"));
    connect(layerSwitch_, &QPushButton::clicked, this, [this] { controller_.toggleAllLayerColumns(); });
    layerRows_ = new QWidget(content);
    new QVBoxLayout(layerRows_);
    layerRows_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(layerRows_);
    addColumn_ = plainButton(content, Symbols::tintedIcon(QStringLiteral("plus.circle.fill"), theme.accent),
                             localized("Add Column"));
    addColumn_->setObjectName(QStringLiteral("addColumn"));
    addColumn_->setFlat(true);
    addColumn_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding-top: 4px; }").arg(theme.accent.name()));
    connect(addColumn_, &QPushButton::clicked, this, [this] { controller_.addColumnFromConfiguration(); });
    column->addWidget(addColumn_, 0, Qt::AlignLeft);
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // Both objects are needed: hidden keys and layer colours come from the table data, the list of
    // custom columns from the session.
    connect(&controller_.tableData(), &SessionObject::changed, this, &ColumnConfigurationDialog::refresh);
    connect(&controller_.session(), &SessionObject::changed, this, &ColumnConfigurationDialog::refresh);
    // Has to come last, since refresh() uses the switches and both row containers without a null
    // check.
    refresh();
}

// Finds a row by the columnKey property that makeRow sets, and gives null when no button carries
// the key. refresh() makes new rows, so look a row up again after it instead of keeping the
// pointer.
QPushButton* ColumnConfigurationDialog::rowFor(const QString& key) const {
    for (auto* button : findChildren<QPushButton*>())
        if (button->property("columnKey").toString() == key) return button;
    return nullptr;
}

void ColumnConfigurationDialog::refresh() {
    const ThemeColors theme = ThemeColors::current();
    // The set names what is hidden, so a column whose key is absent from it counts as visible.
    const auto& hidden = controller_.tableData().hiddenColumnKeys.get();
    const auto makeRow = [&](QWidget* parent, const QString& key, const QString& label, const QIcon& icon) {
        const bool visible = !hidden.contains(key.toStdString());
        auto* row = plainButton(parent, icon, label);
        row->setProperty("columnKey", key);
        // The button flips itself on a click; the state set below comes from the hidden set and
        // drives the :checked background.
        row->setCheckable(true);
        row->setChecked(visible);
        // The checked background is the accent at alpha 26 of 255, about a tenth. HexArgb puts the
        // alpha first, so #3366ff becomes #1a3366ff.
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 8px; border: none; border-radius: 6px; "
                                          "color: %1; } QPushButton:checked { background: %2; }")
                               .arg(theme.primaryText.name(),
                                    QColor(theme.accent.red(), theme.accent.green(), theme.accent.blue(), 26).name(QColor::HexArgb)));
        // The state mark at the row's far end: a filled check while shown, an empty ring while hidden.
        auto* mark = new QLabel(row);
        mark->setObjectName(QStringLiteral("columnState"));
        // The mark lies on top of the button, so mouse events over it are let through to the row.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        mark->setPixmap(Symbols::tinted(visible ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 14,
                                        visible ? theme.accent : theme.primaryBorder, devicePixelRatioF()));
        auto* inside = new QHBoxLayout(row);
        inside->setContentsMargins(0, 0, 8, 0);
        inside->addStretch();
        inside->addWidget(mark);
        // The connection keeps its own copy of the key, as the parameter is gone by the time of a
        // click.
        const std::string k = key.toStdString();
        connect(row, &QPushButton::clicked, this, [this, k] { controller_.toggleColumnVisibility(k); });
        return row;
    };

    clearLayout(baseRows_->layout());
    bool anyBaseHidden = false;
    for (const BaseRow& base : kBaseRows) {
        anyBaseHidden = anyBaseHidden || hidden.contains(base.key);
        const QColor tint = hidden.contains(base.key) ? theme.tertiaryText : theme.accent;
        baseRows_->layout()->addWidget(makeRow(baseRows_, QString::fromUtf8(base.key), localized(base.label),
                                               Symbols::tintedIcon(QString::fromUtf8(base.symbol), tint)));
    }
    // One hidden column is enough for "Show All". With only "notes" hidden the switch reads "Show
    // All"; with none hidden it reads "Hide All".
    baseSwitch_->setText(anyBaseHidden ? localized("Show All") : localized("Hide All"));

    clearLayout(layerRows_->layout());
    const auto names = controller_.configurableLayerColumns();
    bool anyLayerHidden = false;
    const auto& colours = controller_.tableData().cachedLayerTypeColors.get();
    for (const std::string& name : names) {
        // Visibility goes by this derived key, while the colour lookup, the custom check and the
        // hooks below go by the plain name. The two must not be mixed up.
        const QString key = QString::fromStdString(PlaybackColumns::layerKey(name));
        anyLayerHidden = anyLayerHidden || hidden.contains(key.toStdString());
        const auto colour = colours.find(name);
        // Stays the dot's colour when the cache holds none for this layer.
        QColor dot = theme.tertiaryText;
        if (colour != colours.end()) {
            // The cached colour has no leading "#", which QColor needs to read it as hex. It is
            // then adjusted for contrast in the light or dark mode in use.
            const QColor stored(QStringLiteral("#") + QString::fromStdString(colour->second));
            dot = toQColor(contrastAdjusted({stored.redF(), stored.greenF(), stored.blueF(), 1},
                                            ThemeManager::shared().isLightMode()));
        }
        auto* line = new QHBoxLayout;
        line->addWidget(makeRow(layerRows_, key, QString::fromStdString(localizedText(name)), Symbols::dot(dot, 8, devicePixelRatioF())), 1);
        // A column is custom when the session lists its name; the other layer columns get no
        // rename or delete buttons.
        const bool custom = std::ranges::any_of(controller_.session().customColumns.get(),
                                                [&](const CustomColumn& c) { return c.name == name; });
        if (custom) {
            for (const auto& [symbol, tip, hook] :
                 {std::tuple{"pencil", "Rename Column", editing_.rename}, std::tuple{"trash", "Delete Column", editing_.remove}}) {
                // An empty std::function tests false, and calling one would throw, so no button is
                // made for it.
                if (!hook) continue;
                auto* button = new QToolButton(layerRows_);
                button->setIcon(Symbols::icon(QString::fromUtf8(symbol)));
                button->setToolTip(localized(tip));
                button->setAutoRaise(true);
                // Captures copies, because the tuple and the list of names end with this call and
                // the click comes later.
                connect(button, &QToolButton::clicked, this, [hook, name] { hook(name); });
                line->addWidget(button);
            }
        }
        // QLayout itself has no addLayout(), hence the cast. It is valid because the constructor
        // gives layerRows_ a QVBoxLayout.
        static_cast<QVBoxLayout*>(layerRows_->layout())->addLayout(line);
    }
    if (names.empty()) {
        auto* empty = new QLabel(localized("No layers in current data"), layerRows_);
        QFont font = empty->font();
        font.setItalic(true);
        empty->setFont(font);
        empty->setStyleSheet(QStringLiteral("color: %1; padding: 8px 0;").arg(theme.tertiaryText.name()));
        layerRows_->layout()->addWidget(empty);
    }
    // With no layer columns the flag stays false, so the switch reads "Hide All" above the empty
    // message.
    layerSwitch_->setText(anyLayerHidden ? localized("Show All") : localized("Hide All"));
}

} // namespace vantorel
