/*
 * Builds the parts of the playlist sidebar: its head, the note for an empty library, and the
 * frame, title and subtitle of a row. The head refits its inset and its "New" button on every
 * resize. A row frame takes its state and callbacks as one Fields value and repaints when that or
 * the hover changes; the title and subtitle put into it let the mouse through, so the frame
 * handles taps. The subtitle measures its parts on each resize and hides those that do not fit,
 * the badge first and then the clip count.
 */
#include "screens/playlists/PlaylistLibrarySidebar.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "screens/playlists/ClipSheetStyle.h"
#include "screens/playlists/RowFrameParts.h"
#include "screens/playlists/RowMenus.h"
#include "services/AppLanguage.h"
#include "ui/ElidedLabel.h"
#include "ui/HexColor.h"
#include "ui/HoverProbe.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
constexpr const char* kHighlightHex = "5adc8c";
constexpr const char* kDeleteHex = "ff5252";
constexpr double kRowShellRadius = 6;
// Rows of a drop-targeted row drawn at a time: its outline gives each row several spans.
constexpr int kRowShellBandRows = 12;

// The accent "New" button: the plus and the word, or the plus alone when the word does not fit.
class NewPlaylistButton final : public QToolButton {
public:
    // The style sheet fixes the text as white, so the icon is tinted white to match on the accent
    // ground.
    explicit NewPlaylistButton(QWidget* parent) : QToolButton(parent) {
        setIcon(Symbols::tintedIcon(QStringLiteral("plus"), Qt::white));
        setIconSize(QSize(11, 11));
        setFont(scaledSystemFont(11, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setStyleSheet(QStringLiteral("QToolButton { color: white; background: %1; border: none; border-radius: 6px; "
                                     "padding: 5px 10px; }")
                          .arg(ThemeManager::shared().colors().accent.name()));
        // The button starts with its word because the header measures the full width right after
        // making it.
        showWord(true);
    }
    void showWord(bool shown) {
        setText(shown ? localized("New") : QString());
        // Text and style change together, so the size hint shrinks to the icon alone when the word
        // goes.
        setToolButtonStyle(shown ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        wordShown_ = shown;
    }
    bool wordShown() const { return wordShown_; }

private:
    bool wordShown_ = true;
};

QAbstractButton* collapseCircle(const char* symbol, QWidget* parent) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    auto* button = new RowSymbolButton(QString::fromLatin1(symbol), 9, theme.tertiaryText, QSize(14, 14), parent);
    button->setFill(theme.cardBackground, 7);
    setHoverTip(button, localized("Collapse sidebar"));
    return button;
}

QLabel* middleDot(QWidget* parent) {
    return ClipSheetStyle::text(QStringLiteral("\u00b7"), 10, QFont::Normal, ThemeManager::shared().colors().tertiaryText,
                                parent);
}
} // namespace

PlaylistLibraryHeader::PlaylistLibraryHeader(double horizontalPadding, std::function<void()> onNew,
                                             std::function<void()> onCollapse, QWidget* dock, QWidget* parent)
    : QWidget(parent) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    const int pad = static_cast<int>(horizontalPadding);
    titleRow->setContentsMargins(pad, 12, pad, 10);
    // The column is narrow: a longer title or tagline takes a second line.
    auto* title = ClipSheetStyle::text(localized("PLAYLISTS"), 12, QFont::DemiBold, theme.tertiaryText, this);
    title->setWordWrap(true);
    titleRow->addWidget(title, 1);
    titleRow->addSpacing(4);
    new_ = new NewPlaylistButton(this);
    setHoverTip(new_, localized("New playlist"));
    // The button is there even without a callback, and a click then does nothing; the collapse
    // button below is made only when it has one.
    connect(new_, &QAbstractButton::clicked, this, [onNew = std::move(onNew)] {
        if (onNew) onNew();
    });
    titleRow->addWidget(new_);
    // Measured while the word is showing. Later the button may be down to its icon, and its hint
    // would no longer tell how much room the word needs.
    wordWidth_ = new_->sizeHint().width();
    titleRow_ = titleRow;
    if (dock) {
        // The header becomes the dock widget's parent and so deletes it with itself.
        dock->setParent(this);
        titleRow->addWidget(dock);
    }
    if (onCollapse) {
        collapse_ = collapseCircle("chevron.left.2", this);
        connect(collapse_, &QAbstractButton::clicked, this, [onCollapse = std::move(onCollapse)] { onCollapse(); });
        titleRow->addWidget(collapse_);
    }
    column->addLayout(titleRow);
    auto* tagline = ClipSheetStyle::text(localized("Purpose-driven clip collections"), 11, QFont::Normal,
                                         theme.tertiaryText, this);
    // These side margins are fixed; setHorizontalPadding moves the title row alone.
    tagline->setContentsMargins(12, 0, 12, 12);
    tagline->setWordWrap(true);
    column->addWidget(tagline);
    column->addWidget(ClipSheetStyle::rule(theme.secondaryBorder, this));
}

// The cast relies on the constructor, which puts a NewPlaylistButton into new_.
bool PlaylistLibraryHeader::newShowsWord() const { return static_cast<NewPlaylistButton*>(new_)->wordShown(); }

void PlaylistLibraryHeader::followWidth(std::function<double(double width)> padding) {
    paddingForWidth_ = std::move(padding);
    // Applied at once because no resize need follow this call. An empty function ends the tracking
    // and leaves the last inset in place.
    if (paddingForWidth_) setHorizontalPadding(paddingForWidth_(width()));
}

int PlaylistLibraryHeader::horizontalPadding() const { return titleRow_->contentsMargins().left(); }

void PlaylistLibraryHeader::setHorizontalPadding(double padding) {
    const QMargins margins = titleRow_->contentsMargins();
    const int pad = static_cast<int>(std::lround(padding));
    // Unchanged margins are not set again, which spares the layout a pass on most small resizes.
    if (margins.left() != pad) titleRow_->setContentsMargins(pad, margins.top(), pad, margins.bottom());
}

void PlaylistLibraryHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The inset comes first because the title row's size hint, read below, includes it.
    if (paddingForWidth_) setHorizontalPadding(paddingForWidth_(width()));
    // The word goes when the title row would otherwise overflow the column.
    auto* button = static_cast<NewPlaylistButton*>(new_);
    // Taking off the button's present hint leaves the same rest whether or not the word shows, so
    // the choice does not flip back and forth. A row hint of 180 with a 60-wide button and one of
    // 151 with a 31-wide button both leave 120; the word then shows from width 180 up.
    const int others = titleRow_->sizeHint().width() - button->sizeHint().width();
    button->showWord(others + wordWidth_ <= width());
}

PlaylistLibraryEmptyState::PlaylistLibraryEmptyState(const QString& hint, QWidget* parent) : QWidget(parent) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 40, 0, 40);
    column->setSpacing(12);
    column->addWidget(ClipSheetStyle::symbol(QStringLiteral("list.clipboard"), 32, theme.primaryBorder, this), 0,
                      Qt::AlignHCenter);
    column->addWidget(ClipSheetStyle::text(localized("No playlists yet"), 13, QFont::Normal, theme.tertiaryText, this), 0,
                      Qt::AlignHCenter);
    hint_ = ClipSheetStyle::text(hint, 11, QFont::Normal, theme.tertiaryText, this);
    hint_->setAlignment(Qt::AlignHCenter);
    hint_->setWordWrap(true);
    // The label is made even for an empty hint, so hint_ is never null after construction. Hidden,
    // it takes neither height nor spacing in the column.
    hint_->setVisible(!hint.isEmpty());
    column->addWidget(hint_);
}

PlaylistRowShell::PlaylistRowShell(Fields fields, QWidget* title, QWidget* subtitle, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)) {
    setAttribute(Qt::WA_Hover);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    if (title) {
        title->setParent(this);
        // The mouse passes through to the row, so a click on the title counts as a tap on the row.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        top->addWidget(title, 1);
    }
    // Without a title this stretch pushes the trash button to the right edge. With one, the
    // title's factor of 1 takes the free room instead.
    top->addStretch(0);
    auto* remove = new RowSymbolButton(QStringLiteral("trash"), 10, HexColor::color(kDeleteHex), QSize(16, 16), this);
    setHoverTip(remove, localized("Delete playlist"));
    connect(remove, &QAbstractButton::clicked, this, [this] {
        // The callback is looked up at the click, so one replaced through setFields works without
        // a new connection.
        if (fields_.onDelete) fields_.onDelete();
    });
    delete_ = remove;
    top->addWidget(delete_);
    column->addLayout(top);
    if (subtitle) {
        subtitle->setParent(this);
        subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(subtitle);
    }
    // Comes last because refresh uses delete_. It hides the trash button at the start unless the
    // row is selected.
    refresh();
}

void PlaylistRowShell::setFields(Fields fields) {
    // Everything the caller set is replaced, callbacks included; the hover state is the row's own
    // and stays.
    fields_ = std::move(fields);
    refresh();
}

void PlaylistRowShell::refresh() {
    // Hidden but still holding its place, so the title keeps its width when the button comes.
    QSizePolicy keep = delete_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    delete_->setSizePolicy(keep);
    delete_->setVisible(hovering_ || fields_.isSelected);
    update();
}

// A drop target wins over a selection, and a row that is neither paints nothing, so its background
// shows through.
void PlaylistRowShell::paintEvent(QPaintEvent*) {
    const QColor accent = ThemeManager::shared().colors().accent;
    QColor fill = accent;
    if (fields_.isDropTargeted) {
        fill.setAlphaF(0.3);
    } else if (fields_.isSelected) {
        fill.setAlphaF(0.2);
    } else {
        return;
    }
    QPainter painter(this);
    // The two-pixel outline is centred on the path, so an inset of one keeps it whole. A row 200
    // by 50 gets a box of 198 by 48, and the line covers the outermost two pixels.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (!fields_.isDropTargeted) return drawRoundedFill(painter, *this, box, kRowShellRadius, fill);
    QPainterPath path;
    path.addRoundedRect(box, kRowShellRadius, kRowShellRadius);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing is handed over as a callback that can run once per band, so it sets its own pen
    // and draws the whole shape each time.
    paintInBands(painter, rect(), kRowShellBandRows, [&] {
        painter.fillPath(path, fill);
        painter.setPen(QPen(accent, 2));
        painter.drawPath(path);
    });
}

void PlaylistRowShell::enterEvent(QEnterEvent*) {
    hovering_ = true;
    refresh();
}

// Qt sends a parent no leave event when the pointer moves onto its child, so the trash button does
// not vanish as it is reached.
void PlaylistRowShell::leaveEvent(QEvent*) {
    hovering_ = false;
    refresh();
}

// A tap counts on release and only inside the row, so pressing and then dragging out cancels it.
// The test is needed because the row still gets the release when the pointer has left it.
void PlaylistRowShell::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && fields_.onTap)
        fields_.onTap();
}

PlaylistRowTitle::PlaylistRowTitle(const QString& name, QWidget* parent) : QWidget(parent) {
    auto* line = new QHBoxLayout(this);
    // The row frame already has margins of its own, and the layout's default ones would add to
    // them.
    line->setContentsMargins(0, 0, 0, 0);
    name_ = new ElidedLabel(name, this);
    name_->setFont(scaledSystemFont(12, QFont::Medium));
    name_->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeManager::shared().colors().primaryText.name()));
    line->addWidget(name_);
}

PlaylistRowSubtitle::PlaylistRowSubtitle(const QString& purpose, int64_t clipCount, std::optional<TypeBadge> typeBadge,
                                         QWidget* parent)
    : QWidget(parent) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    // The natural width is ignored, so a long subtitle cannot widen the sidebar. The row gives it
    // what there is, and fit() drops parts to match.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    purpose_ = new ElidedLabel(purpose, this);
    purpose_->setFont(scaledSystemFont(10));
    purpose_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    line->addWidget(purpose_);
    // inks_ pairs a label with the colour it was made with, which readOn needs for its comparison.
    // A label added without an entry here would keep its colour on every ground.
    inks_.emplace_back(purpose_, theme.tertiaryText);
    // The dot and the count share one widget so that fit() hides them together and no dot is left
    // dangling.
    count_ = new QWidget(this);
    auto* count = new QHBoxLayout(count_);
    count->setContentsMargins(0, 0, 0, 0);
    count->setSpacing(6);
    const auto tertiary = [&](QLabel* label) {
        inks_.emplace_back(label, theme.tertiaryText);
        return label;
    };
    count->addWidget(tertiary(middleDot(count_)));
    count->addWidget(tertiary(ClipSheetStyle::text(countText(clipCount), 10, QFont::Normal, theme.tertiaryText, count_)));
    line->addWidget(count_);
    if (typeBadge) {
        const QColor color = typeBadge->isHighlighted ? HexColor::color(kHighlightHex) : theme.tertiaryText;
        // Built like the count, with its own dot. Without a type badge badge_ stays null, which
        // fit() checks for.
        badge_ = new QWidget(this);
        auto* badge = new QHBoxLayout(badge_);
        badge->setContentsMargins(0, 0, 0, 0);
        badge->setSpacing(6);
        badge->addWidget(tertiary(middleDot(badge_)));
        auto* inner = new QHBoxLayout;
        inner->setSpacing(3);
        // The icon is not entered in inks_, so readOn changes the badge's words and dot but not
        // its icon.
        inner->addWidget(ClipSheetStyle::symbol(typeBadge->icon, 8, color, badge_));
        auto* label = ClipSheetStyle::text(typeBadge->label, 9, QFont::Medium, color, badge_);
        inks_.emplace_back(label, color);
        inner->addWidget(label);
        badge->addLayout(inner);
        line->addWidget(badge_);
    }
    line->addStretch(1);
}

void PlaylistRowSubtitle::readOn(const QColor& ground) {
    for (auto& [label, ink] : inks_) {
        const QColor legible = ThemeColors::legibleOn(ink, ground);
        // Where legibleOn gives the ink back unchanged, the label keeps the sheet it has.
        if (legible != ink) label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(legible.name()));
    }
}

QString PlaylistRowSubtitle::countText(int64_t clipCount) {
    // Only exactly 1 takes the singular key, so 0 is worded as a plural, like 2.
    const std::string key = clipCount == 1 ? "%lld clip" : "%lld clips";
    return AppLanguage::string(key.c_str(), std::nullopt, {clipCount});
}

void PlaylistRowSubtitle::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit();
}

void PlaylistRowSubtitle::fit() {
    // Each part after the purpose brings one gap of the row with it, so the spacing is added to
    // its width.
    const int spacing = layout()->spacing();
    const int purpose = purpose_->sizeHint().width();
    const int count = count_->sizeHint().width() + spacing;
    const int badge = badge_ ? badge_->sizeHint().width() + spacing : 0;
    const int available = width();
    // 1 shows everything, 2 drops the badge, and 3 leaves the purpose alone, which elides if it
    // must. With a purpose of 60, a count of 50 and a badge of 70, the gaps of 6 make it 1 from
    // width 192 up, 2 from 116 and 3 below that. Size hints are used because hidden parts still
    // report them, so they can come back when the row widens.
    candidate_ = purpose + count + badge <= available ? 1 : purpose + count <= available ? 2 : 3;
    if (badge_) badge_->setVisible(candidate_ == 1);
    count_->setVisible(candidate_ <= 2);
}

} // namespace vantorel
