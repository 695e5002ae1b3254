#include "screens/annotation/KeyframeInspector.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationManager.h"
#include "screens/annotation/toolbars/AnnotationToolbarRules.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

KeyframeInspector::KeyframeInspector(AnnotationManager& manager, QWidget* parent) : QWidget(parent), manager_(manager) {
    setObjectName(QStringLiteral("keyframeInspector"));
    setAttribute(Qt::WA_StyledBackground);
    const ThemeColors theme = ThemeColors::current();
    setStyleSheet(QStringLiteral("#keyframeInspector { background: %1; border-radius: 10px; }").arg(theme.surfaceBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* title = new QLabel(AppLanguage::string("KEYFRAMES"), this);
    title->setFont(scaledSystemFont(10, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.quaternaryText.name()));
    column->addWidget(title);
    auto* holder = new QWidget(this);
    list_ = new QVBoxLayout(holder);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(4);
    column->addWidget(holder);
    for (auto signal : {&AnnotationManager::selectionChanged, &AnnotationManager::keyframeSelectionChanged,
                        &AnnotationManager::annotationsChanged})
        connect(&manager_, signal, this, &KeyframeInspector::scheduleRebuild);
    rebuild();
}

void KeyframeInspector::scheduleRebuild() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, &KeyframeInspector::rebuild);
}

void KeyframeInspector::rebuild() {
    pending_ = false;
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const ThemeColors theme = ThemeColors::current();
    const auto a = manager_.selectedAnnotation();
    rows_ = 0;
    if (!a || a->keyframes.empty()) {
        auto* none = new QLabel(AppLanguage::string(a ? "No keyframes yet" : "Select a shape to see its keyframes"));
        none->setWordWrap(true);
        none->setFont(scaledSystemFont(11));
        none->setStyleSheet(QStringLiteral("color: %1;").arg(theme.quaternaryText.name()));
        list_->addWidget(none);
        return;
    }
    const auto& chosen = manager_.selectedKeyframeId();
    for (size_t i = 0; i < a->keyframes.size(); ++i) {
        const Keyframe& k = a->keyframes[i];
        auto* row = new QPushButton(QStringLiteral("◆  %1   %2")
                                        .arg(AppLanguage::string("Keyframe %lld", std::nullopt, {static_cast<long long>(i + 1)}),
                                             QString::fromStdString(AnnotationToolbarRules::keyframeTimeText(k.timestamp))));
        row->setFlat(true);
        const bool isChosen = chosen && *chosen == k.id;
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 4px; color: %1; background: %2; border-radius: 4px; }")
                               .arg(theme.primaryText.name(), isChosen ? theme.accent.name() : QStringLiteral("transparent")));
        const std::string id = k.id;
        const double at = k.timestamp;
        connect(row, &QPushButton::clicked, this, [this, id, at] {
            manager_.setSelectedKeyframeId(id);
            if (onSeek) onSeek(at);
        });
        list_->addWidget(row);
        ++rows_;
    }
    if (manager_.selectedKeyframe()) {
        const auto slider = [&](const char* label, int from, int to, int value, std::function<void(int)> apply) {
            auto* line = new QWidget;
            auto* h = new QHBoxLayout(line);
            h->setContentsMargins(0, 0, 0, 0);
            auto* caption = new QLabel(AppLanguage::string(label));
            caption->setFixedWidth(60);
            auto* s = new QSlider(Qt::Horizontal);
            s->setRange(from, to);
            s->setValue(value);
            connect(s, &QSlider::valueChanged, this, std::move(apply));
            h->addWidget(caption);
            h->addWidget(s, 1);
            list_->addWidget(line);
        };
        slider("Scale", 10, 400, static_cast<int>(std::lround(manager_.selectedKeyframeScale() * 100)),
               [this](int v) { manager_.setSelectedKeyframeScale(v / 100.0); });
        slider("Rotation", -180, 180, static_cast<int>(std::lround(manager_.selectedKeyframeRotation())),
               [this](int v) { manager_.setSelectedKeyframeRotation(v); });
        slider("Opacity", 0, 100, static_cast<int>(std::lround(manager_.selectedKeyframeOpacity() * 100)),
               [this](int v) { manager_.setSelectedKeyframeOpacity(v / 100.0); });
        auto* reset = new QPushButton(AppLanguage::string("Reset"));
        connect(reset, &QPushButton::clicked, this, [this] { manager_.resetSelectedKeyframe(); });
        list_->addWidget(reset);
    }
}

} // namespace vantorel
