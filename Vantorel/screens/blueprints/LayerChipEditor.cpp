/*
 * Edits a list of values as removable chips followed by a text field. draft_ holds the state:
 * finished values in `blocks` and the text being typed in `pending`. Typing, keys and chip clicks
 * change the draft first, then publish() reports it and, where the chips may differ, rebuild()
 * lays them out again. The static functions work on a draft alone, without any widget.
 */
#include "screens/blueprints/LayerChipEditor.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "screens/blueprints/ChipFlowLayout.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"
#include "ui/ThemedText.h"

namespace vantorel {

// True means commitPending() returned false; eventFilter then finishes the editing instead of
// carrying on with an empty field.
bool LayerChipEditor::submit(LayerDraft& draft) { return !draft.commitPending(); }

bool LayerChipEditor::backspace(LayerDraft& draft) {
    // Removes a chip only when no text is pending, so that Backspace otherwise edits the text.
    if (!draft.pending.empty() || draft.blocks.empty()) return false;
    draft.blocks.pop_back();
    return true;
}

void LayerChipEditor::removeChip(LayerDraft& draft, const std::string& value) {
    (void)draft.commitPending();
    // Removes by value, not by position: every block equal to `value` goes.
    std::erase(draft.blocks, value);
}

LayerChipEditor::LayerChipEditor(LayerDraft draft, QColor accent, Actions actions, QWidget* parent)
    : QWidget(parent), draft_(std::move(draft)), accent_(accent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("layerChipEditor"));
    // The extra 20 makes up for the left and right margins of 10 set below.
    setFixedWidth(kFlowWidth + 20);
    flow_ = new ChipFlowLayout(this, kSpacing);
    flow_->setContentsMargins(10, 10, 10, 10);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("layerCellEditor"));
    field_->setFrame(false);
    field_->setPlaceholderText(localized("Add…"));
    field_->setFont(scaledSystemFont(11));
    field_->setMinimumWidth(kFieldMinimumWidth);
    field_->setText(QString::fromStdString(draft_.pending));
    field_->installEventFilter(this);
    // textEdited fires for the user's typing only, so setText() and clear() neither update the
    // draft nor publish it.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        draft_.pending = text.toStdString();
        publish();
    });
    rebuild();
}

void LayerChipEditor::publish() {
    if (actions_.changed) actions_.changed(draft_);
}

void LayerChipEditor::rebuild() {
    while (flow_->count() > 0) {
        QLayoutItem* item = flow_->takeAt(0);
        // Deleting a layout item does not delete its widget, so chips are released separately. The
        // field is spared and added again last, which keeps its text and event filter.
        if (item->widget() && item->widget() != field_) item->widget()->deleteLater();
        delete item;
    }
    const auto theme = ThemeColors::current();
    QColor fill = accent_, outline = accent_;
    fill.setAlphaF(0.22f);
    outline.setAlphaF(0.5f);
    for (const auto& value : draft_.blocks) {
        // As typed: a lone "&" would vanish and make Alt and the next letter remove the chip.
        auto* chip = new QPushButton(asTyped(QString::fromStdString(value)), this);
        chip->setObjectName(QStringLiteral("layerChip"));
        chip->setFont(scaledSystemFont(11));
        // A click on a chip must not take the keyboard focus from the field.
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 9px; padding: 3px 8px; }")
                                .arg(fill.name(QColor::HexArgb), theme.primaryText.name(), outline.name(QColor::HexArgb)));
        connect(chip, &QPushButton::clicked, this, [this, value] {
            draft_.pending = field_->text().toStdString();
            removeChip(draft_, value);
            publish();
            // Rebuilding disposes of the chip whose click is still being handled, so it waits for
            // the event loop. With `this` as context, the call is dropped if the editor is gone by
            // then.
            QTimer::singleShot(0, this, [this] {
                rebuild();
                field_->setFocus();
                field_->setText(QString::fromStdString(draft_.pending));
                field_->end(false);
            });
        });
        flow_->addWidget(chip);
    }
    flow_->addWidget(field_);
    updateGeometry();
    // The width is fixed, so a different number of rows shows up as a new height.
    adjustSize();
}

bool LayerChipEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (submit(draft_)) {
            if (actions_.onDone) actions_.onDone();
        } else {
            // clear() does not emit textEdited, hence the explicit publish().
            field_->clear();
            publish();
            rebuild();
        }
        return true;
    case Qt::Key_Escape:
        // draft_ is not rolled back here, and changes already published are not taken back.
        if (actions_.onCancel) actions_.onCancel();
        return true;
    case Qt::Key_Backspace:
        // Returning false lets the field handle the key itself and delete a character.
        if (!backspace(draft_)) return false;
        publish();
        rebuild();
        return true;
    default: return false;
    }
}

} // namespace vantorel
