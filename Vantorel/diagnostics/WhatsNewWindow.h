#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>
#include <QLocale>
#include <QWidget>

#include "diagnostics/ReleaseNotesAPI.h"
#include "ui/ThemeColors.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantorel {

class WhatsNewModel;

// The blocks of one language of the notes, as selectable text.
class ReleaseNotesBody : public QWidget {
    Q_OBJECT
public:
    ReleaseNotesBody(std::vector<ReleaseNoteBlock> blocks, const ThemeColors& theme, QWidget* parent = nullptr);

    // The blocks for the locale's language, else English, else none.
    static std::vector<ReleaseNoteBlock> blocksFor(const PublishedReleaseNotes& notes, const QLocale& locale);
};

// The window's content: icon, heading, version, the state of the model and the buttons.
class WhatsNewView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    static constexpr int kNotesMaxHeight = 400;

    WhatsNewView(WhatsNewModel& model, std::function<void()> onRetry, std::function<void()> onClose,
                 QLocale locale = QLocale(), QWidget* parent = nullptr);

    // For tests: they drive or read these.
    QPushButton* continueButton() const { return continue_; }
    QPushButton* retryButton() const { return retry_; }
    QScrollArea* notesArea() const { return notesArea_; }
    QLabel* versionLabel() const { return version_; }
    QLabel* messageLabel() const { return message_; }

private:
    void showState();
    QWidget* makeMessage(const char* symbol, const char* text);

    WhatsNewModel& model_;
    QLocale locale_;
    ThemeColors theme_;
    QVBoxLayout* stateHolder_ = nullptr;
    QWidget* stateArea_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* message_ = nullptr;
    QScrollArea* notesArea_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* continue_ = nullptr;
};

// A fixed-width window that closes on Escape like Continue; never resizable.
class WhatsNewWindow : public QDialog {
    Q_OBJECT
public:
    WhatsNewWindow(WhatsNewModel& model, std::function<void()> onRetry, std::function<void()> onClose,
                   QWidget* parent = nullptr);

    WhatsNewView* view() const { return view_; }

signals:
    void resized();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    WhatsNewView* view_ = nullptr;
};

} // namespace vantorel
