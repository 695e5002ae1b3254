#pragma once

#include <QWidget>

class QLabel;
class QListView;
class QMenu;

namespace vantorel {

class FloatingPanelBridge;
class MomentsEmptyState;
class PoppedOutEventLogModel;
class MomentsTableData;
class PlaybackSelection;
struct Moment;

// The event log in a window of its own: the filtered moments in their own order with number,
// star, category, start time and a one-line summary; every action goes through the bridge.
class PoppedOutEventLog : public QWidget {
    Q_OBJECT
public:
    PoppedOutEventLog(MomentsTableData& tableData, PlaybackSelection& selection, FloatingPanelBridge& bridge,
                      QWidget* parent = nullptr);

    QListView* list() const { return list_; }
    void fillRowMenu(QMenu& menu, const Moment& clicked);
    // Stops following the shared objects (the window is going; they may go first).
    void detach();

private:
    void refresh();

    MomentsTableData& tableData_;
    PlaybackSelection& selection_;
    FloatingPanelBridge& bridge_;
    PoppedOutEventLogModel* model_ = nullptr;
    QListView* list_ = nullptr;
    MomentsEmptyState* empty_ = nullptr;
};

} // namespace vantorel
