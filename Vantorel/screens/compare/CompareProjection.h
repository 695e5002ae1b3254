#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace vantorel {

class CompareSession;
class CompareTransportButtons;
class ComparePicture;
class SegmentedChoice;

// Both sides full size for the room: pictures only, each with its letter and title.
class CompareProjectionView final : public QWidget {
    Q_OBJECT
public:
    explicit CompareProjectionView(CompareSession& session, QWidget* parent = nullptr);
    ComparePicture* picture(int side) const { return pictures_[side]; }
    QWidget* caption(int side) const;
    bool isStacked() const { return stacked_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();
    void arrange();

    QPointer<CompareSession> session_;
    QWidget* sides_[2];
    ComparePicture* pictures_[2];
    bool stacked_ = false;
};

// The bar the audience display shows with a projected compare: end, side, transport, link, speed.
class CompareProjectorBar final : public QWidget {
    Q_OBJECT
public:
    explicit CompareProjectorBar(CompareSession& session, QWidget* parent = nullptr);
    QPushButton* linkButton() const { return link_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    QPointer<CompareSession> session_;
    QPushButton* end_;
    SegmentedChoice* side_;
    CompareTransportButtons* transport_;
    QPushButton* link_;
    SegmentedChoice* speed_;
};

} // namespace vantorel
