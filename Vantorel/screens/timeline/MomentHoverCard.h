#pragma once

#include <QFrame>

#include "records/Moment.h"

namespace vantorel {

// A moment's details over its bar: category, times, star, notes and layers; 240 pt wide.
class MomentHoverCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    explicit MomentHoverCard(const Moment& moment, QWidget* parent = nullptr);
};

} // namespace vantorel
