#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QFrame>

#include "records/Moment.h"

namespace vantorel {

// A moment's summary over its bar: a header in the moment's colour with category, star and start
// time, then the player tagged on it, its other layers as chips and its note; 240 pt wide.
class MomentHoverCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    explicit MomentHoverCard(const Moment& moment, QWidget* parent = nullptr);

    // The first layer whose type contains "player" (any case), when its value is not blank;
    // later player layers are not looked at.
    static std::optional<std::string> playerText(const Moment& moment);
    // Every layer but that first player layer, in order.
    static std::vector<Layer> otherLayers(const Moment& moment);
    // The moment's colour, "2979ff" without one; text on it is black above luminance 0.5.
    static QColor cardColor(const Moment& moment);
    static QColor readableColor(const QColor& background);
};

} // namespace vantorel
