/*
 * Edits one text that a web service holds for the account. The view starts in `loading`, `save`
 * moves it to `saving`, and each answer ends in `ready` or `failed`. `refresh` derives what the
 * widgets show from the phase, the text and the failure message, so other methods change that
 * state and let it update the controls. `savedText_` is the text last read from or accepted by the
 * service, and Save is offered only when the editor differs from it.
 */
#include "screens/assistant/GlossaryEditorView.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include "account/AccountSession.h"
#include "log/DiagnosticLog.h"
#include "diagnostics/WebEndpoints.h"
#include "engines/assistant/AIAssistantAPI.h"
#include "ui/InsightsParts.h"
#include "services/AppLanguage.h"
#include "ui/GlobalToast.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

constexpr const char* kPlaceholder = "fist = our horns set\npaint touch = a drive that reaches the key\n"
                                     "ice = forcing the ball handler baseline on a side pick & roll";
const QColor kWarning(0xff, 0x52, 0x52);

} // namespace

// Fills in the application-wide address and session and leaves the rest to the other constructor,
// which lets a caller pass its own.
GlossaryEditorView::GlossaryEditorView(std::function<void()> onClose, QWidget* parent)
    : GlossaryEditorView(std::move(onClose), WebEndpoints::apiBase(), AccountSession::shared(), parent) {}

GlossaryEditorView::GlossaryEditorView(std::function<void()> onClose, std::string apiBase, AccountSession& account,
                                       QWidget* parent)
    : QWidget(parent), onClose_(std::move(onClose)), apiBase_(std::move(apiBase)), account_(account) {
    const ThemeColors theme = ThemeColors::current();
    setObjectName(QStringLiteral("glossaryEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* row = InsightsParts::headerRow(header);
    row->addWidget(InsightsParts::title(QStringLiteral("character.book.closed"), localized("Your Vocabulary"), header));
    row->addStretch(1);
    row->addWidget(InsightsParts::closeButton([this] {
        if (onClose_) onClose_();
    }, header));
    column->addWidget(header);
    column->addWidget(InsightsParts::divider(this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(8);
    auto* explanation = new QLabel(localized("Teach the assistant your terms \u2014 your names for plays, situations and "
                                             "stats. It reads this with every question, understands you when you use "
                                             "them, and answers in them."),
                                   this);
    explanation->setWordWrap(true);
    explanation->setFont(scaledSystemFont(11));
    explanation->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
    body->addWidget(explanation);

    auto* area = new QWidget(this);
    // Editor, hint and progress share one grid cell and lie on top of each other in the order they
    // are added; `refresh` decides which of the upper two is visible.
    auto* layers = new QGridLayout(area);
    layers->setContentsMargins(0, 0, 0, 0);
    editor_ = new QPlainTextEdit(area);
    editor_->setObjectName(QStringLiteral("glossaryText"));
    editor_->setFont(scaledSystemFont(12));
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: none; border-radius: 8px;"
                                          " padding: 6px; }")
                               .arg(theme.surfaceBackground.name(), theme.primaryText.name()));
    layers->addWidget(editor_, 0, 0);
    placeholder_ = new QLabel(localized(kPlaceholder), area);
    placeholder_->setObjectName(QStringLiteral("glossaryPlaceholder"));
    placeholder_->setFont(scaledSystemFont(12));
    placeholder_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    placeholder_->setContentsMargins(11, 14, 0, 0);
    // Clicks on the hint must reach the editor beneath it, or pressing on the text would not place
    // the cursor.
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layers->addWidget(placeholder_, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    progress_ = InsightsParts::smallProgress(area);
    progress_->setContentsMargins(14, 14, 0, 0);
    layers->addWidget(progress_, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    body->addWidget(area, 1);

    auto* footer = new QHBoxLayout;
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("glossaryMessage"));
    message_->setWordWrap(true);
    message_->setFont(scaledSystemFont(11));
    message_->setStyleSheet(QStringLiteral("color: %1;").arg(kWarning.name()));
    footer->addWidget(message_, 1);
    counter_ = new QLabel(this);
    counter_->setObjectName(QStringLiteral("glossaryCounter"));
    counter_->setFont(scaledSystemFont(10));
    footer->addWidget(counter_);
    saveButton_ = new QPushButton(this);
    saveButton_->setObjectName(QStringLiteral("glossarySaveButton"));
    saveButton_->setDefault(true);
    connect(saveButton_, &QPushButton::clicked, this, &GlossaryEditorView::save);
    footer->addWidget(saveButton_);
    body->addLayout(footer);
    column->addLayout(body, 1);

    // From here on typing and `setText` both update the counter and the button. The direct call
    // then shows the loading state, and it touches all the widgets, so they must be built by now.
    // Loading comes last because its answer uses them too.
    connect(editor_, &QPlainTextEdit::textChanged, this, &GlossaryEditorView::refresh);
    refresh();
    load();
}

// Counts boundaries after the start position, so empty text gives 0 and "ab" gives 2. A letter
// followed by a combining accent is two code units in the string but counts as 1.
int GlossaryEditorView::characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

QString GlossaryEditorView::text() const { return editor_->toPlainText(); }

void GlossaryEditorView::setText(const QString& text) { editor_->setPlainText(text); }

// Exactly `kLimit` characters may be saved, one more may not. `failed` is let through, so that a
// save that didn't succeed can be tried again without editing the text first.
bool GlossaryEditorView::canSave() const {
    return text() != savedText_ && characterCount(text()) <= kLimit && phase_ != Phase::loading &&
           phase_ != Phase::saving;
}

// Leaving out `failure` clears the old message, which keeps it empty in the phases other than
// `failed`.
void GlossaryEditorView::setPhase(Phase phase, QString failure) {
    phase_ = phase;
    failure_ = std::move(failure);
    refresh();
}

void GlossaryEditorView::load() {
    // The token arrives through a callback, by which time the view may be gone; the guarded
    // pointer then reads null.
    QPointer<GlossaryEditorView> self(this);
    account_.currentAccessToken([self](AccountSession::TokenResult token) {
        if (!self) return;
        // Shown as written: the service could not be asked, so neither could a translation.
        if (!token) return self->setPhase(Phase::failed, localized(kLoadFailed));
        AIAssistantAPI(self->apiBase_).fetchGlossary(*token, self.data(), [self](AIAssistantResult<std::string> read) {
            if (!read) return self->setPhase(Phase::failed, localized(kLoadFailed));
            // The saved text and the phase are set before the editor's text, because changing that
            // text runs `refresh` at once. In the other order it would compare the new text with
            // the old saved one and still see `loading`.
            self->savedText_ = QString::fromStdString(*read);
            self->phase_ = Phase::ready;
            self->setText(self->savedText_);
            // Brings the controls up to date even if setting the text signalled no change.
            self->setPhase(Phase::ready);
        });
    });
}

void GlossaryEditorView::save() {
    // `save` is public and can be called without the button, so the button's condition is tested
    // again here.
    if (!canSave()) return;
    // The text is fixed at this moment. If `setText` changes the editor before the answer,
    // `savedText_` becomes what was sent, and the newer text still counts as unsaved.
    const QString sent = text();
    setPhase(Phase::saving);
    QPointer<GlossaryEditorView> self(this);
    const std::string apiBase = apiBase_;
    // The save outlives the view: its toast still tells the user it went through.
    auto* anchor = QCoreApplication::instance();
    // Both ways of failing, no token and a refused request, and the success end here. The log and
    // toast come before the test of `self` because they don't need the view.
    const auto finished = [self, sent](bool saved) {
        if (saved) {
            DiagnosticLog::log(DiagnosticSeverity::success, DiagnosticSubsystem::app, kSaved);
            postGlobalToast(ToastText::key(kSaved), DiagnosticSeverity::success);
        }
        if (!self) return;
        // `savedText_` stays as it was, so the text still differs from it and Save becomes
        // available again.
        if (!saved) return self->setPhase(Phase::failed, localized(kSaveFailed));
        self->savedText_ = sent;
        self->setPhase(Phase::ready);
    };
    // The callbacks hold copies of the address and the text instead of `this`. The application
    // object stands in as the request's anchor, since the view may be deleted before the answer.
    account_.currentAccessToken([apiBase, anchor, sent, finished](AccountSession::TokenResult token) {
        if (!token) return finished(false);
        AIAssistantAPI(apiBase).saveGlossary(sent.toStdString(), *token, anchor,
                                             [finished](AIAssistantResult<void> result) { finished(result.has_value()); });
    });
}

void GlossaryEditorView::refresh() {
    const ThemeColors theme = ThemeColors::current();
    const bool busy = phase_ == Phase::loading || phase_ == Phase::saving;
    editor_->setEnabled(!busy);
    // The hint waits for `ready`: while loading it would lie under the progress, and after a
    // failure an empty editor says nothing about what is stored.
    placeholder_->setVisible(text().isEmpty() && phase_ == Phase::ready);
    progress_->setVisible(phase_ == Phase::loading);
    message_->setVisible(phase_ == Phase::failed);
    message_->setText(failure_);
    const int count = characterCount(text());
    counter_->setText(QStringLiteral("%1/%2").arg(count).arg(kLimit));
    // The colour turns at the same limit that blocks saving: 4000/4000 is still plain, 4001/4000
    // is in the warning colour.
    counter_->setStyleSheet(
        QStringLiteral("color: %1;").arg((count > kLimit ? kWarning : theme.tertiaryText).name()));
    saveButton_->setText(localized(phase_ == Phase::saving ? "Saving\u2026" : "Save"));
    saveButton_->setEnabled(canSave());
}

} // namespace vantorel
