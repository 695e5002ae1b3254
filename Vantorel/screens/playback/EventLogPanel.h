#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QWidget>

#include "records/Moment.h"
#include "screens/playback/ShownMoments.h"

class QLineEdit;

class QHBoxLayout;

namespace vantorel {

class MomentsEmptyState;
class PlaybackController;

// The event log's rows: the filtered moments in list order, with their drag data.
class EventLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr const char* kReorderMime = "com.vantorel.moment-reorder";
    static constexpr int kMomentIdRole = Qt::UserRole + 1;

    explicit EventLogModel(PlaybackController& controller, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    const Moment* momentAt(int row) const;
    int rowOf(const std::string& momentId) const;
    // The second line: the layers' labels joined by " • ", else the moment's note.
    QString secondLine(const Moment& moment) const;

private:
    void rowsChanged();

    PlaybackController& controller_;
    ShownMoments shown_;
};

// The left panel: "EVENT LOG", the search field, and the list of moments; a click selects, the
// row number drags the row into a manual order shared with the table.
class EventLogPanel : public QWidget {
    Q_OBJECT
public:
    explicit EventLogPanel(PlaybackController& controller, QWidget* parent = nullptr);

    QListView* list() const { return list_; }
    EventLogModel* model() const { return model_; }
    QLineEdit* searchField() const { return search_; } // for tests
    // Scrolls the selected moment into view: just enough, or to the centre.
    void revealSelection(bool centre);
    // The title row, where the screen puts the panel's dock and collapse buttons.
    QHBoxLayout* header() const { return header_; }
    // Shown in place of rows: the loading or the empty state.
    MomentsEmptyState* emptyState() const { return empty_; }

signals:
    void rowClicked(const vantorel::Moment& moment, Qt::KeyboardModifiers modifiers);
    void contextMenuRequested(const vantorel::Moment& moment, const QPoint& globalPosition);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshEmptyState();

    PlaybackController& controller_;
    MomentsEmptyState* empty_ = nullptr;
    EventLogModel* model_ = nullptr;
    QListView* list_ = nullptr;
    QLineEdit* search_ = nullptr;
    QHBoxLayout* header_ = nullptr;
};

} // namespace vantorel
