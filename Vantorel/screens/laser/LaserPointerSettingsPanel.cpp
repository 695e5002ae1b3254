/*
 * Builds the panel for choosing the laser's colours and trail duration. The controls write to the
 * settings and keep no values of their own: a change signal for a laser key runs sync, which
 * brings the swatches, label, slider and preview in line with what is stored. Changes made
 * elsewhere therefore reach the panel by the same path as its own.
 */
#include "screens/laser/LaserPointerSettingsPanel.h"

#include <cmath>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// Accepts the colour with or without '#'. The opacity is passed on as it is, so callers must keep
// it between 0 and 1.
QColor panelHexColor(const QString& hex, double opacity = 1) {
    QColor c(hex.startsWith('#') ? hex : QStringLiteral("#") + hex);
    c.setAlphaF(opacity);
    return c;
}

QFrame* panelDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColors::current().secondaryBorder.name()));
    return line;
}

} // namespace

// Rounds to one decimal, so 2.96 reads 3.0s, with a decimal point in every locale.
QString laserTrailLabel(double seconds) { return QString::asprintf("%.1fs", seconds); }

// One preset: its dot colour in a ringed circle over its name; a press applies it.
class LaserPointerSettingsPanel::Swatch : public QWidget {
public:
    // The preset is held by reference, so the list it comes from must outlive the swatch.
    Swatch(const LaserPreset& preset, LaserPointerSettingsPanel& panel) : QWidget(&panel), preset_(preset), panel_(panel) {
        setObjectName(QString::fromLatin1(preset.key));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(34, 44);
        setToolTip(QString::fromStdString(preset.lookUpName()));
    }
    bool selected = false;
    const LaserPreset& preset() const { return preset_; }

protected:
    void paintEvent(QPaintEvent*) override {
        // Read at each paint, so a changed theme shows with the next repaint, unlike the label
        // colours set once in the panel's constructor.
        const ThemeColors theme = ThemeColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // In the width of 34 the circle starts at x = 3. The 1 pixel above it holds the outer half
        // of the 2 pixel selection ring, and the circle ends at 29, clear of the name that begins
        // at 32.
        const QRectF circle((width() - 28) / 2.0, 1, 28, 28);
        p.setBrush(panelHexColor(QString::fromLatin1(preset_.dot)));
        p.setPen(QPen(selected ? theme.primaryText : theme.tertiaryText, selected ? 2 : 1));
        p.drawEllipse(circle);
        p.setFont(scaledSystemFont(9));
        p.setPen(theme.tertiaryText);
        p.drawText(QRectF(0, 32, width(), 12), Qt::AlignCenter, QString::fromStdString(preset_.lookUpName()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the swatch applies nothing, so a press can be called off by dragging
        // away.
        if (rect().contains(event->position().toPoint())) panel_.choose(QString::fromLatin1(preset_.key));
    }

private:
    const LaserPreset& preset_;
    LaserPointerSettingsPanel& panel_;
};

// The pointer dot as the overlay draws it, without its shadow.
class LaserPointerSettingsPanel::PreviewDot : public QWidget {
public:
    // The size equals the largest circle, so the outer halo just fits.
    PreviewDot(SettingsManager& settings, QWidget* parent) : QWidget(parent), settings_(settings) { setFixedSize(32, 32); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QPointF c(16, 16);
        const auto circle = [&](double d, QColor fill) {
            p.setBrush(fill);
            p.drawEllipse(c, d / 2, d / 2);
        };
        // The diameters and opacities repeat those of the overlay's dot and must be changed
        // together with them. The colours are read at each paint, so an update is enough to show
        // new ones.
        circle(32, panelHexColor(settings_.laserGlowColor(), 0.15));
        circle(20, panelHexColor(settings_.laserGlowColor(), 0.35));
        circle(10, panelHexColor(settings_.laserDotColor()));
        circle(4, QColor(255, 255, 255, int(255 * 0.9)));
    }

private:
    SettingsManager& settings_;
};

LaserPointerSettingsPanel::LaserPointerSettingsPanel(SettingsManager& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("laserPointerSettingsPanel"));
    const ThemeColors theme = ThemeColors::current();
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#laserPointerSettingsPanel { background: %1; }").arg(theme.secondaryBackground.name()));
    setFixedWidth(kPanelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    const auto text = [this](const QString& words, double size, QFont::Weight weight, const QColor& color,
                             FontDesign design = FontDesign::standard) {
        auto* label = new QLabel(words, this);
        label->setFont(scaledSystemFont(size, weight, design));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
        return label;
    };
    column->addWidget(text(localized("Laser Pointer"), 13, QFont::DemiBold, theme.primaryText));
    auto* presets = new QHBoxLayout;
    presets->setSpacing(8);
    for (const LaserPreset& preset : LaserPreset::all()) {
        auto* swatch = new Swatch(preset, *this);
        // The list only refers to the swatches; the panel owns them as their Qt parent.
        swatches_.push_back(swatch);
        presets->addWidget(swatch);
    }
    presets->addStretch();
    column->addLayout(presets);
    column->addWidget(panelDivider(this));
    auto* durationRow = new QHBoxLayout;
    durationRow->addWidget(text(localized("Trail Duration"), 11, QFont::Normal, theme.secondaryText));
    durationRow->addStretch();
    // Starts without text and is filled by sync. The monospaced digits keep its width steady while
    // the slider moves.
    duration_ = text(QString(), 11, QFont::Normal, theme.tertiaryText, FontDesign::monospaced);
    durationRow->addWidget(duration_);
    column->addLayout(durationRow);
    // The slider counts tenths of a second.
    slider_ = new QSlider(Qt::Horizontal, this);
    // Gives a range of 5 to 30. Rounding rather than truncating keeps a product that falls just
    // below a whole number from losing a step.
    slider_->setRange(int(std::lround(kShortestTrail * 10)), int(std::lround(kLongestTrail * 10)));
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    slider_->setStyleSheet(QStringLiteral("QSlider::sub-page:horizontal { background: %1; }").arg(theme.accent.name()));
    connect(slider_, &QSlider::valueChanged, this, [this](int tenths) {
        // Writes only when the tenth differs, so a stored 0.84, shown at position 8, is not
        // replaced by 0.8 when the slider reports 8.
        if (std::lround(settings_.laserTrailDuration() * 10) != tenths) settings_.setLaserTrailDuration(tenths / 10.0);
    });
    column->addWidget(slider_);
    column->addWidget(panelDivider(this));
    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(text(localized("Preview"), 11, QFont::Normal, theme.secondaryText));
    previewRow->addStretch();
    preview_ = new PreviewDot(settings, this);
    previewRow->addWidget(preview_);
    column->addLayout(previewRow);
    // Other settings share this signal, so the key's prefix keeps unrelated changes from
    // refreshing the panel.
    connect(&settings, &SettingsManager::changed, this, [this](const QString& key) {
        if (key.startsWith(QStringLiteral("laser"))) sync();
    });
    // Must come last, as sync uses the label, slider and preview created above.
    sync();
}

LaserPointerSettingsPanel::~LaserPointerSettingsPanel() = default;

QString LaserPointerSettingsPanel::selectedPreset() const {
    for (const Swatch* s : swatches_)
        if (s->selected) return QString::fromLatin1(s->preset().key);
    return {};
}

QString LaserPointerSettingsPanel::durationText() const { return duration_->text(); }

// Changes the settings only; the selection ring moves when their change signal leads to sync.
void LaserPointerSettingsPanel::choose(const QString& key) { settings_.applyLaserPreset(key); }

void LaserPointerSettingsPanel::sync() {
    for (Swatch* s : swatches_) {
        // Compared anew for each swatch, so when the stored preset matches none, no ring is left
        // standing.
        s->selected = settings_.laserPointerPreset() == QLatin1String(s->preset().key);
        s->update();
    }
    duration_->setText(laserTrailLabel(settings_.laserTrailDuration()));
    // Keeps showing a value from also storing one. A stored 5.0 would set the slider to 50, which
    // it limits to 30, and the resulting signal would overwrite the setting with 3.0.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(int(std::lround(settings_.laserTrailDuration() * 10)));
    preview_->update();
}

} // namespace vantorel
