#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QWidget>

class QVBoxLayout;

namespace vantorel {

class NotesSession;
class DockButton;

// One selectable row of the notes filter: a name, an optional second line and a count.
class FilterRow final : public QWidget {
    Q_OBJECT
public:
    FilterRow(const QString& name, const QString& subtitle, int count, bool selected, std::function<void()> onTap,
              QWidget* parent = nullptr);
    bool isSelected() const { return selected_; }
    QString name() const { return name_; }
    int count() const { return count_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString name_;
    int count_;
    bool selected_;
    std::function<void()> onTap_;
};

// The notes screen's filter panel: attachment types, moment categories and layer values with
// their counts over all notes; every row sets fields of the session's filter.
class NotesSidebar final : public QWidget {
    Q_OBJECT
public:
    NotesSidebar(NotesSession& session, std::function<void()> onDock, QWidget* parent = nullptr);
    // Rebuilds the rows from the session's notes and filter.
    void refresh();
    std::vector<FilterRow*> rows() const;
    DockButton* dockButton() const { return dock_; }

private:
    uint64_t revision() const;
    void fill(QVBoxLayout* into, const QString& title, bool clearable, const std::function<void()>& clear);

    NotesSession& session_;
    std::function<void()> onDock_;
    DockButton* dock_;
    QWidget* typeBlock_;
    QWidget* groupBlock_;
    uint64_t shownRevision_ = 0;
};

} // namespace vantorel
