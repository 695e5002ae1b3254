/*
 * Shows the state of an account session as one card of rows and turns the card's button into
 * session calls. A session notification leads to a rebuild, which derives a fresh content value
 * from the session and draws a new card from it. A click is dispatched on the action held in that
 * same content, so the button does what its title said when it was drawn. Browser sign-in runs
 * through two nested callbacks, either of which may arrive after the widget has gone. The session
 * is held by reference and must outlive the section.
 */
#include "app/settings/AccountSettingsSection.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "account/AccountSession.h"
#include "ui/SettingsRows.h"
#include "ui/ThemeColors.h"

namespace vantorel {

// Shared by all sections, so replacing it affects each of them. It must hold a callable, since
// calling an empty std::function throws.
std::function<bool(const QUrl&)> AccountSettingsSection::openInBrowser = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
};

// Raises just the first character after whitespace and leaves the rest as it is: "head
// coach-NORTH" gives "Head Coach-NORTH", as a hyphen does not start a new word.
QString AccountRowsContent::capitalisedWords(const QString& text) {
    QString out = text;
    bool start = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            start = true;
        } else if (start) {
            c = c.toUpper();
            start = false;
        }
    }
    return out;
}

AccountRowsContent AccountRowsContent::of(const AccountSession& session) {
    AccountRowsContent content;
    using State = AccountSession::State;
    switch (session.state()) {
    case State::unknown:
        // No action or heading is set here, so the card shows the spinner in place of the text and
        // button.
        content.busy = true;
        break;
    case State::signedOut:
        content.heading = l10n("Not signed in");
        content.detail = l10n("Sign in with your Vantorel account to use the assistant.");
        content.action = Action::signInWithBrowser;
        content.actionTitle = l10n("Sign In with Browser");
        break;
    case State::signingIn:
        content.heading = l10n("Waiting for your browser");
        content.detail = l10n("Finish signing in on the Vantorel page that just opened. You'll come straight back here.");
        content.action = Action::cancel;
        content.actionTitle = l10n("Cancel");
        break;
    case State::signedIn:
        if (const auto& profile = session.profile()) {
            const QString name = QString::fromStdString(profile->shownName());
            content.profileLines << name;
            const QString email = QString::fromStdString(profile->email);
            // The shown name may be the address itself; it is then listed once.
            if (email != name) content.profileLines << email;
            if (const auto team = profile->teamMembership())
                content.profileLines << QString::fromStdString(team->orgName) + QStringLiteral(" \u00b7 ") +
                                            capitalisedWords(QString::fromStdString(team->role));
            if (!profile->emailVerified) content.profileLines << l10n("Email not confirmed");
        }
        content.action = Action::signOut;
        content.actionTitle = l10n("Sign Out");
        break;
    }
    // Read outside the switch, so a problem can accompany any state, even the busy one.
    if (const auto& problem = session.lastProblem()) content.problem = QString::fromStdString(problem->message());
    return content;
}

AccountSettingsSection::AccountSettingsSection(AccountSession& session, QWidget* parent)
    : QWidget(parent), session_(session) {
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    // The callback holds a guarded pointer, which turns null when the widget is destroyed.
    QPointer<AccountSettingsSection> self(this);
    observer_ = session_.observe([self] {
        if (self) self->rebuild();
    });
    rebuild();
}

AccountSettingsSection::~AccountSettingsSection() {
    session_.stopObserving(observer_);
}

void AccountSettingsSection::rebuild() {
    content_ = AccountRowsContent::of(session_);
    // takeAt hands over the layout item but not its widget, so each is disposed of separately. The
    // widget goes through deleteLater because a rebuild can be reached from the old button's own
    // click, and the sender must survive until that returns.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    const ThemeColors p = ThemeColors::current();
    QFrame* card = SettingsRows::card();
    auto* cardColumn = static_cast<QVBoxLayout*>(card->layout());
    if (content_.busy) {
        auto* spinner = new QProgressBar;
        // An equal minimum and maximum of 0 makes Qt draw a moving busy indicator instead of a
        // percentage.
        spinner->setRange(0, 0);
        spinner->setMaximumWidth(80);
        spinner->setTextVisible(false);
        cardColumn->addWidget(spinner);
    } else {
        auto* row = new QHBoxLayout;
        auto* text = new QVBoxLayout;
        if (!content_.heading.isEmpty()) text->addWidget(SettingsRows::label(content_.heading, content_.detail));
        for (int i = 0; i < content_.profileLines.size(); ++i)
            text->addWidget(SettingsRows::text(content_.profileLines[i], i == 0 ? 13 : 11,
                                               i == 0 ? QFont::Medium : QFont::Normal,
                                               i == 0 ? p.primaryText : p.secondaryText));
        row->addLayout(text, 1);
        if (content_.action != AccountRowsContent::Action::none) {
            QPushButton* button = SettingsRows::plainButton(content_.actionTitle, p.surfaceBackground, p.primaryText);
            button->setObjectName(QStringLiteral("accountAction"));
            connect(button, &QPushButton::clicked, this, &AccountSettingsSection::trigger);
            row->addWidget(button);
        }
        cardColumn->addLayout(row);
    }
    // The browser message survives rebuilds only while sign-in is pending. Clearing comes before
    // the fallback below, or a stale message would be shown once more. The session's own problem
    // takes precedence.
    if (session_.state() != AccountSession::State::signingIn) browserProblem_.clear();
    if (content_.problem.isEmpty()) content_.problem = browserProblem_;
    if (!content_.problem.isEmpty()) {
        QLabel* problem = SettingsRows::text(content_.problem, 11, QFont::Normal, QColor(0xff, 0x52, 0x52));
        problem->setObjectName(QStringLiteral("accountProblem"));
        problem->setWordWrap(true);
        problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
        cardColumn->addWidget(problem);
    }
    rows_->addWidget(card);
}

void AccountSettingsSection::trigger() {
    switch (content_.action) {
    case AccountRowsContent::Action::signInWithBrowser: return signInWithBrowser();
    case AccountRowsContent::Action::cancel: return session_.cancelHandoff();
    case AccountRowsContent::Action::signOut: return session_.signOut();
    case AccountRowsContent::Action::none: return;
    }
}

void AccountSettingsSection::signInWithBrowser() {
    QPointer<AccountSettingsSection> self(this);
    // Captured apart from the widget, so sign-in carries on if the settings are closed meanwhile.
    AccountSession& session = session_;
    session.startBrowserSignIn("login", [self, &session](std::optional<std::string> page) {
        if (!page) return; // the rows show the problem, if there was one
        const QString address = QString::fromStdString(*page);
        // The browser is tried first, whether or not the widget still exists; only the message
        // needs it.
        if (!openInBrowser(QUrl(address)) && self) {
            // No browser answered: the address is what the user needs to go on by hand.
            self->browserProblem_ = l10nf("No browser opened. Open %@ in your browser to sign in.", {address});
            self->rebuild();
        }
        // Waiting starts even when no browser opened, so that a page opened by hand can still
        // complete the sign-in.
        session.waitForBrowserSignIn([self](bool signedIn) {
            if (!signedIn || !self) return;
            // Back in front of the browser (a Wayland compositor may decline).
            QWidget* window = self->window();
            window->show();
            window->raise();
            window->activateWindow();
        });
    });
}

} // namespace vantorel
