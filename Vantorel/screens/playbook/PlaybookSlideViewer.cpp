/*
 * Shows one slide or video item of the playbook on its stage. modelFor and actionsFor turn the
 * content's current selection into a plain model and a set of callbacks, and show takes both. When
 * the model, the player or the presence of an edit action differs, rebuild throws away the whole
 * body and builds one of two layouts, for presenting or for browsing. The buttons look their
 * action up in actions_ when clicked instead of holding it, so fresh callbacks work without a
 * rebuild. The part pointers belong to the current body and are reset before each build.
 */
#include "screens/playbook/PlaybookSlideViewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "records/TimeFormat.h"
#include "screens/playback/table/TableRules.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookProjectedOverlay.h"
#include "screens/playbook/PlaybookVideoPlayerView.h"
#include "screens/playlists/CustomItemStage.h"
#include "screens/presentation/SlideStageView.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

// Keeps the alpha, as #AARRGGBB; the default name() would drop it and make translucent colours
// opaque.
QString css(const QColor& color) { return color.name(QColor::HexArgb); }

QColor hexColor(const char* hex) { return QColor(QStringLiteral("#") + QLatin1String(hex)); }

QLabel* text(const QString& value, double size, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // titles and notes as typed, never read as markup
    label->setText(value);
    label->setFont(scaledSystemFont(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(color)));
    return label;
}

// One line, cut at the end when the row is too narrow.
class OneLineLabel final : public QLabel {
public:
    // The Ignored width policy lets the row alone decide the width: the text shown is the cut
    // version, so its size hint must not take part. The label stays empty until its first resize
    // event.
    OneLineLabel(QString full, QWidget* parent) : QLabel(parent), full_(std::move(full)) {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(full_);
    }

protected:
    // Cuts from full_, not from the text shown, so a label made wider again gets its lost letters
    // back.
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

QToolButton* stepButton(const char* symbol, bool enabled, std::function<void()> action, QWidget* parent) {
    const ThemeColors& colors = ThemeManager::shared().colors();
    auto* button = new QToolButton(parent);
    button->setIcon(Symbols::tintedIcon(QString::fromLatin1(symbol), enabled ? colors.primaryText : colors.disabled));
    button->setIconSize(QSize(14, 14));
    button->setFixedSize(28, 26);
    button->setEnabled(enabled);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 13px; }")
                              .arg(css(colors.secondaryBackground)));
    QObject::connect(button, &QToolButton::clicked, button, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}

} // namespace

PlaybookSlideViewer::PlaybookSlideViewer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("playbookSlideViewer"));
    auto* layer = new QVBoxLayout(this);
    layer->setContentsMargins(0, 0, 0, 0);
}

// The label is a text key for AppLanguage, and the hex has no leading #, which hexColor adds.
// Kinds other than video get the slide badge.
PlaybookSlideViewer::Badge PlaybookSlideViewer::badge(SlideRenderPlan::Kind kind) {
    if (kind == SlideRenderPlan::Kind::video) return {"video.fill", "VIDEO", "ff5722"};
    return {"photo.fill", "SLIDE", "9c27b0"};
}

const char* PlaybookSlideViewer::editLabel(SlideRenderPlan::Kind kind) {
    return kind == SlideRenderPlan::Kind::video ? "Edit Video" : "Edit Slide";
}

// The index is zero-based, so index 0 with a total of 5 reads "Item 1 of 5" in English. The casts
// give the long long that %lld expects.
QString PlaybookSlideViewer::positionText(const Position& position) {
    return AppLanguage::string("Item %lld of %lld", std::nullopt,
                               {static_cast<long long>(position.index + 1), static_cast<long long>(position.total)});
}

// isPresenting and showsNotesOverlay keep their false defaults here; they are left for the caller
// to set before show.
std::optional<PlaybookSlideViewer::Model> PlaybookSlideViewer::modelFor(const PlaybookContent& content) {
    const auto item = content.selectedCustomItem();
    const auto row = content.selectedCustomRow();
    if (!item || !row) return std::nullopt;
    Model model;
    model.plan = playbookSlidePlan(*item, content.manager());
    // The range is in milliseconds: 2000 to 7500 gives clockText 5.5 seconds.
    const auto [from, to] = MediaPlaybackWindow::clampedRange(item->trimStartMs, item->trimEndMs, item->durationSeconds);
    model.durationText = QString::fromStdString(clockText(static_cast<double>(to - from) / 1000.0));
    // Index and total both count the merged order of the playlist, not only its slides and videos.
    // An item with no place in it leaves position empty, and the viewer then has no step bar.
    if (const auto at = content.mergedPosition(PlaybookItemID::Kind::custom, *row))
        model.position = Position{*at, static_cast<int64_t>(content.manager().mergedItems().size())};
    return model;
}

// The callbacks hold the content through a QPointer, so once it is destroyed they do nothing.
PlaybookSlideViewer::Actions PlaybookSlideViewer::actionsFor(PlaybookContent& content) {
    QPointer<PlaybookContent> self(&content);
    // Each action finds the item again when it runs: the rows may have moved since the viewer was built.
    const auto step = [self](int by) {
        if (!self) return;
        const auto row = self->selectedCustomRow();
        // The row counts within the custom items, so it is turned into a merged position before
        // stepping: from merged position 4, next selects 5. The ends aren't checked here; the
        // viewer disables its step buttons there.
        const auto at = row ? self->mergedPosition(PlaybookItemID::Kind::custom, *row) : std::nullopt;
        if (at) self->selectItem(*at + by, true);
    };
    Actions actions;
    actions.onPrevious = [step] { step(-1); };
    actions.onNext = [step] { step(1); };
    actions.onEdit = [self] {
        if (!self) return;
        if (const auto row = self->selectedCustomRow()) self->editSlide(*row);
    };
    return actions;
}

// Functions can't be compared, so only the presence of an edit action counts, as it decides
// whether the edit button exists. The comparison has to come before actions_ is replaced, because
// it needs the old onEdit. On the first call model_ is empty, which equals no model, so the viewer
// is built.
void PlaybookSlideViewer::show(Model model, MediaPlayer* player, Actions actions) {
    const bool same = model_ == model && player_ == player && bool(actions_.onEdit) == bool(actions.onEdit);
    // Stored even when nothing is rebuilt, so buttons already on screen call the newest callbacks.
    actions_ = std::move(actions);
    if (same) return;
    model_ = std::move(model);
    player_ = player;
    rebuild();
}

QWidget* PlaybookSlideViewer::makeBadge(QWidget* parent) {
    const Badge kind = badge(model_->plan.kind);
    const QColor tint = hexColor(kind.hex);
    QColor wash = tint;
    // The wash is the tint at 15 percent: ff5722 becomes #26ff5722 in the style sheet, since 0.15
    // of 255 is about 38, hex 26.
    wash.setAlphaF(0.15f);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("kindBadge"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#kindBadge { background: %1; border-radius: 4px; }").arg(css(wash)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(3);
    auto* icon = new QLabel(box);
    icon->setPixmap(Symbols::tinted(QString::fromLatin1(kind.symbol), scaledSystemFont(9).pointSize(), tint,
                                    devicePixelRatioF()));
    row->addWidget(icon);
    badge_ = text(AppLanguage::string(kind.label), 9, QFont::Bold, tint, box);
    row->addWidget(badge_);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

// Fills previous_, next_ and positionLabel_. With 3 items, index 0 disables only the back button
// and index 2 only the forward one, as 2 < 2 fails; a single item disables both.
QWidget* PlaybookSlideViewer::makePositionBar(const Position& position, QWidget* parent) {
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    previous_ = stepButton("backward.end.fill", canStepBack(position), [this] {
        if (actions_.onPrevious) actions_.onPrevious();
    }, bar);
    previous_->setToolTip(AppLanguage::string("Previous item"));
    row->addWidget(previous_);
    positionLabel_ = text(positionText(position), 11, QFont::Medium, ThemeManager::shared().colors().tertiaryText, bar);
    positionLabel_->setContentsMargins(8, 0, 8, 0);
    row->addWidget(positionLabel_);
    next_ = stepButton("forward.end.fill", canStepOn(position), [this] {
        if (actions_.onNext) actions_.onNext();
    }, bar);
    next_->setToolTip(AppLanguage::string("Next item"));
    row->addWidget(next_);
    row->addStretch(1);
    return bar;
}

void PlaybookSlideViewer::rebuild() {
    // A step button's click may be what rebuilds the viewer: the old parts go once it returns.
    if (body_) {
        // deleteLater acts only once control returns to the event loop, so the old body is taken
        // out of the layout and hidden now; otherwise both bodies could show until then.
        layout()->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
        body_ = nullptr;
    }
    // These point into the old body, which is about to go. Clearing them also makes the getters
    // return null for parts the new layout lacks.
    previous_ = next_ = edit_ = nullptr;
    positionLabel_ = badge_ = notes_ = nullptr;
    stage_ = nullptr;
    if (!model_) return;
    const ThemeColors& colors = ThemeManager::shared().colors();
    const Model& model = *model_;
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("slideViewerBody"));
    layout()->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    // The window has loaded a video item into its player already; the plan's file is not opened again.
    QPointer<MediaPlayer> player = player_;
    // The callback ignores the path it is given and holds the player weakly, so the view gets null
    // if the player is gone by the time the stage asks for it.
    const SlideStageView::VideoContent video = [player](const std::filesystem::path&, QWidget* parent) -> QWidget* {
        return new PlaybookVideoPlayerView(player, parent);
    };
    // The presenting layout has no step bar and no edit button, so their pointers stay null; it
    // returns before the browsing layout below.
    if (model.isPresenting) {
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        stage_ = new SlideStageView(model.plan, 0, 6, true, video, body_);
        column->addWidget(stage_, 1);
        if (model.showsNotesOverlay && model.plan.notes && !model.plan.notes->empty()) {
            // The playlist screen's notes bubble: the notes as typed, never read as markup.
            auto* overlay = new CustomItemNotesOverlay(QString::fromStdString(*model.plan.notes), body_);
            notes_ = overlay->bubble();
            column->addWidget(overlay);
        }
        auto* info = new QHBoxLayout;
        info->setSpacing(6);
        info->addWidget(makeBadge(body_));
        info->addWidget(new OneLineLabel(QString::fromStdString(model.plan.displayTitle()), body_), 1);
        // Item 1 is the title label, added just after the badge; putting anything before it in the
        // row would make this cast hit the wrong widget.
        static_cast<QLabel*>(info->itemAt(1)->widget())->setFont(scaledSystemFont(13, QFont::DemiBold));
        auto* pill = new QWidget(body_);
        pill->setObjectName(QStringLiteral("durationPill"));
        pill->setAttribute(Qt::WA_StyledBackground);
        pill->setStyleSheet(QStringLiteral("#durationPill { background: %1; border-radius: 4px; }").arg(css(colors.secondaryBorder)));
        auto* pillRow = new QHBoxLayout(pill);
        pillRow->setContentsMargins(6, 4, 6, 4);
        pillRow->setSpacing(2);
        auto* timer = new QLabel(pill);
        timer->setPixmap(Symbols::tinted(QStringLiteral("timer"), scaledSystemFont(8).pointSize(), colors.secondaryText,
                                         devicePixelRatioF()));
        pillRow->addWidget(timer);
        pillRow->addWidget(text(model.durationText, 9, QFont::Medium, colors.secondaryText, pill));
        info->addWidget(pill);
        column->addLayout(info);
        return;
    }
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    body_->setAttribute(Qt::WA_StyledBackground);
    body_->setStyleSheet(QStringLiteral("#slideViewerBody { background: %1; }").arg(css(colors.secondaryBackground)));
    auto* header = new QWidget(body_);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 16, 12);
    headerRow->setSpacing(8);
    headerRow->addWidget(makeBadge(header));
    auto* title = new OneLineLabel(QString::fromStdString(model.plan.displayTitle()), header);
    title->setObjectName(QStringLiteral("slideViewerTitle"));
    title->setFont(scaledSystemFont(14, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(css(colors.primaryText)));
    // The title takes the row's spare width, so a long one is cut while the badge and edit button
    // keep their size.
    headerRow->addWidget(title, 1);
    if (actions_.onEdit) {
        edit_ = new QToolButton(header);
        edit_->setObjectName(QStringLiteral("slideViewerEdit"));
        edit_->setText(AppLanguage::string(editLabel(model.plan.kind)));
        edit_->setIcon(Symbols::tintedIcon(QStringLiteral("pencil"), colors.secondaryText));
        edit_->setIconSize(QSize(10, 10));
        edit_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        edit_->setFont(scaledSystemFont(11, QFont::Medium));
        edit_->setCursor(Qt::PointingHandCursor);
        edit_->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3; "
                                            "border-radius: 6px; padding: 5px 10px; }")
                                 .arg(css(colors.secondaryText), css(colors.surfaceBackground), css(colors.primaryBorder)));
        connect(edit_, &QToolButton::clicked, this, [this] {
            if (actions_.onEdit) actions_.onEdit();
        });
        headerRow->addWidget(edit_);
    }
    column->addWidget(header);
    auto* divider = new QWidget(body_);
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(css(colors.secondaryBorder)));
    column->addWidget(divider);
    stage_ = new SlideStageView(model.plan, 12, 6, true, video, body_);
    auto* stageBox = new QVBoxLayout;
    stageBox->setContentsMargins(12, 12, 12, 12);
    stageBox->addWidget(stage_);
    column->addLayout(stageBox, 1);
    // Without a position, previous_, next_ and positionLabel_ stay null and the stage reaches down
    // to its own margin.
    if (model.position) {
        column->addWidget(makePositionBar(*model.position, body_));
        column->addSpacing(12);
    }
}

} // namespace vantorel
