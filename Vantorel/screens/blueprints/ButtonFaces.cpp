#include "screens/blueprints/ButtonFaces.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>

#include "ui/ScaledFont.h"

namespace vantorel {

namespace {

constexpr double kPadX = 16;
constexpr double kPadY = 10;
constexpr double kGap = 8;
constexpr double kIconSize = 11;
constexpr double kBadgePadX = 4;
constexpr double kBadgePadY = 1;

// A pair of hex digits, also "+f" or "-3" (a sign and one digit), as the colour parser reads them.
std::optional<int> hexPair(std::string_view pair) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (pair[0] == '+' || pair[0] == '-') {
        const int d = digit(pair[1]);
        if (d < 0) return std::nullopt;
        return pair[0] == '-' ? -d : d;
    }
    const int hi = digit(pair[0]), lo = digit(pair[1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    return hi * 16 + lo;
}

QString hotkeyText(const std::optional<std::string>& hotkey) {
    return hotkey ? QString::fromStdString(*hotkey) : QString();
}

} // namespace

QColor ButtonFace::buttonTextColor(const std::string& hex) {
    std::string digits;
    for (char c : hex)
        if (c != '#') digits.push_back(c);
    if (digits.size() != 6) return Qt::white;
    const auto r = hexPair(std::string_view(digits).substr(0, 2));
    const auto g = hexPair(std::string_view(digits).substr(2, 2));
    const auto b = hexPair(std::string_view(digits).substr(4, 2));
    if (!r || !g || !b) return Qt::white;
    const double luminance = (0.299 * *r + 0.587 * *g + 0.114 * *b) / 255.0;
    return luminance > 0.5 ? Qt::black : Qt::white;
}

bool ButtonFace::showButtonIcons() { return QSettings().value(kShowIconsKey, true).toBool(); }

QSizeF ButtonFace::idealSize(bool showIcons) const {
    const QFontMetricsF nameMetrics(scaledSystemFont(13, QFont::Medium));
    double width = kPadX * 2 + nameMetrics.horizontalAdvance(QString::fromStdString(name));
    double height = nameMetrics.height();
    if (showIcons) width += kIconSize + kGap;
    if (const QString key = hotkeyText(hotkey); !key.isEmpty()) {
        const QFontMetricsF badge(scaledSystemFont(10, QFont::DemiBold));
        width += kGap + badge.horizontalAdvance(key) + kBadgePadX * 2;
        height = std::max(height, badge.height() + kBadgePadY * 2);
    }
    return {width, height + kPadY * 2};
}

void ButtonFace::paint(QPainter& painter, const QRectF& frame, bool showIcons) const {
    painter.save();
    const QColor text = buttonTextColor(colorHex);
    const QFont nameFont = scaledSystemFont(13, QFont::Medium);
    const QFont badgeFont = scaledSystemFont(10, QFont::DemiBold);
    const QString key = hotkeyText(hotkey);
    const QFontMetricsF badgeMetrics(badgeFont);
    const double badgeWidth = key.isEmpty() ? 0 : badgeMetrics.horizontalAdvance(key) + kBadgePadX * 2;

    const QSizeF ideal = idealSize(showIcons);
    const double contentWidth = std::min(ideal.width(), frame.width()) - kPadX * 2;
    double x = frame.center().x() - contentWidth / 2;
    if (fillWidth) x = frame.left() + kPadX;
    const double right = fillWidth ? frame.right() - kPadX : x + contentWidth;
    const double midY = frame.center().y();

    if (showIcons) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(text);
        const QRectF icon(x, midY - kIconSize / 2, kIconSize, kIconSize);
        if (isMoment) {
            QPainterPath diamond;
            diamond.moveTo(icon.center().x(), icon.top());
            diamond.lineTo(icon.right(), icon.center().y());
            diamond.lineTo(icon.center().x(), icon.bottom());
            diamond.lineTo(icon.left(), icon.center().y());
            diamond.closeSubpath();
            painter.drawPath(diamond);
        } else {
            painter.drawEllipse(icon.adjusted(1, 1, -1, -1));
        }
        x += kIconSize + kGap;
    }
    const double nameRight = key.isEmpty() ? right : right - badgeWidth - kGap;
    QRectF nameRect(x, frame.top(), std::max(0.0, nameRight - x), frame.height());
    painter.setFont(nameFont);
    painter.setPen(text);
    const QString label = QString::fromStdString(name);
    if (isMoment) {
        const QFontMetricsF metrics(nameFont);
        painter.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(label, Qt::ElideRight, nameRect.width()));
    } else {
        painter.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, label);
    }
    if (!key.isEmpty()) {
        const QRectF badge(right - badgeWidth, midY - (badgeMetrics.height() + kBadgePadY * 2) / 2, badgeWidth,
                           badgeMetrics.height() + kBadgePadY * 2);
        QColor fill = text;
        fill.setAlphaF(0.15);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(badge, 3, 3);
        QColor keyColor = text;
        keyColor.setAlphaF(0.6);
        painter.setPen(keyColor);
        painter.setFont(badgeFont);
        painter.drawText(badge, Qt::AlignCenter, key);
    }
    painter.restore();
}

} // namespace vantorel
