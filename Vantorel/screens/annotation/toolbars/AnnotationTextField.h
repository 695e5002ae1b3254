#pragma once

#include <functional>

#include <QPlainTextEdit>

namespace vantorel {

class AnnotationManager;

// The box in which the words of the selected text drawing are typed. The drawing follows every
// change, and everything typed while the box is up is one undo step. Return finishes, Shift+Return
// starts a new line, Escape lets go of the keys.
class AnnotationTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    // The text a new text drawing starts with; the box shows it as empty.
    static constexpr const char* kNewDrawingText = "Text";

    AnnotationTextField(AnnotationManager& manager, bool focusOnAppear, std::function<void()> onDone,
                        QWidget* parent = nullptr);
    ~AnnotationTextField() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void draftChanged();

    AnnotationManager& manager_;
    bool focusOnAppear_;
    bool focusAsked_ = false;
    std::function<void()> onDone_;
    bool typing_ = false;
};

} // namespace vantorel
