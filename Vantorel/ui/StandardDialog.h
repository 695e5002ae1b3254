#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace vantorel {

class ThemeManager;

// The footer of Cancel and confirm buttons sharing the row's width; a lone Cancel takes it all.
// It binds no key to either button.
class ModalFooterBar final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString cancelTitle;
        std::optional<QString> confirmTitle;
        bool confirmDisabled = false;
        bool showDivider = false;
        std::function<void()> onCancel;
        std::function<void()> onConfirm;
    };
    explicit ModalFooterBar(Options options, ThemeManager* theme = nullptr, QWidget* parent = nullptr);
    void setConfirmDisabled(bool disabled);

    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* confirmButton() const { return confirm_; } // null when not shown

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void restyle();

    Options options_;
    ThemeManager& theme_;
    QPushButton* cancel_;
    QPushButton* confirm_ = nullptr;
};

// The frame of most dialogs: a header with the title and a close button, the content
// (scrolled only with a fixed height and `scrollsContent`), and an optional footer.
// It never closes itself: its buttons call the caller's callbacks.
class StandardDialog final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title; // a localisation key
        int width = 420;
        std::optional<int> height;
        QString cancelTitle;
        std::optional<QString> confirmTitle;
        bool confirmDisabled = false;
        bool showFooter = true;
        bool scrollsContent = false;
        std::function<void()> onClose;
        std::function<void()> onCancel; // none: Cancel calls onClose
        std::function<void()> onConfirm;
    };
    StandardDialog(Options options, QWidget* content, ThemeManager* theme = nullptr, QWidget* parent = nullptr);

    QPushButton* closeButton() const { return close_; }
    ModalFooterBar* footer() const { return footer_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options options_;
    ThemeManager& theme_;
    QPushButton* close_;
    ModalFooterBar* footer_ = nullptr;
    bool scrolls_ = false;
};

// A self-contained alert card over a black 0.6 backdrop that swallows clicks: an icon by kind,
// a title, a message and a row of buttons. Shown while its binding is true; buttons only call
// their actions.
class CustomModal final : public QWidget {
    Q_OBJECT
public:
    enum class Type { success, error, warning, info };
    struct Button {
        enum class Style { primary, secondary, destructive };
        QString title;
        Style style = Style::primary;
        std::function<void()> action;
    };
    CustomModal(QWidget* host, Type type, const QString& title, const QString& message, std::vector<Button> buttons,
                ThemeManager* theme = nullptr);
    // Shows or hides with a 0.2 s fade.
    void setPresented(bool presented);
    QWidget* card() const { return card_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> host_;
    ThemeManager& theme_;
    QWidget* card_;
};

} // namespace vantorel
