#pragma once

#include <optional>
#include <string>

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace vantorel {

// The inside of a tag button: a type icon (diamond for a moment, circle for a layer), the name and
// a hotkey badge, in black or white against the button's colour. The host fills, clips, outlines
// and sizes it; the face draws no background of its own.
struct ButtonFace {
    static constexpr const char* kShowIconsKey = "blueprintShowIcons";

    std::string name;
    std::string colorHex;
    std::optional<std::string> hotkey;
    bool isMoment = true;
    bool fillWidth = false;

    // The face's own size when nothing else sizes the button.
    QSizeF idealSize(bool showIcons) const;
    // Draws the face centred in `frame`.
    void paint(QPainter& painter, const QRectF& frame, bool showIcons) const;

    // Black on light colours, white on dark ones and on anything that is not six hex digits.
    static QColor buttonTextColor(const std::string& hex);
    // The user's "Show type icons" choice; on while never set.
    static bool showButtonIcons();
    // Stores the choice and tells every face's host (showIconsChanged), so that faces on screen in
    // every window follow at once.
    static void setShowButtonIcons(bool on);
    // Tells the blueprint layout how wide the canvases draw a button without a width of its own,
    // so that laid-out and newly placed buttons stand apart.
    static void measureLayoutWidths();
};

// Announces a change of the "Show type icons" choice to the views that draw faces.
class ButtonFaceSetting : public QObject {
    Q_OBJECT
public:
    static ButtonFaceSetting& shared();

signals:
    void showIconsChanged();
};

} // namespace vantorel
