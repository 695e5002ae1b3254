#pragma once

#include <functional>

#include <QWidget>

#include "ui/Binding.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace vantorel {

// A titled block of a VelView sidebar that opens and closes through its toggle; the open state
// belongs to the caller. A section with a badge shows it where the toggle would be and stays as
// it is.
class SidebarSection final : public QWidget {
    Q_OBJECT
public:
    SidebarSection(const QString& title, const QString& icon, Binding<bool> isExpanded, QWidget* parent = nullptr);
    QVBoxLayout* contentLayout() const { return contentLayout_; }
    QToolButton* toggle() const { return toggle_; }
    bool isExpanded() const { return expanded_.get(); }
    // Reads the binding again.
    void refresh();

private:
    Binding<bool> expanded_;
    QToolButton* toggle_;
    QLabel* badge_;
    QWidget* content_;
    QVBoxLayout* contentLayout_;
};

} // namespace vantorel
