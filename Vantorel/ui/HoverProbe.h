#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUuid>

class QWidget;

namespace vantorel {

class ThemeManager;

// Pointer entry and exit over a widget, strictly alternating, starting with an entry that
// carries the widget's rectangle in global coordinates. A hidden, empty or window-less widget
// reports no entry, and hiding or destroying it reports the outstanding exit.
class HoverProbe final : public QObject {
    Q_OBJECT
public:
    HoverProbe(QWidget* widget, std::function<void(std::optional<QRectF> anchor)> onPhase);
    ~HoverProbe() override;
    bool isInside() const { return isInside_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enter();
    void exit();

    QPointer<QWidget> widget_;
    std::function<void(std::optional<QRectF>)> onPhase_; // an anchor on entry, none on exit
    bool isInside_ = false;
};

// Gives `widget` a hover tooltip: a localisation key (or, with `isKey` false, a text shown
// unchanged) in the standard bubble through the shared presenter; the text is also its
// accessibility description.
void setHoverTip(QWidget* widget, const QString& text, bool isKey = true, ThemeManager* theme = nullptr);

} // namespace vantorel
