#pragma once

#include <functional>

#include <QToolButton>

namespace vantorel {

// The stage header's "Export" menu: a video of the playbook, or the playbook as a bundle. Drawn
// as a toolbar label at its natural size, the text beside the symbol only with `showLabel`.
class PlaybookExportMenu final : public QToolButton {
    Q_OBJECT
public:
    PlaybookExportMenu(bool showLabel, std::function<void()> onExportVideo, std::function<void()> onExportBundle,
                       QWidget* parent = nullptr);
    void setShowLabel(bool showLabel);
    bool showsLabel() const { return showLabel_; } // for tests
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool showLabel_;
};

} // namespace vantorel
