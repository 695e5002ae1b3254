#pragma once

#include <QPointer>
#include <QWidget>

namespace vantorel {

class ThemeManager;
class ToastManager;

// The toast capsule: an icon in a faint white circle and one line of white text on the tint.
class ToastNotification final : public QWidget {
    Q_OBJECT
public:
    explicit ToastNotification(QWidget* parent = nullptr);
    void setContent(const QString& message, const QString& icon, const QColor& tint);
    QSize sizeHint() const override;
    // The size within `maxWidth`: one line when it fits, else the message wrapped over as many
    // lines as it needs, so that no word of it is cut.
    QSize sizeFor(int maxWidth) const;
    // The message's area inside a toast of `size`.
    static QRectF textArea(const QSize& size);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString message_;
    QString icon_;
    QColor tint_;
};

enum class ToastEdge { top, bottom };

// Lays a manager's toast over `host`, `inset` points from the chosen edge, centred; clicks pass
// through to the host. The toast slides in from its edge while fading in, and out again.
class ToastContainer final : public QObject {
    Q_OBJECT
public:
    ToastContainer(QWidget* host, ToastManager& manager, ToastEdge edge = ToastEdge::top, int inset = 12);
    ToastNotification* capsule() const { return capsule_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    QRect placed() const;
    void applyProgress();

    QPointer<QWidget> host_;
    ToastManager& manager_;
    ToastEdge edge_;
    int inset_;
    ToastNotification* capsule_;
    bool shown_ = false;
    qreal progress_ = 0; // 0 away beyond the edge and transparent, 1 in place
};

} // namespace vantorel
