#pragma once

#include <cstdint>
#include <functional>

#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "ui/Binding.h"

namespace vantorel {

class ThemeManager;

// Whether the keyboard focus of `window` is in text entry: a line edit, text edit, plain text
// edit or spin box, or a widget whose class name contains "TextField", "TextEditor" or
// "SearchField". Key routing asks this before treating keys as commands.
bool isEditingText(const QWidget* window);

// A borderless, transparent one-line field bound to text the caller owns: every keystroke is
// written through the binding, Return calls the submit action (the field keeps the focus) and
// Escape gives the focus up.
class ScreenAwareTextField final : public QLineEdit {
    Q_OBJECT
public:
    explicit ScreenAwareTextField(QWidget* parent = nullptr);

    // Takes the caller's current binding and submit action (a field reused for another record
    // writes into that record from now on) and shows the bound text when it differs, so the
    // caret stays put otherwise.
    void update(Binding<QString> text, std::function<void()> onSubmit = {});
    void setColors(const QColor& text, const QColor& placeholder);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Binding<QString> text_;
    std::function<void()> onSubmit_;
};

// The kit's form field: the field at 13 points semibold on `primaryBackground`, padded 13,
// rounded 10 and outlined in `secondaryBorder`; the placeholder in `tertiaryText`.
class CustomTextField final : public QFrame {
    Q_OBJECT
public:
    CustomTextField(const QString& placeholder, Binding<QString> text, ThemeManager* theme = nullptr,
                    QWidget* parent = nullptr);
    ScreenAwareTextField* field() const { return field_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ThemeManager& theme_;
    ScreenAwareTextField* field_;
};

// A multi-line plain-text editor where Return saves, Shift+Return makes a new line and Escape
// gives the focus up. Each new non-zero focus token asks once for the focus, also when the
// editor is not shown yet.
class ReturnSavingTextEditor final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ReturnSavingTextEditor(QWidget* parent = nullptr);
    ~ReturnSavingTextEditor() override;

    void update(Binding<QString> text, std::function<void()> onReturn, int64_t focusToken = 0);
    // Unbound and empty, with no undo history and no focus waiting: ready to serve another text.
    void release();
    bool wantsFocusOnMount() const { return wantsFocusOnMount_; } // for tests

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Binding<QString> text_;
    std::function<void()> onReturn_;
    int64_t appliedFocusToken_ = 0;
    bool wantsFocusOnMount_ = false;
};

// Laid behind a cover shown over a screen: when the cover appears, a text field it hides
// loses the keyboard focus (checked on the next turn, once the cover is in place).
class HiddenFieldFocusRelease final : public QObject {
    Q_OBJECT
public:
    explicit HiddenFieldFocusRelease(QWidget* cover);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vantorel
