#include "screens/video/StageReader.h"

#include <QVBoxLayout>

namespace vantorel::video {

StageReaderView::StageReaderView(FootageStageBase& stage, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("stageReader"));
    (new QVBoxLayout(this))->setContentsMargins(0, 0, 0, 0);
    // The connection goes with either side, so a stage that goes first leaves nothing to call.
    connect(&stage, &FootageStageBase::changed, this, &StageReaderView::rebuild);
}

void StageReaderView::rebuild() {
    ++builds_;
    QWidget* made = make();
    if (made == content_) return;
    if (QWidget* old = content_) {
        layout()->removeWidget(old);
        // A view the reader made is its own; one that its maker took elsewhere is not.
        if (old->parent() == this) {
            old->hide();
            old->deleteLater();
        }
    }
    content_ = made;
    if (!made) return;
    if (made->parentWidget() != this) made->setParent(this);
    layout()->addWidget(made);
    made->show();
}

} // namespace vantorel::video
