#pragma once

#include <functional>
#include <vector>

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace vantorel {

class AnnotationManager;
class AnnotationToolButton;

// The slim vertical drawing bar that floats over the VelView grid while the user draws: close,
// the pointer, four lockable tools, a colour button with its swatches and, when given, the way
// to the full editor. It keeps no state of its own but the open colour popover.
class FloatingAnnotationToolbar : public QWidget {
    Q_OBJECT
public:
    static const std::vector<const char*>& floatingColors();

    FloatingAnnotationToolbar(AnnotationManager& manager, std::function<void()> onClose,
                              std::function<void()> onOpenFullSuite, QWidget* parent = nullptr);

    AnnotationToolButton* toolButton(int index) const { return tools_.at(static_cast<size_t>(index)); }
    QToolButton* closeButton() const { return close_; }
    QToolButton* fullSuiteButton() const { return fullSuite_; } // for tests
    QWidget* colorPopover() const { return popover_; } // for tests
    void toggleColorPicker();
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    AnnotationManager& manager_;
    std::function<void()> onClose_;
    std::function<void()> onOpenFullSuite_;
    QToolButton* close_ = nullptr;
    std::vector<AnnotationToolButton*> tools_; // select, arrow, pen, circle, rectangle
    QToolButton* color_ = nullptr;
    QToolButton* fullSuite_ = nullptr;
    QPointer<QWidget> popover_;
};

} // namespace vantorel
