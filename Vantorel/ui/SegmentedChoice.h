#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QVariant>
#include <QWidget>

#include "ui/Binding.h"

class QButtonGroup;

namespace vantorel {

class ThemeManager;

// One segment of a choice: the value it stands for and what it shows.
struct ChoiceSegment {
    enum class Face { word, verbatim, symbol }; // a translated key, a fixed text, a symbol
    QVariant value;
    Face face = Face::word;
    QString payload; // the key, the text or the symbol name

    bool operator==(const ChoiceSegment&) const = default;
};

// A segmented control that shows the selection it is given and reports a pick through the
// callback; it rebuilds only when the title, selection or segments change, and always calls
// the callback it was given last.
class SegmentedChoice final : public QWidget {
    Q_OBJECT
public:
    SegmentedChoice(std::optional<QString> title, QVariant selection, std::vector<ChoiceSegment> segments,
                    std::function<void(const QVariant&)> choose, QWidget* parent = nullptr);
    void update(std::optional<QString> title, QVariant selection, std::vector<ChoiceSegment> segments,
                std::function<void(const QVariant&)> choose);

    int rebuildCount() const { return rebuilds_; } // for tests
    QButtonGroup* group() const { return group_; }

private:
    void rebuild();
    void showSelection();

    std::optional<QString> title_;
    QVariant selection_;
    std::vector<ChoiceSegment> segments_;
    std::function<void(const QVariant&)> choose_;
    QButtonGroup* group_;
    int rebuilds_ = 0;
};

// A row of pill-shaped tabs sharing the width equally, bound to the selected tab.
class PillTabs final : public QWidget {
    Q_OBJECT
public:
    PillTabs(std::vector<QVariant> tabs, Binding<QVariant> selection, std::function<QString(const QVariant&)> title,
             ThemeManager* theme = nullptr, QWidget* parent = nullptr);
    void update(Binding<QVariant> selection);
    // The tab under a point, if any (the clear area of a tab counts).
    std::optional<int> tabAt(const QPoint& point) const;
    QRectF tabRect(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<QVariant> tabs_;
    Binding<QVariant> selection_;
    std::function<QString(const QVariant&)> title_;
    ThemeManager& theme_;
};

} // namespace vantorel
