#include "screens/court/CourtHeatmapView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/court/CourtHeatmapModel.h"
#include "ui/InsightsParts.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

CourtHeatmapView::CourtHeatmapView(CourtHeatmapModel& model, std::string gameId,
                                   std::optional<std::filesystem::path> videoFile, ProjectBundle bundle,
                                   std::function<void()> onClose, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), model_(model), gameId_(std::move(gameId)), videoFile_(std::move(videoFile)),
      bundle_(std::move(bundle)) {
    setObjectName(QStringLiteral("courtHeatmapView"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    auto* header = new QWidget(this);
    auto* row = InsightsParts::headerRow(header);
    row->addWidget(InsightsParts::backButton(std::move(onBack), header));
    row->addWidget(InsightsParts::title(QStringLiteral("sportscourt"), AppLanguage::string("Court Heatmaps"), header));
    row->addStretch(1);
    row->addWidget(InsightsParts::closeButton(std::move(onClose), header));
    column_->addWidget(header);
    column_->addWidget(InsightsParts::divider(this));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("heatmapStatus"));
    status_->setWordWrap(true);
    status_->setContentsMargins(16, 16, 16, 16);
    status_->setFont(scaledSystemFont(12));
    status_->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColors::current().secondaryText.name()));
    column_->addWidget(status_);
    images_ = new QWidget(this);
    new QHBoxLayout(images_);
    column_->addWidget(images_, 1);
    connect(&model_, &CourtHeatmapModel::changed, this, &CourtHeatmapView::refresh);
    model_.refresh(gameId_, videoFile_, bundle_);
}

QString CourtHeatmapView::statusText() const {
    using Kind = CourtHeatmapModel::Phase::Kind;
    const auto& phase = model_.phase();
    switch (phase.kind) {
    case Kind::unavailable: return AppLanguage::string("Add a game video first");
    case Kind::needsCalibration:
        return AppLanguage::string("Calibrate the court on this game's video before making heatmaps");
    case Kind::readyToGenerate:
        return AppLanguage::string("Court calibrated \u2014 %lld reference frames, ready to generate", std::nullopt,
                                   {static_cast<long long>(phase.anchorCount)});
    case Kind::generating: return model_.progress();
    case Kind::ready:
        return AppLanguage::string("Ready \u2014 court tracked for %lld%% of the game", std::nullopt,
                                   {static_cast<long long>(phase.result ? phase.result->coveragePct : 0)});
    }
    return {};
}

void CourtHeatmapView::refresh() {
    status_->setText(statusText());
    auto* row = static_cast<QHBoxLayout*>(images_->layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& phase = model_.phase();
    if (phase.kind != CourtHeatmapModel::Phase::Kind::ready || !phase.result) return;
    for (const auto& file : phase.result->imageURLs) {
        auto* image = new QLabel(images_);
        QPixmap picture(QString::fromStdString(file.string()));
        if (!picture.isNull()) image->setPixmap(picture.scaled(480, 320, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        row->addWidget(image);
    }
}

} // namespace vantorel
