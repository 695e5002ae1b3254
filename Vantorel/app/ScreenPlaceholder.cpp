#include "app/ScreenPlaceholder.h"

#include <QLabel>
#include <QVBoxLayout>

#include "screens/shell/MainNavigationBar.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

// The switch has no default, so a compiler can warn when a new AppScreen value lacks a case; a
// value outside the list gives an empty string.
const char* ScreenPlaceholder::title(AppScreen screen) {
    switch (screen) {
    case AppScreen::home: return "Home";
    case AppScreen::createAnalysisWizard: return "Create Analysis";
    case AppScreen::velView: return "VelView";
    case AppScreen::tagging: return "Tagging";
    case AppScreen::playback: return "Playback";
    case AppScreen::notes: return "Notes";
    case AppScreen::playlist: return "Playlist";
    case AppScreen::annotation: return "Annotation";
    case AppScreen::moments: return "Moments";
    case AppScreen::sorter: return "Sorter";
    case AppScreen::codeWindow: return "Code Window";
    case AppScreen::blueprints: return "Blueprints";
    case AppScreen::templates: return "Templates";
    case AppScreen::rosterManagement: return "Roster";
    case AppScreen::liveCapture: return "Live Capture";
    }
    return "";
}

ScreenPlaceholder::ScreenPlaceholder(AppScreen screen, NavigationState& navigation, QWidget* parent)
    : QWidget(parent) {
    const auto theme = ThemeColors::current();
    // The size is passed along because the text need not end in a null character.
    setObjectName(QStringLiteral("placeholder-%1").arg(QString::fromLatin1(toString(screen).data(), toString(screen).size())));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new MainNavigationBar(navigation, this));
    auto* showNav = new ShowNavButton(this);
    column->addWidget(showNav, 0, Qt::AlignHCenter);
    // This stretch and the one after the labels share the spare height equally, which centres the
    // two labels vertically.
    column->addStretch();
    auto* name = new QLabel(AppLanguage::string(title(screen)), this);
    name->setFont(scaledSystemFont(22, QFont::DemiBold));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    column->addWidget(name, 0, Qt::AlignHCenter);
    // The name is translated first, then put into the translated sentence, so both parts follow
    // the app's language.
    auto* note = new QLabel(AppLanguage::string("“%@” is not available in this version yet.", std::nullopt,
                                                {AppLanguage::lookup(title(screen))}),
                            this);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    column->addWidget(note, 0, Qt::AlignHCenter);
    column->addStretch();
}

} // namespace vantorel
