#pragma once

#include <QListView>
#include <QWidget>

#include "state/MomentFilterModel.h"

class QLabel;
class QPushButton;
class QToolButton;
class QStandardItemModel;

namespace vantorel {

class PlaybackController;

// A list of filter chips: capsules with a colour dot, the label and a count, wrapping in rows.
// Every press is a click (the controller tells a double click apart), with its modifiers.
class FilterChipList : public QListView {
    Q_OBJECT
public:
    static constexpr int kKeyKindRole = Qt::UserRole + 1;
    static constexpr int kKeyValueRole = Qt::UserRole + 2;
    static constexpr int kCountRole = Qt::UserRole + 3;
    static constexpr int kColorRole = Qt::UserRole + 4;
    static constexpr int kModeRole = Qt::UserRole + 5;

    // `twoColumns`: the category grid, else a flow of chips.
    FilterChipList(bool twoColumns, QWidget* parent = nullptr);

    QStandardItemModel* chips() const { return model_; }
    static FilterKey keyOf(const QModelIndex& index);
    QSize sizeHint() const override;
    // Takes the height of its chips at the current width.
    void fitToContent();

signals:
    void chipClicked(const vantorel::FilterKey& key, Qt::KeyboardModifiers modifiers);

protected:
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QStandardItemModel* model_;
    bool twoColumns_;
};

// The filter controls of the playback screen: player picker, category and layer chips with their
// counts, clear buttons and the count of shown moments. Two arrangements: the popover's and the
// details panel's Filters tab.
class FilterSidebar : public QWidget {
    Q_OBJECT
public:
    enum class Arrangement { popover, tab };
    FilterSidebar(PlaybackController& controller, Arrangement arrangement, QWidget* parent = nullptr);

    void refresh();
    // For tests: the category chips, the footer and its button.
    FilterChipList* categoryChips() const { return categories_; }
    QLabel* footer() const { return footer_; }
    QPushButton* clearAllButton() const { return clearAll_; }

private:
    void fillChips(FilterChipList* list, bool categories);

    PlaybackController& controller_;
    Arrangement arrangement_;
    QPushButton* clearAll_ = nullptr;
    QToolButton* player_ = nullptr;
    QPushButton* clearMoments_ = nullptr;
    QPushButton* clearLayers_ = nullptr;
    FilterChipList* categories_ = nullptr;
    FilterChipList* layers_ = nullptr;
    QLabel* noCategories_ = nullptr;
    QLabel* noLayers_ = nullptr;
    QWidget* divider_ = nullptr;
    QLabel* footer_ = nullptr;
};

} // namespace vantorel
