/*
 * Builds the form for an analysis's name, sport, competition and save folder, and keeps it in step
 * with the shared WizardState in both directions. Edits leave through signal handlers that write
 * one part of the state and then call notify(); values come back through refresh(), which copies
 * the state into the widgets. The text and sport handlers use Qt signals that fire for user input
 * only, so what refresh() writes into a widget does not return as a new edit.
 */
#include "screens/wizard/AnalysisDetailsStep.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engines/wizard/WizardState.h"
#include "screens/wizard/WizardStyle.h"
#include "services/AppLanguage.h"
#include "ui/Alerts.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

// Each pair holds the label that goes through AppLanguage and the value kept in the state. The
// value is not translated, so refresh() can find the sport again whatever language is shown. The
// prompt must stay first, because refresh() falls back to index 0.
constexpr std::pair<const char*, const char*> kSports[] = {
    {"Select sport", ""}, {"Basketball", "Basketball"}, {"Football", "Football"}, {"Soccer", "Soccer"}};

} // namespace

// Being static, the chooser is shared by every instance, and the click handler looks it up at the
// moment of the click, so a replacement takes effect at once.
std::function<std::optional<std::filesystem::path>(const std::optional<std::filesystem::path>&)>
    AnalysisDetailsStep::chooseFolder = [](const std::optional<std::filesystem::path>& start)
    -> std::optional<std::filesystem::path> {
    const QString chosen = QFileDialog::getExistingDirectory(
        nullptr, AppLanguage::string("Choose where to save your project"),
        FilePanels::proposedFolder(start ? QString::fromStdString(start->string()) : QString()));
    // Qt returns an empty string when the dialog is cancelled; as nullopt it makes the click
    // handler leave the current folder alone.
    if (chosen.isEmpty()) return std::nullopt;
    return std::filesystem::path(chosen.toStdString());
};

// The state is held by reference and has to outlive this widget. The call to refresh() must stay
// last, since it uses all four field widgets.
AnalysisDetailsStep::AnalysisDetailsStep(WizardState& state, QWidget* parent) : QWidget(parent), state_(state) {
    const ThemeColors& c = ThemeManager::shared().colors();
    const QString primary = WizardStyle::css(c.primaryText), tertiary = WizardStyle::css(c.tertiaryText);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 72, 0);
    auto* card = new QFrame(this);
    card->setObjectName("detailsCard");
    card->setFixedWidth(890);
    card->setStyleSheet("#detailsCard{" + WizardStyle::card(c) + "}");
    outer->addWidget(card, 0, Qt::AlignTop);
    // Takes up the spare width, so the fixed 890-pixel card stays at the left.
    outer->addStretch();
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(22);

    // Starts a titled group: the argument is the gap inside the group, while the column's own 22
    // separates one group from the next.
    auto section = [&](int spacing) {
        auto* box = new QVBoxLayout;
        box->setSpacing(spacing);
        column->addLayout(box);
        return box;
    };
    auto optionalTitle = [&](QVBoxLayout* box, const char* title) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        // One line: wrapping labels beside a stretch would break "Emplacement d’enregistrement" in two.
        for (auto* label : {WizardStyle::heading(AppLanguage::string(title), 13, primary, true, card),
                            WizardStyle::heading(AppLanguage::string("Optional"), 13, tertiary, false, card)}) {
            label->setWordWrap(false);
            row->addWidget(label);
        }
        row->addStretch();
        box->addLayout(row);
    };
    // The selector names both widget kinds, so a single string styles the text fields and the
    // sport list alike.
    const QString field = QString("QLineEdit,QComboBox{background:%1; color:%2; border:1px solid %3; border-radius:8px; "
                                  "padding:10px 12px;}")
                              .arg(WizardStyle::css(c.surfaceBackground), primary, WizardStyle::css(c.secondaryBorder));

    auto* header = section(4);
    header->addWidget(WizardStyle::heading(AppLanguage::string("Step 1 \u2014 Analysis Details"), 16, primary, true, card));
    header->addWidget(WizardStyle::heading(AppLanguage::string("Define the core information for this analysis session."),
                                           13, tertiary, false, card));

    auto* nameBox = section(8);
    nameBox->addWidget(WizardStyle::heading(AppLanguage::string("Analysis Name"), 13, primary, true, card));
    name_ = new QLineEdit(card);
    name_->setAccessibleName("Analysis Name");
    name_->setPlaceholderText(AppLanguage::string("Enter Analysis name"));
    name_->setStyleSheet(field);
    // If the notification leads back to refresh(), the field already equals the state and is left
    // as it is.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        state_.analysisName = text.toStdString();
        state_.notify();
    });
    nameBox->addWidget(name_);

    auto* sportBox = section(16);
    sportBox->addWidget(WizardStyle::heading(AppLanguage::string("Sport"), 13, primary, true, card));
    sport_ = new QComboBox(card);
    sport_->setAccessibleName("Sport");
    sport_->setStyleSheet(field);
    sport_->setFont(scaledSystemFont(14)); // the choice reads at the location box's size
    for (const auto& [label, value] : kSports) sport_->addItem(AppLanguage::string(label), QString(value));
    // Stores the item's data, not its visible label: picking index 2 stores "Football" even when
    // the list shows a translation.
    connect(sport_, &QComboBox::activated, this, [this](int index) {
        state_.sport = sport_->itemData(index).toString().toStdString();
        state_.notify();
    });
    sportBox->addWidget(sport_);

    auto* competitionBox = section(8);
    optionalTitle(competitionBox, "Competition / Season");
    competition_ = new QLineEdit(card);
    competition_->setAccessibleName("Competition / Season");
    competition_->setPlaceholderText(AppLanguage::string("Add competition or season name"));
    competition_->setStyleSheet(field);
    connect(competition_, &QLineEdit::textEdited, this, [this](const QString& text) {
        state_.competition = text.toStdString();
        state_.notify();
    });
    competitionBox->addWidget(competition_);

    auto* locationBox = section(8);
    optionalTitle(locationBox, "Save Location");
    auto* locationRow = new QHBoxLayout;
    locationRow->setSpacing(8);
    location_ = new QLabel(card);
    // Reuses the field style by swapping the selector text, so it must match the start of `field`
    // exactly; otherwise the label would stay unstyled. The copy is needed because replace()
    // changes the string in place.
    location_->setStyleSheet(QString(field).replace("QLineEdit,QComboBox", "QLabel"));
    location_->setFont(scaledSystemFont(14));
    locationRow->addWidget(location_, 1);
    auto* choose = new QPushButton(AppLanguage::string("Choose..."), card);
    choose->setFont(scaledSystemFont(13, QFont::DemiBold));
    choose->setStyleSheet(QString("QPushButton{color:white; background:%1; border:none; border-radius:8px; padding:10px 16px;}")
                              .arg(WizardStyle::css(c.accent)));
    connect(choose, &QPushButton::clicked, this, [this] {
        // The chooser opens at the folder picked earlier, or at the default when there is none.
        const auto start = state_.saveLocation ? state_.saveLocation : WizardState::defaultSaveLocation();
        if (const auto folder = chooseFolder(start)) {
            state_.saveLocation = *folder;
            // Only the last path component is kept for display: /data/Games gives "Games". It has
            // to change together with the path, because refresh() shows this name.
            state_.saveLocationName = folder->filename().string();
            state_.notify();
        }
    });
    locationRow->addWidget(choose);
    locationBox->addLayout(locationRow);
    refresh();
}

void AnalysisDetailsStep::refresh() {
    const QString name = QString::fromStdString(state_.analysisName);
    // setText() sends the cursor to the end, so without the comparison a user typing in the middle
    // of a name would lose their place after each key.
    if (name_->text() != name) name_->setText(name);
    const QString competition = QString::fromStdString(state_.competition);
    if (competition_->text() != competition) competition_->setText(competition);
    // findData() gives -1 for a sport that is not in the list, and the prompt is then shown. The
    // state keeps its value, as setCurrentIndex() does not emit activated.
    const int index = sport_->findData(QString::fromStdString(state_.sport));
    sport_->setCurrentIndex(index >= 0 ? index : 0);
    // The default folder's name is one of the two the wizard gives it, shown in the user's
    // language; a chosen folder keeps its own name.
    const bool defaultFolder = state_.saveLocation == WizardState::defaultSaveLocation();
    location_->setText(defaultFolder ? AppLanguage::string(state_.saveLocationName.c_str())
                                     : QString::fromStdString(state_.saveLocationName));
}

} // namespace vantorel
