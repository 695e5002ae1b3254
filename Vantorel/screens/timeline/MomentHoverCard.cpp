/*
 * Builds a moment's summary card once, in the constructor, from static helpers that pick the
 * player text, the remaining layers and the colours. The moment's colour fills the header and,
 * more faintly, the outline and chips; black or white text is chosen to suit it. Player, chips and
 * note are each left out when there is nothing to show. The moment is not kept, so a changed
 * moment needs a new card.
 */
#include "screens/timeline/MomentHoverCard.h"

#include <algorithm>
#include <cctype>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "records/TimeFormat.h"
#include "services/AppLanguage.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

// Returns a pointer into the moment's own layers, valid only while that vector is alive and
// unchanged; null when no type matches.
const Layer* firstPlayerLayer(const Moment& moment) {
    for (const Layer& layer : moment.layers) {
        std::string type = layer.layerType;
        // Going through unsigned char matters because tolower is undefined for negative values,
        // which non-ASCII bytes can be as plain char.
        std::ranges::transform(type, type.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (type.find("player") != std::string::npos) return &layer;
    }
    return nullptr;
}

// An empty text counts as blank, since all_of is true for an empty range.
bool isBlank(const std::string& text) {
    return std::ranges::all_of(text, [](unsigned char c) { return std::isspace(c); });
}

QLabel* label(const QString& text, const QColor& colour, double points, QFont::Weight weight, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont font = l->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    l->setFont(font);
    // The transparent background is needed in the header, whose style sheet has no selector and
    // would otherwise pass its own fill and rounded corners' background on to the labels. HexArgb
    // keeps the alpha that the start time uses.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return l;
}

} // namespace

std::optional<std::string> MomentHoverCard::playerText(const Moment& moment) {
    const Layer* player = firstPlayerLayer(moment);
    // A blank first player layer ends the search with no text, even if a later player layer has a
    // value.
    if (!player || !player->value || isBlank(*player->value)) return std::nullopt;
    return *player->value;
}

std::vector<Layer> MomentHoverCard::otherLayers(const Moment& moment) {
    const Layer* player = firstPlayerLayer(moment);
    std::vector<Layer> others;
    // Compares by id, so a player layer with a blank value is still left out and shows up neither
    // as player nor as chip.
    for (const Layer& layer : moment.layers)
        if (!player || layer.id != player->id) others.push_back(layer);
    return others;
}

QColor MomentHoverCard::cardColor(const Moment& moment) {
    const QColor colour(QStringLiteral("#") + QString::fromStdString(moment.color.value_or("2979ff")));
    // Covers a colour text that is present but does not parse; value_or above covers only a
    // missing one.
    return colour.isValid() ? colour : QColor(QStringLiteral("#2979ff"));
}

QColor MomentHoverCard::readableColor(const QColor& background) {
    // Weights green most and blue least, as the eye does. The default 2979ff gives about 0.048 +
    // 0.279 + 0.114 = 0.44, so its text is white.
    const double luminance = 0.299 * background.redF() + 0.587 * background.greenF() + 0.114 * background.blueF();
    return luminance > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

MomentHoverCard::MomentHoverCard(const Moment& moment, QWidget* parent) : QFrame(parent) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    const QColor card = cardColor(moment);
    const QColor readable = readableColor(card);
    setFixedWidth(kWidth);
    setObjectName(QStringLiteral("momentHoverCard"));
    QColor outline = card;
    outline.setAlphaF(0.6);
    // The id selector keeps border and background on the card itself; without it the child widgets
    // would get them too.
    setStyleSheet(QStringLiteral("#momentHoverCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(theme.surfaceBackground.name(), outline.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setAutoFillBackground(true);
    header->setStyleSheet(QStringLiteral("background: %1; border-top-left-radius: 10px; border-top-right-radius: 10px;")
                              .arg(card.name()));
    auto* top = new QHBoxLayout(header);
    top->setContentsMargins(10, 7, 10, 7);
    top->setSpacing(6);
    auto* category = label(QString::fromStdString(localizedText(moment.momentCategory)), readable, 12, QFont::Bold, header);
    category->setObjectName(QStringLiteral("cardHeaderText"));
    top->addWidget(category);
    if (moment.isStarred) {
        // A star without a colour of its own takes the header's text colour.
        const QColor star = moment.starColor ? QColor(QStringLiteral("#") + QString::fromStdString(*moment.starColor))
                                             : readable;
        top->addWidget(label(QStringLiteral("\u2605"), star, 9, QFont::Normal, header));
    }
    top->addStretch(1);
    QColor timeColour = readable;
    timeColour.setAlphaF(0.85);
    auto* start = label(QString::fromStdString(TimeFormat::clock(moment.startTimestampMs)), timeColour, 10, QFont::DemiBold,
                        header);
    start->setObjectName(QStringLiteral("cardHeaderText"));
    top->addWidget(start);
    column->addWidget(header);

    auto* details = new QWidget(this);
    auto* body = new QVBoxLayout(details);
    body->setContentsMargins(10, 8, 10, 8);
    body->setSpacing(6);
    if (const auto player = playerText(moment))
        body->addWidget(label(QString::fromStdString(*player), theme.primaryText, 12, QFont::DemiBold, details));
    const auto others = otherLayers(moment);
    if (!others.empty()) {
        QStringList chips;
        QColor chip = card;
        chip.setAlphaF(0.85);
        for (const Layer& layer : others) {
            // A layer without a value is shown by its type, so no chip is empty.
            const std::string shown = layer.value && !layer.value->empty() ? *layer.value : layer.layerType;
            // The chips are rich text in one label, so values are escaped to keep "<" or "&" from
            // being read as markup. Passing all three arguments to one arg() call also keeps a
            // "%1" inside a value from being replaced.
            chips << QStringLiteral("<span style=\"background:%1; color:%2;\">&nbsp;%3&nbsp;</span>")
                         .arg(chip.name(QColor::HexArgb), readable.name(), QString::fromStdString(shown).toHtmlEscaped());
        }
        auto* flow = label(chips.join(QStringLiteral(" ")), readable, 9, QFont::Medium, details);
        flow->setWordWrap(true);
        body->addWidget(flow);
    }
    if (moment.notes && !isBlank(*moment.notes)) {
        auto* note = label(QString::fromStdString(*moment.notes), theme.secondaryText, 11, QFont::Normal, details);
        QFont italic = note->font();
        italic.setItalic(true);
        note->setFont(italic);
        note->setWordWrap(true);
        // Limits the note to about three lines: a line spacing of 14 gives 44 pixels. It must
        // follow the italic font, whose metrics it measures.
        note->setMaximumHeight(note->fontMetrics().lineSpacing() * 3 + 2);
        body->addWidget(note);
    }
    column->addWidget(details);
}

} // namespace vantorel
