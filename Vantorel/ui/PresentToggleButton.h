#pragma once

#include <QToolButton>

namespace vantorel {

// "Present" / "Stop Presenting": starts and stops presenting to the audience display. The caller
// runs the toggle on `clicked` and passes the new state back; the button flips nothing itself.
// Accent-filled, amber while presenting; disabled, it draws faded and ignores presses.
class PresentToggleButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr const char* kPresentingColor = "#f5c14e";
    static constexpr double kDisabledOpacity = 0.4;

    explicit PresentToggleButton(QWidget* parent = nullptr);

    void setPresenting(bool presenting);
    bool isPresenting() const { return presenting_; }
    // Whether the text shows beside the symbol; the accessible name always carries it.
    void setShowsLabel(bool shows);
    bool showsLabel() const { return showsLabel_; } // for tests
    // "Stop Presenting" while presenting, else "Present", in the chosen language.
    QString labelText() const;
    QString symbolName() const { return presenting_ ? QStringLiteral("tv.slash") : QStringLiteral("tv"); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    bool presenting_ = false;
    bool showsLabel_ = true;
};

} // namespace vantorel
