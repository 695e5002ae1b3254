#pragma once

#include <vector>

#include <QLayout>
#include <QSizeF>

namespace vantorel {

// Lays its items out in rows from the leading edge, `spacing` between neighbours and between
// rows; an item wider than the row sits alone on it. Keeps no cache: each pass measures again.
class ChipFlowLayout : public QLayout {
public:
    explicit ChipFlowLayout(QWidget* parent = nullptr, double spacing = 5);
    ~ChipFlowLayout() override;

    // The size the flow needs for items of these sizes within `width` (none: unbounded).
    static QSizeF sizeThatFits(const std::vector<QSizeF>& items, std::optional<double> width, double spacing);
    // Top-left corners of the items in `bounds`, each centred vertically in its row.
    static std::vector<QPointF> placements(const std::vector<QSizeF>& items, const QRectF& bounds, double spacing);

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    std::vector<QSizeF> itemSizes() const;

    std::vector<QLayoutItem*> items_;
    double gap_;
};

} // namespace vantorel
