#pragma once

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include "ui/ModalGate.h"

namespace vantorel {

class PlaybookManager;
class VideoOverlayConfigPanel;

// The stage header's overlay button: marked while the open playlist shows overlay fields.
class OverlayConfigButton final : public QToolButton {
    Q_OBJECT
public:
    explicit OverlayConfigButton(QWidget* parent = nullptr);
    void setHasActiveFields(bool active);
    bool hasActiveFields() const { return hasActiveFields_; } // for tests

private:
    void refresh();
    bool hasActiveFields_ = false;
};

// The overlay settings of the open playlist in a popover under its button. Every change is
// stored in the playlist through the manager; while it is open the window's screen keys wait.
class PlaybookOverlayPopover final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 300;
    static constexpr int kPadding = 12;

    PlaybookOverlayPopover(PlaybookManager& manager, QWidget* anchor);
    // Opens the popover under `anchor`, or closes the one `open` holds; returns the open one.
    static PlaybookOverlayPopover* toggle(QPointer<PlaybookOverlayPopover>& open, PlaybookManager& manager,
                                          QWidget* anchor);
    VideoOverlayConfigPanel* panel() const { return panel_; }
    const ModalGateTracker& gate() const { return gate_; } // for tests

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void place(QWidget* anchor);

    PlaybookManager& manager_;
    VideoOverlayConfigPanel* panel_;
    ModalGateTracker gate_;
};

} // namespace vantorel
