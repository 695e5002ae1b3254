#pragma once

#include <functional>
#include <string>

#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vantorel {

class AccountSession;

// The user's assistant vocabulary, kept by the web service per account: read when the view
// opens, edited here up to `kLimit` characters and saved on request.
class GlossaryEditorView final : public QWidget {
    Q_OBJECT
public:
    enum class Phase { failed, loading, ready, saving };

    static constexpr int kLimit = 4000;
    static constexpr QSize kSheetSize{440, 380};
    static constexpr const char* kLoadFailed = "Couldn't load your vocabulary \u2014 check your connection and reopen.";
    static constexpr const char* kSaveFailed = "Couldn't save \u2014 try again.";
    static constexpr const char* kSaved = "Vocabulary saved \u2014 the assistant uses it from your next question";

    // The application's service address and account session; loading starts at once.
    explicit GlossaryEditorView(std::function<void()> onClose, QWidget* parent = nullptr);
    GlossaryEditorView(std::function<void()> onClose, std::string apiBase, AccountSession& account,
                       QWidget* parent = nullptr);

    Phase phase() const { return phase_; }
    // The message of `failed`; empty otherwise.
    const QString& failure() const { return failure_; }
    QString text() const;
    void setText(const QString& text);
    const QString& savedText() const { return savedText_; }
    void save();
    bool canSave() const;

    // Characters as the user sees them (grapheme clusters).
    static int characterCount(const QString& text);

private:
    void load();
    void setPhase(Phase phase, QString failure = {});
    void refresh();

    std::function<void()> onClose_;
    std::string apiBase_;
    AccountSession& account_;
    Phase phase_ = Phase::loading;
    QString failure_;
    QString savedText_;
    QPlainTextEdit* editor_ = nullptr;
    QLabel* placeholder_ = nullptr;
    QWidget* progress_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* counter_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};

} // namespace vantorel
