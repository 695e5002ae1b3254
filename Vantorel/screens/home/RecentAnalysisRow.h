#pragma once

#include <functional>

#include <QWidget>

#include "records/AnalysisProject.h"

class QToolButton;

namespace vantorel {

// One recent analysis: thumbnail, title, last opened, length and where it lies. A click opens it;
// while the pointer is over the row it offers to show the bundle in its folder and to take it off
// the list. The right-click menu also offers to move the analysis to the trash (confirmed).
class RecentAnalysisRow : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const std::string& projectId)> open;
        std::function<void(const std::string& projectId)> removeFromList; // none: no remove button
        std::function<void(const std::string& projectId)> moveToTrash;    // none: not offered
    };

    RecentAnalysisRow(AnalysisProject project, Actions actions, QWidget* parent = nullptr);

    const AnalysisProject& project() const { return project_; }
    // "Last opened …" and " • <length>" unless the length is empty or "0h 0m".
    static QString detailsLine(const AnalysisProject& project);
    // The path with the home folder shown as "~".
    static QString shownPath(const QString& path, const QString& home);

    // The actions of the hover buttons and the menu, as a click runs them.
    void requestRemoveFromList();
    void requestMoveToTrash();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    AnalysisProject project_;
    Actions actions_;
    QToolButton* reveal_ = nullptr;
    QToolButton* remove_ = nullptr;
};

} // namespace vantorel
