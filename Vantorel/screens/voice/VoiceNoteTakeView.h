#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "engines/voicenotes/VoiceNoteTake.h"
#include "keys/RoutedKey.h"

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace vantorel {

enum class AppScreen;
class ScreenCovers;
class RaisedCover;
class WindowKeyRouter;

// What the take panel shows in the take's present state; the view paints exactly this.
struct VoiceNoteTakePanel {
    enum class Leading { discardAsking, cancel, close };
    bool showsMeter = false;        // recording or holding: dot, time and level; else the title
    std::string status;             // catalogue key
    bool statusIsWarning = false;
    Leading leading = Leading::cancel;
    std::string leadingTitle;       // "Discard", "Cancel" or "Close"
    bool recordEnabled = false;
    bool recordShowsStop = false;
    std::string recordHelp;
    bool holdShown = false;
    bool holdIsPlayOn = false;
    bool holdEnabled = false;
    bool offersOpenSettings = false;  // microphone refused
    bool offersSoundSettings = false; // the settings link beside the device name

    static VoiceNoteTakePanel of(const VoiceNoteTake& take);
};

// How far the picture is through the clip, 0 … 1.
double voiceNoteTakeProgress(double time, double start, double end);
// "0:07 / 2:00".
std::string voiceNoteMeterText(double elapsed);

// Opens the desktop's sound settings when it has a program for them; false when it has none.
bool openDesktopSoundSettings();
bool hasDesktopSoundSettings();

// The level bar: 64 × 6, green up to 0.85 and orange above.
class VoiceLevelMeter final : public QWidget {
    Q_OBJECT
public:
    explicit VoiceLevelMeter(QWidget* parent = nullptr);
    void setLevel(double level);
    double level() const { return level_; }
    QSize sizeHint() const override { return {64, 6}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double level_ = 0;
};

// The panel that covers a screen while a voice-note take is open: header, the clip's picture with
// the countdown and progress line, and the controls. It takes the covered screen's keys (Return,
// Escape, the play/pause key) and asks before throwing a recording away.
class VoiceNoteTakeView final : public QWidget {
    Q_OBJECT
public:
    VoiceNoteTakeView(std::shared_ptr<VoiceNoteTake> take, std::optional<AppScreen> screen, std::function<void()> keep,
                      std::function<void()> discard, QWidget* parent = nullptr);
    ~VoiceNoteTakeView() override;

    // The window's covers and key router (none outside a project or playbook window).
    void attach(ScreenCovers* covers, WindowKeyRouter* router);
    // Gives up the cover and the keys: the view is going.
    void release();
    bool handleKey(const RoutedKey& key);

    VoiceNoteTake& take() const { return *take_; }
    VoiceNoteTakePanel panel() const { return VoiceNoteTakePanel::of(*take_); }
    QPushButton* leadingButton() const { return leading_; } // for tests
    QToolButton* recordButton() const { return record_; } // for tests
    QPushButton* holdButton() const { return hold_; } // for tests
    QLabel* statusLabel() const { return status_; } // for tests

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void pressLeading();
    void pressRecord();
    void askToDiscard();

    std::shared_ptr<VoiceNoteTake> take_;
    std::optional<AppScreen> screen_;
    std::function<void()> keep_;
    std::function<void()> discard_;
    bool askingToDiscard_ = false;
    bool released_ = false;
    bool kept_ = false;
    std::unique_ptr<RaisedCover> raised_;
    QWidget* titleGroup_ = nullptr;
    QLabel* titleText_ = nullptr;
    QWidget* meterGroup_ = nullptr;
    QLabel* meterText_ = nullptr;
    VoiceLevelMeter* level_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* picture_ = nullptr;
    QPushButton* leading_ = nullptr;
    QToolButton* record_ = nullptr;
    QPushButton* hold_ = nullptr;
    QLabel* device_ = nullptr;
    QPushButton* settings_ = nullptr;
};

// Lays a take panel over `covered` whenever the holder has a take.
class VoiceNoteTakeCover final : public QObject {
    Q_OBJECT
public:
    VoiceNoteTakeCover(VoiceNoteTakeHolding& holder, QWidget* covered, std::optional<AppScreen> screen,
                       std::function<void()> keep, std::function<void()> discard);
    ~VoiceNoteTakeCover() override;
    void attach(ScreenCovers* covers, WindowKeyRouter* router);
    VoiceNoteTakeView* view() const { return view_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QPointer<VoiceNoteTakeHolding> holder_;
    QWidget* covered_;
    std::optional<AppScreen> screen_;
    std::function<void()> keep_;
    std::function<void()> discard_;
    VoiceNoteTakeView* view_ = nullptr;
    ScreenCovers* covers_ = nullptr;
    WindowKeyRouter* router_ = nullptr;
};

// Dims `content` to 0.45 and disables it while the holder has a take.
void holdByVoiceNoteTake(VoiceNoteTakeHolding& holder, QWidget* content);

// Asks "Delete this voice note?" whenever the holder names a clip to delete; Delete calls `remove`
// with its id. The question is cleared however the alert ends.
void askBeforeDeletingVoiceNotes(VoiceNoteTakeHolding& holder, QWidget* parent,
                                 std::function<void(const std::string& clipId)> remove);

} // namespace vantorel
