#pragma once

#include <functional>
#include <string>

#include <QColor>
#include <QWidget>

#include "screens/timeline/LayerDraft.h"

class QLineEdit;

namespace vantorel {

class ChipFlowLayout;

// The values of one layer type on one moment as chips, followed by a field "Add…" that takes
// more, several at once when separated by commas. It changes only the draft it is given; the
// host decides what to store when the user is done or cancels.
class LayerChipEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFlowWidth = 260;
    static constexpr int kSpacing = 5;
    static constexpr int kFieldMinimumWidth = 54;

    struct Actions {
        std::function<void(const LayerDraft&)> changed;
        std::function<void()> onDone;
        std::function<void()> onCancel;
    };

    LayerChipEditor(LayerDraft draft, QColor accent, Actions actions, QWidget* parent = nullptr);

    const LayerDraft& draft() const { return draft_; }
    QLineEdit* field() const { return field_; }

    // Return: commits the typed values; true when nothing was typed, which means the user is done.
    static bool submit(LayerDraft& draft);
    // Backspace in an empty field takes the last chip off; false when it is left to the field.
    static bool backspace(LayerDraft& draft);
    // A click on a chip: the typed values first, then every chip of that text goes.
    static void removeChip(LayerDraft& draft, const std::string& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void publish();

    LayerDraft draft_;
    QColor accent_;
    Actions actions_;
    ChipFlowLayout* flow_ = nullptr;
    QLineEdit* field_ = nullptr;
};

} // namespace vantorel
