#include "screens/configuration/ProjectConfigurationView.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "container/BundleVideoPath.h"
#include "engines/configuration/ProjectConfigurationModel.h"
#include "engines/wizard/WizardState.h"
#include "records/TimeFormat.h"
#include "screens/wizard/VideoAssignmentSection.h"
#include "screens/wizard/WizardStyle.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "support/Uuid.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

constexpr int kToastMs = 2500;

QPushButton* plain(const QString& text, const QString& tip, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setToolTip(tip);
    b->setAccessibleName(tip.isEmpty() ? text : tip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

ProjectConfigurationView::ProjectConfigurationView(ProjectConfigurationModel& model, const std::string& projectName,
                                                   QWidget* parent)
    : QDialog(parent), model_(model), importWizard_(std::make_unique<WizardState>()) {
    const ThemeColors& c = ThemeManager::shared().colors();
    setWindowTitle(AppLanguage::string("Project Configuration"));
    resize(700, 600);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 20, 16);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(WizardStyle::heading(AppLanguage::string("Project Configuration"), 18, WizardStyle::css(c.primaryText), true, this));
    titles->addWidget(WizardStyle::heading(QString::fromStdString(projectName), 13, WizardStyle::css(c.tertiaryText), false, this));
    header->addLayout(titles, 1);
    auto* done = new QPushButton(AppLanguage::string("Done"), this);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(done);
    column->addLayout(header);

    toast_ = new QLabel(this);
    toast_->setAlignment(Qt::AlignCenter);
    toast_->hide();
    column->addWidget(toast_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget;
    cards_ = new QVBoxLayout(inner);
    cards_->setContentsMargins(20, 20, 20, 20);
    cards_->setSpacing(16);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);

    auto* addGame = new QPushButton("+ " + AppLanguage::string("Add Game"), this);
    addGame->setStyleSheet("color:" + WizardStyle::css(c.accent) + "; padding:12px;");
    connect(addGame, &QPushButton::clicked, this, [this] {
        QDialog sheet(this);
        sheet.setWindowTitle(AppLanguage::string("Add New Game"));
        auto* form = new QFormLayout(&sheet);
        auto* name = new QLineEdit(&sheet);
        name->setPlaceholderText(AppLanguage::string("e.g., Game 2, vs Team Name"));
        auto* date = new QDateEdit(QDate::currentDate(), &sheet);
        form->addRow(AppLanguage::string("Game Name"), name);
        form->addRow(AppLanguage::string("Game Date"), date);
        auto* buttons = new QDialogButtonBox(&sheet);
        auto* confirm = buttons->addButton(AppLanguage::string("Add Game"), QDialogButtonBox::AcceptRole);
        buttons->addButton(AppLanguage::string("Cancel"), QDialogButtonBox::RejectRole);
        confirm->setEnabled(false);
        connect(name, &QLineEdit::textChanged, confirm, [confirm](const QString& t) { confirm->setEnabled(!t.isEmpty()); });
        connect(buttons, &QDialogButtonBox::rejected, &sheet, &QDialog::reject);
        connect(buttons, &QDialogButtonBox::accepted, &sheet, [&] {
            const QDateTime when(date->date(), QTime::currentTime());
            if (model_.addGame(name->text().toStdString(), Date::fromUnixSeconds(when.toSecsSinceEpoch()))) sheet.accept();
        });
        form->addRow(buttons);
        sheet.exec();
    });
    column->addWidget(addGame);

    connect(&model_, &ProjectConfigurationModel::changed, this, [this] {
        QMetaObject::invokeMethod(this, &ProjectConfigurationView::rebuild, Qt::QueuedConnection);
    });
    connect(&model_, &ProjectConfigurationModel::toast, this,
            [this](const QString& text, const QString&, const QString& color) { showToast(text, color); });
    connect(&model_, &ProjectConfigurationModel::importRefused, this, [this](const QString& message) {
        QMessageBox::warning(this, AppLanguage::string("Add Videos"), message);
    });
    model_.loadGames();
    rebuild();
}

ProjectConfigurationView::~ProjectConfigurationView() = default;

void ProjectConfigurationView::showToast(const QString& text, const QString& color) {
    toast_->setText(text);
    toast_->setStyleSheet("color:#" + color + "; padding:6px;");
    toast_->show();
    const int generation = ++toastGeneration_;
    QTimer::singleShot(kToastMs, this, [this, generation] { if (generation == toastGeneration_) toast_->hide(); });
}

bool ProjectConfigurationView::confirm(const QString& title, const QString& message) {
    if (!SettingsManager::shared().confirmBeforeDelete()) return true;
    return QMessageBox::warning(this, title, message, QMessageBox::Cancel | QMessageBox::Discard, QMessageBox::Cancel) ==
           QMessageBox::Discard;
}

void ProjectConfigurationView::rebuild() {
    while (QLayoutItem* item = cards_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (size_t i = 0; i < model_.games.size(); ++i) cards_->addWidget(gameCard(i));
    cards_->addStretch();
}

QWidget* ProjectConfigurationView::gameCard(size_t index) {
    const ThemeColors& c = ThemeManager::shared().colors();
    const Game game = model_.games[index];
    const auto& videos = model_.videosByGame[game.id];
    auto* card = new QFrame;
    card->setObjectName("gameCard");
    card->setStyleSheet("#gameCard{background:" + WizardStyle::css(c.secondaryBackground) + "; border-radius:8px;}");
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 10);
    const bool open = expanded_.contains(game.id);
    auto* expand = plain(open ? "\u25BE" : "\u25B8", AppLanguage::string("Show videos"), card);
    connect(expand, &QPushButton::clicked, this, [this, id = game.id] {
        if (!expanded_.erase(id)) expanded_.insert(id);
        rebuild();
    });
    header->addWidget(expand);
    header->addWidget(WizardStyle::heading(QString::fromStdString(game.displayName()), 14, WizardStyle::css(c.primaryText), true, card));
    auto* rename = plain("\u270E", AppLanguage::string("Rename"), card);
    connect(rename, &QPushButton::clicked, this, [this, game] {
        bool ok = false;
        const QString name = QInputDialog::getText(this, AppLanguage::string("Game Name"), AppLanguage::string("Game Name"),
                                                   QLineEdit::Normal, QString::fromStdString(game.name.value_or(game.displayName())), &ok);
        if (ok) model_.renameGame(game.id, name.toStdString());
    });
    header->addWidget(rename);
    header->addStretch();
    header->addWidget(WizardStyle::heading(AppLanguage::string("%lld videos", std::nullopt, {static_cast<long long>(videos.size())}),
                                           12, WizardStyle::css(c.tertiaryText), false, card));
    const bool merged = std::ranges::any_of(videos, [](const auto& v) { return v.sequenceOrder.has_value(); });
    if (videos.size() >= 2 || merged) {
        auto* arrangement = plain(AppLanguage::string(merged ? "One timeline" : "Camera angles"),
                                  AppLanguage::string(merged ? "Split Into Angles" : "Merge Into Timeline"), card);
        connect(arrangement, &QPushButton::clicked, this, [this, id = game.id, merged] { model_.setArrangement(id, !merged); });
        header->addWidget(arrangement);
    }
    auto* add = plain("+", AppLanguage::string("Add videos to this game"), card);
    connect(add, &QPushButton::clicked, this, [this, id = game.id] { openImportSheet(id); });
    header->addWidget(add);
    if (model_.games.size() >= 2) {
        auto* remove = plain("\U0001F5D1", AppLanguage::string("Delete this game"), card);
        connect(remove, &QPushButton::clicked, this, [this, game] {
            if (confirm(AppLanguage::string("Delete Game"),
                        AppLanguage::string("Are you sure you want to delete \"%@\"? This will also delete all videos and moments for this game.",
                                            std::nullopt, {game.displayName()})))
                model_.deleteGame(game.id);
        });
        header->addWidget(remove);
    }
    column->addLayout(header);
    for (const auto& problem : model_.problems(game.id)) {
        auto* line = WizardStyle::heading("\u26A0 " + QString::fromStdString(problem), 11, WizardStyle::css(c.secondaryText), false, card);
        line->setContentsMargins(44, 8, 44, 8);
        line->setStyleSheet(line->styleSheet() + "background:rgba(245,193,78,20);");
        column->addWidget(line);
    }
    if (!open) return card;
    if (videos.empty())
        column->addWidget(WizardStyle::heading(AppLanguage::string("No videos"), 12, WizardStyle::css(c.tertiaryText), false, card));
    const auto& footage = model_.footage;
    for (const auto& video : videos) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(44, 8, 44, 8);
        row->setSpacing(12);
        row->addWidget(WizardStyle::heading(QString::fromStdString(BundleVideoPath::displayName(video.filePath)), 12,
                                            WizardStyle::css(c.primaryText), false, card));
        const auto it = footage.find(game.id);
        if (it != footage.end() && it->second.missingVideoIds.contains(video.videoId)) {
            auto* missing = WizardStyle::heading("\u26A0 " + AppLanguage::string("File not found"), 11, "#f5c14e", false, card);
            missing->setToolTip(AppLanguage::string("This video isn't in the analysis on this computer \u2014 it was moved or deleted."));
            row->addWidget(missing);
        }
        row->addStretch();
        row->addWidget(WizardStyle::heading(QString::fromStdString(TimeFormat::clock(video.durationMs)), 11,
                                            WizardStyle::css(c.tertiaryText), false, card));
        auto* angle = new QToolButton(card);
        const auto current = cameraAngleFromLooseName(video.cameraAngle);
        angle->setText(QString::fromStdString(current ? localizedName(*current) : video.cameraAngle) + " \u25BE");
        angle->setPopupMode(QToolButton::InstantPopup);
        auto* angles = new QMenu(angle);
        for (const CameraAngle a : kAllCameraAngles)
            angles->addAction(QString::fromStdString(localizedName(a)), this, [this, video, a, id = game.id] {
                model_.updateVideoAngle(video, a, id);
            });
        angle->setMenu(angles);
        row->addWidget(angle);
        if (model_.games.size() >= 2) {
            auto* move = new QToolButton(card);
            move->setText("\u21C4");
            move->setToolTip(AppLanguage::string("Move to another game"));
            move->setPopupMode(QToolButton::InstantPopup);
            auto* targets = new QMenu(move);
            for (const auto& other : model_.games)
                if (other.id != game.id)
                    targets->addAction(AppLanguage::string("Move to ") + QString::fromStdString(other.displayName()), this,
                                       [this, video, from = game.id, to = other.id] { model_.moveVideo(video, from, to); });
            move->setMenu(targets);
            row->addWidget(move);
        }
        auto* remove = plain("\u2715", AppLanguage::string("Remove video"), card);
        connect(remove, &QPushButton::clicked, this, [this, video, id = game.id] {
            if (confirm(AppLanguage::string("Delete Video"),
                        AppLanguage::string("Are you sure you want to delete this video? This cannot be undone.")))
                model_.deleteVideo(video, id);
        });
        row->addWidget(remove);
        column->addLayout(row);
    }
    return card;
}

void ProjectConfigurationView::openImportSheet(const std::string& gameId) {
    WizardState& sheetState = *importWizard_;
    sheetState.clearVideos();
    sheetState.gameMode = ProjectGameMode::multipleGames;
    sheetState.multiGameOrganization = MultiGameOrganization::separate;
    const auto game = std::ranges::find(model_.games, gameId, &Game::id);
    sheetState.games = {WizardGame{newUuidString(), game != model_.games.end() ? game->displayName() : "Game 1", Date::now(),
                                   {}, model_.isMerged(gameId)}};
    QDialog sheet(this);
    sheet.setWindowTitle(AppLanguage::string("Add Videos"));
    sheet.resize(680, 560);
    auto* column = new QVBoxLayout(&sheet);
    auto* bar = new QHBoxLayout;
    bar->addWidget(WizardStyle::heading(AppLanguage::string("Add Videos"), 16, WizardStyle::css(ThemeManager::shared().colors().primaryText), true, &sheet), 1);
    auto* cancel = new QPushButton(AppLanguage::string("Cancel"), &sheet);
    auto* add = new QPushButton(&sheet);
    add->setDefault(true);
    bar->addWidget(cancel);
    bar->addWidget(add);
    column->addLayout(bar);
    column->addWidget(new QLabel(QString::fromStdString("Adding to " + sheetState.games[0].name + " \u2014 " +
                                                        (sheetState.games[0].isSequential ? "one merged timeline" : "camera angles")),
                                 &sheet));
    auto* section = new VideoAssignmentSection(sheetState, &sheet);
    auto* scroll = new QScrollArea(&sheet);
    scroll->setWidgetResizable(true);
    scroll->setWidget(section);
    column->addWidget(scroll, 1);
    auto update = [&] {
        const long long n = static_cast<long long>(sheetState.importedVideos.size());
        add->setText(AppLanguage::string("Add %lld Video%@", std::nullopt, {n, std::string(n == 1 ? "" : "s")}));
        add->setEnabled(n > 0 && sheetState.videosBeingRead == 0);
        section->refresh();
    };
    connect(&sheetState, &WizardState::changed, &sheet, update);
    update();
    connect(cancel, &QPushButton::clicked, &sheet, &QDialog::reject);
    connect(add, &QPushButton::clicked, &sheet, &QDialog::accept);
    if (sheet.exec() != QDialog::Accepted) return;
    model_.confirmImport(sheetState, {{0, gameId}}, [] {});
}

} // namespace vantorel
