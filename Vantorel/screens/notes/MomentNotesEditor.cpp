/*
 * Shows the notes of one moment as a list of collapsible rows and passes clicks and typing on to
 * the model, which holds the state. Each model change runs render(): if the target ids differ,
 * fitRows() adjusts the number of rows and dressRow() gives each its target, and then showRow()
 * brings every row up to date. Row widgets are reused across targets, so position links the three
 * lists: entry i of the model's targets, of shownIds_ and of rows_ belong together. Handlers in a
 * row therefore look up their target by position when they are used.
 */
#include "screens/notes/MomentNotesEditor.h"

#include <algorithm>

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "services/AppLanguage.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/TextEntry.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// The colour is written with its alpha, so faded colours work too. The transparent ground lets the
// row's hover colour show through.
QLabel* caption(const QString& value, double points, QFont::Weight weight, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setFont(scaledSystemFont(points, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return label;
}

QColor faded(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

// Converts to local time and writes it in the short format of the application's default locale.
QString shortDateTime(const Date& date) {
    const auto when = QDateTime::fromMSecsSinceEpoch(date.unixMilliseconds());
    return QLocale().toString(when, QLocale::ShortFormat);
}

} // namespace

MomentNotesEditor::MomentNotesEditor(MomentNotesEditorModel::StoreSource stores, WindowUndoStack* undo,
                                     QWidget* parent)
    : QWidget(parent), model_(std::move(stores), undo) {
    setObjectName(QStringLiteral("momentNotesEditor"));
    const ThemeColors theme = ThemeColors::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The font is copied, changed and set again because a widget hands out its font read-only;
    // caption() has no parameter for letter spacing.
    auto* header = caption(AppLanguage::string("NOTES"), 10, QFont::Bold, theme.quaternaryText, this);
    QFont spaced = header->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    header->setFont(spaced);
    header->setContentsMargins(0, 0, 0, 4);
    column->addWidget(header);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(4);
    column->addLayout(rowsLayout_);
    empty_ = caption(AppLanguage::string("No attachment targets available"), 11, QFont::Normal, theme.quaternaryText, this);
    empty_->setWordWrap(true); // the details column is narrow: a longer wording takes two lines
    empty_->setContentsMargins(0, 8, 0, 8);
    column->addWidget(empty_);
    // render() is also called directly below, since the signal reports only changes made after
    // this point.
    connect(&model_, &MomentNotesEditorModel::changed, this, &MomentNotesEditor::render);
    render();
}

// The pointer leads into rows_, so do not keep it: adding or removing rows can invalidate it, and
// the same row may later serve another target.
const MomentNotesEditor::Row* MomentNotesEditor::row(const std::string& targetId) const {
    const auto it = std::ranges::find(shownIds_, targetId);
    return it == shownIds_.end() ? nullptr : &rows_[static_cast<size_t>(it - shownIds_.begin())];
}

void MomentNotesEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each appearance reads the notes again: they may have changed while it was hidden.
    if (!model_.isLoaded()) return;
    // Targets are read before the expand request is handled, so the request meets the current
    // list.
    model_.loadTargets();
    model_.handleExpandRequest();
}

void MomentNotesEditor::render() {
    std::vector<std::string> ids;
    for (const NoteTarget& target : model_.targets()) ids.push_back(target.id);
    // Unchanged ids skip the fitting, so typing or opening a row costs only the showRow() pass.
    if (ids != shownIds_) {
        // Must be set before fitRows(), so that rows and ids match again once it returns.
        shownIds_ = std::move(ids);
        fitRows();
    }
    for (size_t i = 0; i < shownIds_.size(); ++i) showRow(model_.targets()[i], rows_[i]);
    empty_->setVisible(model_.targets().empty());
}

// Another moment's targets take the rows already made: building a row's widgets costs far more
// than a frame when a click on the table moves the selection.
void MomentNotesEditor::fitRows() {
    const auto& targets = model_.targets();
    // Rows leave from the end only, so the index that each remaining row captured in makeRow()
    // stays right.
    while (rows_.size() > targets.size()) {
        Row& last = rows_.back();
        rowsLayout_->removeWidget(last.frame);
        // Taking a widget out of a layout does not hide it, and deleteLater() waits for the event
        // loop. Deletion is deferred because this code may be running inside a click handler of
        // that very row.
        last.frame->hide();
        last.frame->deleteLater();
        rows_.pop_back();
    }
    while (rows_.size() < targets.size()) {
        // The current size is the new row's index: with two rows and five targets, the loop makes
        // rows 2, 3 and 4.
        rows_.push_back(makeRow(rows_.size()));
        rowsLayout_->addWidget(rows_.back().frame);
    }
    // Covers kept and new rows alike; a row that already shows its target returns at once.
    for (size_t i = 0; i < targets.size(); ++i) dressRow(targets[i], rows_[i]);
}

// Builds the widgets and connections that do not depend on a target. The texts, colours and
// visibility that do are filled in by dressRow() and showRow(), so a row is not ready to be seen
// until both have run.
MomentNotesEditor::Row MomentNotesEditor::makeRow(size_t index) {
    const ThemeColors theme = ThemeColors::current();
    Row r;
    r.frame = new QWidget(this);
    r.frame->setObjectName(QStringLiteral("noteRow"));
    auto* column = new QVBoxLayout(r.frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    r.header = new QPushButton(r.frame);
    r.header->setObjectName(QStringLiteral("noteRowHeader"));
    r.header->setFlat(true);
    r.header->setCursor(Qt::PointingHandCursor);
    r.header->setFocusPolicy(Qt::NoFocus); // a header click never moves the keyboard focus
    auto* items = new QHBoxLayout(r.header);
    items->setContentsMargins(8, 6, 8, 6);
    items->setSpacing(6);
    r.dot = new QLabel(r.header);
    r.dot->setFixedSize(6, 6);
    items->addWidget(r.dot);
    r.label = caption(QString(), 11, QFont::Medium, theme.primaryText, r.header);
    items->addWidget(r.label);
    r.sublabel = caption(QString(), 10, QFont::Normal, theme.tertiaryText, r.header);
    items->addWidget(r.sublabel);
    items->addStretch();
    r.noteMark = new QLabel(r.header);
    items->addWidget(r.noteMark);
    r.chevron = new QLabel(r.header);
    items->addWidget(r.chevron);
    // These labels lie on top of the button; mouse events must pass through them for the whole
    // header to act as one click area.
    for (QLabel* part : {r.dot, r.label, r.sublabel, r.noteMark, r.chevron})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button derives its size from its own text and icon, which are empty here, so the
    // height is taken from the layout inside it.
    r.header->setMinimumHeight(items->sizeHint().height());
    // A row serves whichever target holds its place.
    const auto id = [this, index] { return shownIds_.at(index); };
    // The id is looked up at the click, not captured, because the row may have moved to another
    // target since it was built. A position outside the list would make at() throw.
    connect(r.header, &QPushButton::clicked, this, [this, id] { model_.toggleExpanded(id()); });
    column->addWidget(r.header);

    r.body = new QWidget(r.frame);
    auto* body = new QVBoxLayout(r.body);
    body->setContentsMargins(8, 0, 8, 6);
    body->setSpacing(4);
    auto* box = new QWidget(r.body);
    box->setObjectName(QStringLiteral("noteBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#noteBox { background: %1; border: 1px solid %2; border-radius: 6px; }")
                           .arg(theme.primaryBackground.name(), theme.secondaryBorder.name()));
    box->setFixedHeight(60);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(4, 4, 4, 4);
    r.field = new ReturnSavingTextEditor(box);
    r.field->setObjectName(QStringLiteral("noteField"));
    r.field->setFont(scaledSystemFont(11));
    r.field->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme.secondaryText.name()));
    boxLayout->addWidget(r.field);
    body->addWidget(box);

    // Created for every row, but showRow() displays it only for the target whose save failed.
    r.failure = caption(AppLanguage::string("The note could not be saved."), 10, QFont::Normal,
                        HexColor::color("ff5252"), r.body);
    r.failure->setObjectName(QStringLiteral("noteSaveFailure"));
    r.failure->setWordWrap(true);
    body->addWidget(r.failure);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(2, 0, 2, 0);
    footer->setSpacing(8);
    r.date = caption(QString(), 9, QFont::Normal, theme.tertiaryText, r.body);
    footer->addWidget(r.date);
    footer->addStretch();
    r.trash = new QToolButton(r.body);
    r.trash->setObjectName(QStringLiteral("deleteNote"));
    r.trash->setAutoRaise(true);
    r.trash->setIcon(QIcon(Symbols::tinted(QStringLiteral("trash"), 12, faded(HexColor::color("ff5252"), 0.6))));
    r.trash->setToolTip(AppLanguage::string("Delete"));
    connect(r.trash, &QToolButton::clicked, this, [this, id] { model_.deleteNote(id()); });
    footer->addWidget(r.trash);
    r.save = new QPushButton(AppLanguage::string("Save"), r.body);
    r.save->setObjectName(QStringLiteral("saveNote"));
    r.save->setFont(scaledSystemFont(10, QFont::Medium));
    r.save->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 6px;"
                                         " padding: 3px 10px; }")
                              .arg(theme.accent.name()));
    // The result is dropped here because a failure reaches the user through failedTarget(), which
    // showRow() reads.
    connect(r.save, &QPushButton::clicked, this, [this, id] { (void)model_.saveNoteForTarget(id()); });
    footer->addWidget(r.save);
    body->addLayout(footer);
    column->addWidget(r.body);
    return r;
}

// What a row shows of its target; a row that served another target forgets that one's text.
void MomentNotesEditor::dressRow(const NoteTarget& target, Row& r) {
    // A row keeps its dress while its id stays the same, so labels and colours are set only when
    // the target changes.
    if (r.targetId == target.id) return;
    // Must be read before the id is overwritten: an empty id marks a new row, which has no earlier
    // text to forget.
    const bool served = !r.targetId.empty();
    r.targetId = target.id;
    const QColor colour = HexColor::color(text(target.colorHex));
    r.dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(colour.name()));
    // A layer's value and type are names held in data: the built-in ones read in the chosen language.
    const bool layer = target.type == NoteAttachmentType::layer;
    r.label->setText(text(layer ? localizedText(target.label) : target.label));
    r.sublabel->setText(target.sublabel ? QStringLiteral("(%1)").arg(text(layer ? localizedText(*target.sublabel) : *target.sublabel)) : QString());
    // Hidden when there is none, so the layout leaves no gap for it.
    r.sublabel->setVisible(target.sublabel.has_value());
    r.noteMark->setPixmap(Symbols::tinted(QStringLiteral("note.text"), 11, faded(colour, 0.7)));
    r.field->setPlaceholderText(AppLanguage::string("Add note for %@...", std::nullopt, {target.label}));
    if (served) r.field->release();
}

// Sets the parts that vary while the target stays the same: open or closed, stored note, text,
// date and failure. It runs for every row on each model change.
void MomentNotesEditor::showRow(const NoteTarget& target, Row& r) {
    const ThemeColors theme = ThemeColors::current();
    const std::string& id = target.id;
    const bool open = model_.expandedTarget() == id;
    const bool stored = model_.hasNote(id);
    const QString headerSheet = QStringLiteral("QPushButton { background: %1; border: none; border-radius: 6px; }")
                                    .arg(open ? theme.hover.name(QColor::HexArgb) : QStringLiteral("transparent"));
    if (r.header->styleSheet() != headerSheet) r.header->setStyleSheet(headerSheet); // a new sheet repolishes the row
    r.noteMark->setVisible(stored);
    r.chevron->setPixmap(Symbols::tinted(open ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), 9,
                                         theme.tertiaryText));
    r.body->setVisible(open);
    // Closed rows stop here; their field, date and buttons are brought up to date when they open.
    if (!open) return;
    // Only the row of the focused target receives the model's token; the others pass 0.
    const int token = model_.focusedTargetId() == id ? model_.focusToken() : 0;
    // The lambdas hold their own copy of the id, because the target passed in may be gone after
    // the next load. Typed text goes straight to the model, and each pass binds the field again to
    // the row's present target.
    r.field->update(
        Binding<QString>{[this, id] { return text(model_.noteText(id)); },
                         [this, id](QString typed) { model_.setNoteText(id, typed.toStdString()); }},
        [this, id] { model_.handleReturn(id); }, token);
    const auto& dates = model_.texts().modifiedDates;
    const auto date = dates.find(id);
    // A target without a recorded change date shows an empty text, which also clears the date of a
    // target shown here before.
    r.date->setText(date == dates.end() ? QString() : shortDateTime(date->second));
    r.trash->setVisible(stored);
    r.failure->setVisible(model_.failedTarget() == id);
}

} // namespace vantorel
