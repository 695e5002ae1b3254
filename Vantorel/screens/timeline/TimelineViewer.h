#pragma once

#include <optional>
#include <set>
#include <string>
#include <unordered_set>

#include <QMetaObject>
#include <QWidget>

#include "screens/timeline/TimelineSession.h"

namespace vantorel {

class HandlesKeys;
class ProjectContext;
class TimelineClipBar;
class TimelineHeader;
class TimelineTrackArea;
class WindowKeyRouter;

// The timeline panel: header, track area and clip bar over one session. It follows the window's
// notifications, navigation, player and filters, asks before deleting, and answers the
// timeline's keys while its screen is shown.
class TimelineViewer : public QWidget {
    Q_OBJECT
public:
    TimelineViewer(TimelineWindow window, std::optional<AppScreen> hostScreen, QWidget* parent = nullptr);
    // A timeline of a project window's context.
    static TimelineViewer* forContext(ProjectContext& context, std::optional<AppScreen> hostScreen,
                                      QWidget* parent = nullptr);
    ~TimelineViewer() override;
    // Tab and Shift-Tab of the window's keys step this timeline while its host screen is shown;
    // nothing without a host screen.
    void takeTabKey(WindowKeyRouter& router);

    TimelineSession& session() { return session_; }
    TimelineHeader& header() { return *header_; }
    TimelineTrackArea& trackArea() { return *trackArea_; } // for tests
    TimelineClipBar& clipBar() { return *clipBar_; } // for tests

    // The alert texts of the two confirmations.
    static QString deleteTitle(size_t count);
    static QString deleteMessage(size_t count);
    static QString clearLayersTitle(size_t count);
    static QString clearLayersMessage(size_t count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void notificationPosted(const QString& name);
    void stateChanged();
    void watchFilterModel();
    void confirmDelete();
    void confirmClearLayers();

    TimelineSession session_;
    TimelineHeader* header_;
    TimelineTrackArea* trackArea_;
    TimelineClipBar* clipBar_;
    HandlesKeys* tabKey_ = nullptr;
    bool appeared_ = false;
    bool tipOffered_ = false;
    std::optional<std::string> lastGameId_;
    std::set<std::string> lastMomentFilters_, lastLayerFilters_;
    bool lastReferenceFilters_ = false;
    double lastZoom_ = 0;
    QMetaObject::Connection filterConnection_;
    std::optional<std::unordered_set<std::string>> lastWorkingSet_;
};

} // namespace vantorel
