#pragma once

#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "screens/playlists/PlaylistRowRules.h"
#include "ui/ModalGate.h"

class QHBoxLayout;
class QVBoxLayout;

namespace vantorel {

class ElidedLabel;

// The card under the video of the clip being watched: the title with its badges, a line of
// labelled details that a click hands to `onDetailsTap`, buttons at the right and a slot below.
// It keeps no data and calls no manager.
class ClipDetailsCard final : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        std::string title;
        std::vector<PlaylistRowRules::ClipDetailBadge> badges;
        std::vector<PlaylistRowRules::ClipDetailLine> details;
        std::function<void()> onDetailsTap;
    };
    explicit ClipDetailsCard(Fields fields, QWidget* parent = nullptr);
    void setFields(Fields fields);
    // Content at the right of the title block, in order (the card takes ownership).
    void addTrailing(QWidget* widget);
    // Puts a control before the trailing ones already there.
    void insertTrailing(QWidget* widget);

    // For tests: the title and the badges the card shows.
    ElidedLabel* titleLabel() const { return title_; }
    int badgeCount() const;
    QWidget* detailsLine() const { return details_; }
    // The shown detail labels ("LAYERS") and values, in order.
    std::vector<std::pair<QString, QString>> shownDetails() const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the fields; the badges and details are built again only when they changed, or with
    // `rebuild` (a new theme).
    void refresh(bool rebuild = false);

    Fields fields_;
    std::optional<std::vector<PlaylistRowRules::ClipDetailBadge>> shownBadges_;
    std::optional<std::vector<PlaylistRowRules::ClipDetailLine>> shownDetails_;
    ElidedLabel* title_ = nullptr;
    QWidget* badges_ = nullptr;
    QWidget* details_ = nullptr;
    QHBoxLayout* trailing_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

// "Laser": opens the laser pointer settings in a popover and closes it again; the panel writes
// the settings itself. While it is open the window's screen keys are held back.
class LaserSettingsButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit LaserSettingsButton(QWidget* parent = nullptr);
    ~LaserSettingsButton() override;
    bool isShowing() const { return showing_; }
    QWidget* popover() const { return popover_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void toggle();
    void setShowing(bool showing);

    bool showing_ = false;
    QPointer<QWidget> popover_;
    ModalGateTracker gate_{nullptr};
};

// An outlined button of a symbol and a text for the card's slots.
class CardOutlineButton final : public QAbstractButton {
    Q_OBJECT
public:
    CardOutlineButton(const QString& icon, const QString& text, std::function<void()> action,
                      QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
};

} // namespace vantorel
