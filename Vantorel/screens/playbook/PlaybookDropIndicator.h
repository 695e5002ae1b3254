#pragma once

#include <optional>

#include <QObject>

#include "playbook/PlaybookItemOrder.h"
#include "screens/playbook/PlaybookDropInsertion.h"

namespace vantorel {

// How a change of the parted rows moves on screen.
enum class PlaybookDropMotion { none, easeInOut, spring };

// The hole a drag over the item list opens, shared by the rows (their offsets) and the hole view.
class PlaybookDropIndicator : public QObject {
    Q_OBJECT
public:
    using Parted = PlaybookDropInsertion::Parted<PlaybookItemID>;
    static constexpr int kEaseMs = 180;
    static constexpr int kSpringMs = 550;

    explicit PlaybookDropIndicator(QObject* parent = nullptr) : QObject(parent) {}
    const std::optional<Parted>& parted() const { return parted_; }
    // A row's shift now; 0 for rows the hole does not move.
    double offset(const PlaybookItemID& row) const {
        if (!parted_) return 0;
        const auto at = parted_->offsets.find(row);
        return at == parted_->offsets.end() ? 0 : at->second;
    }
    // True when it changed; an equal value is no change and no animation.
    bool set(std::optional<Parted> parted, PlaybookDropMotion motion) {
        if (parted == parted_) return false;
        parted_ = std::move(parted);
        emit changed(motion);
        return true;
    }

signals:
    void changed(PlaybookDropMotion motion);

private:
    std::optional<Parted> parted_;
};

} // namespace vantorel
