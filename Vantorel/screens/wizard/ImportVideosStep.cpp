/*
 * Builds the page that sets how games are arranged and whether video files are copied or moved,
 * with the video section below and an editable list of games beside it. The option cards and game
 * rows are recreated, not updated: their handlers change WizardState, and refresh() compares a key
 * from structure() with the one last built and rebuilds only when they differ. Handlers hold the
 * state pointer and a game's index instead of a reference to the game, because the list can change
 * between builds.
 */
#include "screens/wizard/ImportVideosStep.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engines/wizard/WizardState.h"
#include "screens/wizard/VideoAssignmentSection.h"
#include "screens/wizard/WizardStyle.h"
#include "services/AppLanguage.h"
#include "support/Uuid.h"
#include "ui/LayoutTools.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

} // namespace

// Lays out the fixed containers only. The choices and games layouts start empty and are filled by
// the closing refresh(), which needs every container to exist.
ImportVideosStep::ImportVideosStep(WizardState& state, QWidget* parent) : QWidget(parent), state_(state) {
    const ThemeColors& c = ThemeManager::shared().colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 72, 0);
    row->setSpacing(24);

    auto* main = new QFrame(this);
    main->setObjectName("importCard");
    main->setFixedWidth(796);
    main->setStyleSheet("#importCard{" + WizardStyle::card(c, 10) + "}");
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(25, 25, 25, 25);
    column->setSpacing(24);
    choices_ = new QVBoxLayout;
    choices_->setSpacing(4);
    column->addLayout(choices_);
    videos_ = new VideoAssignmentSection(state_, main);
    column->addWidget(videos_);
    column->addStretch();
    // Top alignment lets each card keep its own height, so a short games list is not stretched to
    // match the taller import card.
    row->addWidget(main, 0, Qt::AlignTop);

    gamesCard_ = new QFrame(this);
    gamesCard_->setObjectName("gamesCard");
    gamesCard_->setFixedWidth(300);
    gamesCard_->setStyleSheet("#gamesCard{" + WizardStyle::card(c, 10) + "}");
    games_ = new QVBoxLayout(gamesCard_);
    games_->setContentsMargins(21, 21, 21, 21);
    games_->setSpacing(12);
    row->addWidget(gamesCard_, 0, Qt::AlignTop);
    row->addStretch();
    refresh();
}

// Sums up what the rebuilt controls depend on. With modes 1 and 0, a sequential game A with three
// videos and an angle game B with none, the key is "1/0|As3|Ba0". Game names are left out on
// purpose, and anything new that a rebuilt control displays needs a place here, or its changes
// will not show.
QString ImportVideosStep::structure() const {
    QString key = QString::number(int(state_.gameMode)) + "/" + QString::number(int(state_.videoImportMode));
    const auto groups = state_.videosByGame();
    for (size_t i = 0; i < state_.games.size(); ++i) {
        // Groups are keyed by the game's index. A game without an entry counts as having no
        // videos.
        const auto it = groups.find(int(i));
        key += "|" + QString::fromStdString(state_.games[i].id) + (state_.games[i].isSequential ? "s" : "a") +
               QString::number(it == groups.end() ? 0 : int(it->second.size()));
    }
    return key;
}

// The organisation is set without notify(), since a notification from here would lead straight
// back into refresh().
void ImportVideosStep::refresh() {
    // Shown with several games, the organisation is always "separate".
    if (state_.gameMode == ProjectGameMode::multipleGames)
        state_.multiGameOrganization = MultiGameOrganization::separate;
    // Runs on every call, ahead of the key check, which guards only the choices and the games
    // list.
    videos_->refresh();
    const QString now = structure();
    if (now == built_) return; // typing a game's name must not rebuild its field
    // Stored before the rebuild, so a refresh() that arrived in the middle of it would find the
    // key current and return.
    built_ = now;
    rebuildChoices();
    rebuildGames();
}

// A card receives its selected look when it is created, so a click shows only through a rebuild:
// the handler changes a mode, the mode changes the key, and the cards are made anew.
void ImportVideosStep::rebuildChoices() {
    clearLayout(choices_);
    const ThemeColors& c = ThemeManager::shared().colors();
    const QString primary = WizardStyle::css(c.primaryText);
    choices_->addWidget(WizardStyle::heading(AppLanguage::string("Step 2 \u2014 Import Videos"), 16, primary, true, this));
    auto* subtitle = WizardStyle::heading(
        AppLanguage::string("Add one or multiple videos (games) with any number of camera angles."), 13,
        WizardStyle::css(c.tertiaryText), true, this);
    subtitle->setContentsMargins(0, 4, 0, 0);
    choices_->addWidget(subtitle);
    // Adds a heading with its own sub-layout and returns that layout, so the option cards can be
    // spaced apart independently of the column.
    auto section = [&](const char* title, int spacing) {
        auto* heading = WizardStyle::heading(AppLanguage::string(title), 13, primary, true, this);
        heading->setFont(scaledSystemFont(13, QFont::Black));
        heading->setContentsMargins(0, 12, 0, 0);
        auto* box = new QVBoxLayout;
        box->setSpacing(spacing);
        box->addWidget(heading);
        choices_->addLayout(box);
        return box;
    };
    // Handlers copy this pointer and use `this` only as connection context, which drops the
    // connections when the step is destroyed.
    WizardState* s = &state_;
    auto* type = section("Project Type", 8);
    auto* separate = WizardStyle::optionCard(AppLanguage::string("Keep Separate"),
                                             AppLanguage::string("Switch between timelines using a selector."),
                                             state_.gameMode == ProjectGameMode::multipleGames, this);
    // Changes the mode alone and keeps the games list, so coming from the sequential timeline the
    // user starts with the single game made there.
    connect(separate, &QPushButton::clicked, this, [s] {
        s->gameMode = ProjectGameMode::multipleGames;
        s->notify();
    });
    type->addWidget(separate);
    auto* sequential = WizardStyle::optionCard(AppLanguage::string("Sequential Timeline"),
                                               AppLanguage::string("Combine all videos into one continuous timeline."),
                                               state_.gameMode == ProjectGameMode::singleGame, this);
    // A single timeline has exactly one game, so the whole list is replaced by a new one with a
    // fresh id and the first default name. Earlier games and their names are not kept.
    connect(sequential, &QPushButton::clicked, this, [s] {
        s->gameMode = ProjectGameMode::singleGame;
        s->games = {WizardGame{newUuidString(), WizardState::gameName(1), Date::now(), {}, true}};
        s->notify();
    });
    type->addWidget(sequential);

    auto* handling = section("Video File Handling", 12);
    auto* copy = WizardStyle::optionCard(AppLanguage::string("Copy"),
                                         AppLanguage::string("Copy videos into project (original files remain)"),
                                         state_.videoImportMode == VideoImportMode::copy, this);
    // Records the choice only; no file is touched at this point.
    connect(copy, &QPushButton::clicked, this, [s] {
        s->videoImportMode = VideoImportMode::copy;
        s->notify();
    });
    handling->addWidget(copy);
    auto* move = WizardStyle::optionCard(AppLanguage::string("Move"),
                                         AppLanguage::string("Move videos into project (original files removed)"),
                                         state_.videoImportMode == VideoImportMode::move, this);
    connect(move, &QPushButton::clicked, this, [s] {
        s->videoImportMode = VideoImportMode::move;
        s->notify();
    });
    handling->addWidget(move);
}

// Clears before looking at the mode, so with a single game the card is left both empty and hidden,
// and no old row remains with an index that no longer applies.
void ImportVideosStep::rebuildGames() {
    clearLayout(games_);
    const bool several = state_.gameMode == ProjectGameMode::multipleGames;
    gamesCard_->setVisible(several);
    if (!several) return;
    const ThemeColors& c = ThemeManager::shared().colors();
    WizardState* s = &state_;
    auto* header = new QHBoxLayout;
    header->addWidget(WizardStyle::heading(AppLanguage::string("Games"), 13, WizardStyle::css(WizardStyle::fixedInk("#9a9a9a", c.surfaceBackground)), true, gamesCard_));
    header->addStretch();
    auto* add = new QPushButton("+ " + AppLanguage::string("Add"), gamesCard_);
    add->setAccessibleName("Add game");
    QColor tint = c.accent;
    // A 15% wash of the accent sits behind text in the full accent, which ties the two together
    // without a second theme colour.
    tint.setAlphaF(0.15);
    add->setStyleSheet(QString("QPushButton{color:%1; background:%2; border:none; border-radius:4px; padding:4px 8px;}")
                           .arg(WizardStyle::css(c.accent), WizardStyle::css(tint)));
    connect(add, &QPushButton::clicked, this, [s] { s->addGame(); });
    header->addWidget(add);
    games_->addLayout(header);

    // The same grouping that structure() counts, so the totals drawn here agree with the key that
    // triggered the rebuild.
    const auto groups = state_.videosByGame();
    for (size_t i = 0; i < state_.games.size(); ++i) {
        // This reference is good for this pass only, since adding or removing a game can move the
        // elements. The handlers below therefore capture `i` and look the game up again.
        const WizardGame& game = state_.games[i];
        auto* card = new QFrame(gamesCard_);
        card->setObjectName("gameRow");
        card->setStyleSheet("#gameRow{" + WizardStyle::card(c, 6) + "}");
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(8, 8, 8, 8);
        line->setSpacing(8);
        auto* badge = WizardStyle::heading(QString::number(i + 1), 10, WizardStyle::css(c.primaryText), true, card);
        badge->setFixedSize(20, 20);
        badge->setAlignment(Qt::AlignCenter);
        line->addWidget(badge);
        auto* fields = new QVBoxLayout;
        fields->setSpacing(2);
        auto* name = new QLineEdit(QString::fromStdString(game.name), card);
        name->setAccessibleName("Game name");
        name->setPlaceholderText(AppLanguage::string("Game name"));
        name->setStyleSheet(QString("QLineEdit{background:%1; color:%2; border:none; border-radius:4px; padding:6px 8px;}")
                                .arg(WizardStyle::css(c.primaryBackground), WizardStyle::css(c.primaryText)));
        // Writes without notify(), as nothing else on this page shows the name. The bounds check
        // covers a field that outlives its game, when the list has become shorter but the row is
        // not yet rebuilt.
        connect(name, &QLineEdit::textEdited, this, [s, i](const QString& text) {
            if (i < s->games.size()) s->games[i].name = text.toStdString();
        });
        fields->addWidget(name);
        const auto it = groups.find(int(i));
        // Converted to long long to match the %lld in the text formats below.
        const long long count = it == groups.end() ? 0 : static_cast<long long>(it->second.size());
        // The switch's face: a rounded chip (swap symbol, count and timeline kind) over a hint.
        auto* toggle = WizardStyle::laidOutButton(card);
        toggle->setAccessibleName("Switch timeline");
        toggle->setCursor(Qt::PointingHandCursor);
        toggle->setStyleSheet("QPushButton{background:transparent; border:none;}");
        auto* face = new QVBoxLayout(toggle);
        face->setContentsMargins(8, 0, 0, 0);
        face->setSpacing(2);
        // A sequential game gets a faint accent ground and an angle game a stronger neutral one,
        // so the two kinds can be told apart without reading the chip.
        QColor ground = game.isSequential ? c.accent : c.primaryBackground;
        ground.setAlphaF(game.isSequential ? 0.12 : 0.6);
        // The chip's texts are held to 4.5:1 against what they are drawn on: the chip's ground over the
        // row's, and the row's for the hint (tertiary text at 0.6 would fall to about 2:1).
        const auto over = [](const QColor& top, const QColor& below) {
            // Mixes a translucent colour onto an opaque one, channel by channel: a value of 1.0 at
            // alpha 0.6 over 0.5 gives 0.6 + 0.2 = 0.8. The result is opaque.
            const double a = top.alphaF();
            return QColor::fromRgbF(top.redF() * a + below.redF() * (1 - a), top.greenF() * a + below.greenF() * (1 - a),
                                    top.blueF() * a + below.blueF() * (1 - a));
        };
        // Flattened first, because contrast depends on the mixed colour the eye sees and not on
        // the translucent one.
        const QColor chipGround = over(ground, c.surfaceBackground);
        const QColor ink = ThemeColors::legibleOn(game.isSequential ? c.accent : c.tertiaryText, chipGround);
        auto* chip = new QFrame(toggle);
        chip->setObjectName("timelineChip");
        // The chip and the hint lie on top of the button and would otherwise take the mouse
        // events, so both let them through to the toggle.
        chip->setAttribute(Qt::WA_TransparentForMouseEvents);
        chip->setStyleSheet(QString("QFrame#timelineChip{background:%1; border-radius:10px;}").arg(WizardStyle::css(ground)));
        auto* chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(8, 3, 8, 3);
        chipRow->setSpacing(4);
        auto* swap = new QLabel(chip);
        swap->setPixmap(Symbols::tinted(QStringLiteral("arrow.triangle.swap"), 8, ink, devicePixelRatioF()));
        chipRow->addWidget(swap);
        auto* summary = new QLabel(AppLanguage::string(countedKey(count, "%lld video \u00b7 %@", "%lld videos \u00b7 %@"), std::nullopt,
                                                       {count, AppLanguage::utf8(game.isSequential ? "Sequential" : "Multi-Angle")}),
                                   chip);
        summary->setObjectName("timelineSummary");
        summary->setFont(scaledSystemFont(10, QFont::Medium));
        summary->setStyleSheet("color:" + WizardStyle::css(ink) + "; background:transparent;");
        chipRow->addWidget(summary);
        face->addWidget(chip, 0, Qt::AlignLeft);
        QColor hintInk = c.tertiaryText;
        hintInk.setAlphaF(0.6);
        // The 60% colour is flattened onto the row before the contrast correction, so the hint
        // stays as pale as the theme allows while remaining readable.
        hintInk = ThemeColors::legibleOn(over(hintInk, c.surfaceBackground), c.surfaceBackground);
        auto* hint = new QLabel(AppLanguage::string(game.isSequential ? "Click to switch to angles" : "Click to switch to sequential"), toggle);
        hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        hint->setWordWrap(true); // the 300-point games card is narrow for "Cliquez pour passer en séquentiel"
        hint->setFont(scaledSystemFont(9));
        hint->setContentsMargins(4, 0, 0, 0);
        hint->setStyleSheet("color:" + WizardStyle::css(hintInk) + "; background:transparent;");
        face->addWidget(hint);
        // Flipping the flag turns "s" into "a" in the key, or the reverse, so the notification
        // leads to a rebuild with the other colours, summary and hint.
        connect(toggle, &QPushButton::clicked, this, [s, i] {
            if (i >= s->games.size()) return;
            s->games[i].isSequential = !s->games[i].isSequential;
            s->notify();
        });
        fields->addWidget(toggle);
        line->addLayout(fields, 1);
        // The last game has no remove button, so the list cannot be emptied from here. Adding a
        // second game changes the key and rebuilds every row, which gives the first one its button
        // as well.
        if (state_.games.size() >= 2) {
            auto* remove = new QPushButton("\u2715", card);
            remove->setAccessibleName("Remove game");
            remove->setStyleSheet("QPushButton{color:" + WizardStyle::css(c.tertiaryText) +
                                  "; border:none; background:transparent;}");
            connect(remove, &QPushButton::clicked, this, [s, i] {
                // Queued, because the button sits in the very row that goes away: the removal and
                // the rebuild that follows run after its clicked signal has returned. With the
                // state as context, the call is dropped if the state is destroyed first.
                QMetaObject::invokeMethod(s, [s, i] { s->removeGame(int(i)); }, Qt::QueuedConnection);
            });
            line->addWidget(remove);
        }
        games_->addWidget(card);
    }
    // Keeps the rows packed at the top of the card when there is height to spare.
    games_->addStretch();
}

} // namespace vantorel
