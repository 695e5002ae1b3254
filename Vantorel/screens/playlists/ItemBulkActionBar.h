#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "screens/playlists/RemovalQuestion.h"

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace vantorel {

// The bar a screen shows while several items of a playlist are selected: the count, Rename,
// Copy to Playlist, Set Color, Delete, a slot for one more control and the clear button. It
// calls only the caller's closures; Delete asks first while `confirmBeforeDelete` is on.
class ItemBulkActionBar final : public QWidget {
    Q_OBJECT
public:
    struct CopyTarget {
        std::string id, name;
    };
    struct Fields {
        int64_t count = 0;
        bool hasClips = false;
        std::vector<CopyTarget> copyTargets;
        std::function<void()> onRename;
        std::function<void(const std::string&)> onCopy;
        std::function<void(std::optional<std::string>)> onSetColor;
        std::function<std::optional<RemovalQuestion>()> deletion;
        std::function<void()> onClear;
    };
    explicit ItemBulkActionBar(Fields fields, QWidget* parent = nullptr);
    void setFields(Fields fields);
    // The further control, before the clear button (the bar takes ownership; null empties it).
    void setAccessory(QWidget* accessory);

    // Delete: the caller's question, asked or carried out at once; nothing without one.
    void askDeletion();
    const std::optional<RemovalQuestion>& asking() const { return asking_; }

    QLabel* countLabel() const { return count_; }
    // For tests: the bar's controls.
    QAbstractButton* renameButton() const { return rename_; }
    QToolButton* copyMenu() const { return copy_; }
    QToolButton* colorMenu() const { return color_; }
    QAbstractButton* deleteButton() const { return delete_; }
    QAbstractButton* clearButton() const { return clear_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    Fields fields_;
    std::optional<RemovalQuestion> asking_;
    QLabel* count_ = nullptr;
    QHBoxLayout* accessorySlot_ = nullptr;
    QAbstractButton* clear_ = nullptr;
    QAbstractButton* rename_ = nullptr;
    QToolButton* copy_ = nullptr;
    QToolButton* color_ = nullptr;
    QAbstractButton* delete_ = nullptr;
};

} // namespace vantorel
