#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>
#include <QWidget>

class QUrl;
class QVBoxLayout;

namespace vantorel {

class AccountSession;

// What the account rows show for the session's state.
struct AccountRowsContent {
    enum class Action { none, signInWithBrowser, cancel, signOut };
    bool busy = false; // the session has not decided yet
    QString heading;
    QString detail;
    QStringList profileLines; // name, e-mail when it differs, team and role, unconfirmed address
    Action action = Action::none;
    QString actionTitle;
    QString problem; // shown in red

    static AccountRowsContent of(const AccountSession& session);
    // "head coach" → "Head Coach".
    static QString capitalisedWords(const QString& text);
};

// The settings' account rows: sign in with the browser, cancel, sign out, the signed-in profile.
class AccountSettingsSection : public QWidget {
    Q_OBJECT
public:
    // Opens the sign-in page in the user's browser; tests hand in their own.
    static std::function<bool(const QUrl&)> openInBrowser;

    explicit AccountSettingsSection(AccountSession& session, QWidget* parent = nullptr);
    ~AccountSettingsSection() override;

    const AccountRowsContent& content() const { return content_; }
    void trigger(); // the row's button

private:
    void rebuild();
    void signInWithBrowser();

    AccountSession& session_;
    int observer_ = 0;
    AccountRowsContent content_;
    QString browserProblem_;
    QVBoxLayout* rows_ = nullptr;
};

} // namespace vantorel
