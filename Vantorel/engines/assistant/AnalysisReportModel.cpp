/*
 * Loads a stored analysis report or has the service write a new one, and publishes the text with
 * the game ids it covers. A generation runs in steps: facts are read from the database at once,
 * then an access token is fetched, then the request is sent, and the answer is checked, shown and
 * stored. phase_ admits one generation at a time, and databaseGeneration_ tells a late answer
 * whether its database may still be used. Failures end as a log line and a toast, and finish()
 * reports the result to the caller.
 */
#include "engines/assistant/AnalysisReportModel.h"

#include <QPointer>

#include "account/AccountSession.h"
#include "support/ServiceAPIError.h"
#include "database/DatabaseManager.h"
#include "log/DiagnosticLog.h"
#include "diagnostics/WebEndpoints.h"
#include "engines/assistant/AIAssistantAPI.h"
#include "engines/assistant/AIAssistantAnswers.h"
#include "engines/assistant/AIAssistantError.h"
#include "engines/assistant/ProjectFactsBuilder.h"
#include "engines/assistant/WireReading.h"
#include "services/AppLanguage.h"
#include "support/ServiceResponse.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace {

void logAndToast(const ToastText& message, DiagnosticSeverity severity) {
    DiagnosticLog::log(severity, DiagnosticSubsystem::app, message.logText());
    postGlobalToast(message, severity);
}

} // namespace

AnalysisReportModel::AnalysisReportModel(QObject* parent)
    : AnalysisReportModel(WebEndpoints::apiBase(), AccountSession::shared(), parent) {}

AnalysisReportModel::AnalysisReportModel(std::string apiBase, AccountSession& account, QObject* parent)
    : QObject(parent), apiBase_(std::move(apiBase)), account_(account) {}

void AnalysisReportModel::setReport(std::optional<std::string> report) {
    report_ = std::move(report);
    emit changed();
}

void AnalysisReportModel::loadStored(const std::string& projectId, const std::vector<std::string>& gameIds,
                                     DatabaseManager& database) {
    const auto stored = database.getAnalysisReport(projectId, gameIds);
    // Text and covered games change together: with nothing stored both are cleared, so an earlier
    // selection's report doesn't linger.
    report_ = stored ? std::optional(stored->markdown) : std::nullopt;
    coveredGameIds_ = stored ? gameIds : std::vector<std::string>{};
    emit changed();
}

void AnalysisReportModel::generate(const std::string& projectId, const std::string& projectName,
                                   const std::vector<std::string>& gameIds, DatabaseManager& database,
                                   std::function<void(bool)> done) {
    // A second call is turned away through its own callback and leaves the running generation
    // untouched.
    if (phase_ == Phase::running) {
        if (done) done(false);
        return;
    }
    // Set before any work, so calls made while the token or answer is pending are refused. The
    // exits below go through finish(), which lifts this again; an exit without it would block
    // later reports.
    phase_ = Phase::running;
    emit changed();

    // The database is read here, before anything waits, so the request needs only the copied facts
    // afterwards.
    auto facts = ProjectFactsBuilder::facts(projectId, projectName, gameIds, database);
    if (!facts) {
        logAndToast(facts.error().message, DiagnosticSeverity::error);
        return finish(false, done);
    }
    const nlohmann::json body{{"project_id", projectId}, {"context_facts", std::move(*facts)}, {"kind", kReportKind}};

    // The callbacks may run after this call has returned, so they hold a guarded pointer to the
    // model and copies of the ids and body. If the model is gone when the token arrives, nothing
    // more happens and done isn't called.
    QPointer<AnalysisReportModel> self(this);
    DatabaseManager* db = &database;
    // The number as it stands now; the answer compares it with the current one to learn whether
    // the database was closed in between.
    const uint64_t generation = databaseGeneration_;
    account_.currentAccessToken([self, body, projectId, gameIds, db, generation, done](AccountSession::TokenResult token) {
        if (!self) return;
        if (!token) {
            self->fail(token.error());
            return self->finish(false, done);
        }
        auto request = AIAssistantAPI::makeRequest(self->apiBase_, "POST", kConversationsPath, *token, body);
        AIAssistantAPI::transfer(std::move(request), self.data(),
                                 [self, projectId, gameIds, db, generation, done](AIAssistantResult<std::string> answer) {
                                     // Must come before any use of db, a plain pointer that may no
                                     // longer be valid once the number has changed. It also
                                     // precedes the error handling, so a failed request for a
                                     // closed analysis shows no toast.
                                     if (self->databaseGeneration_ != generation) {
                                         DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::app,
                                                            "AI report: its analysis was closed meanwhile \u2014 dropped");
                                         return self->finish(false, done);
                                     }
                                     ConversationCreated created;
                                     // A failed transfer is rethrown here so that it and an
                                     // undecodable answer take the same way through fail().
                                     try {
                                         if (!answer) std::rethrow_exception(answer.error());
                                         created = decodeAssistantAnswer<ConversationCreated>(*answer);
                                     } catch (...) {
                                         self->fail(std::current_exception());
                                         return self->finish(false, done);
                                     }
                                     // A conversation can be created without usable text. That
                                     // counts as a failure, and the report shown before stays.
                                     if (!created.reply || created.reply->content.empty()) {
                                         logAndToast(ToastText::key(kEmpty), DiagnosticSeverity::error);
                                         return self->finish(false, done);
                                     }
                                     // No signal is sent here; finish() emits changed() once text,
                                     // covered games and phase are all up to date.
                                     self->report_ = created.reply->content;
                                     self->coveredGameIds_ = gameIds;
                                     // A report that could not be stored is still worth reading.
                                     (void)db->saveAnalysisReport(projectId, gameIds, created.reply->content);
                                     self->finish(true, done);
                                 });
    });
}

void AnalysisReportModel::finish(bool taken, const std::function<void(bool)>& done) {
    // Idle comes before the signal and the callback, so done may start another generation straight
    // away.
    phase_ = Phase::idle;
    emit changed();
    if (done) done(taken);
}

// Rethrowing is how the stored exception's type is found. Status 402 gets its own message and
// returns; other failures, including other service errors, leave the try block and reach the
// general report below.
void AnalysisReportModel::fail(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ServiceAPIError& error) {
        if (error.kind() == ServiceAPIError::Kind::http && error.status() == 402) {
            // The service's own words when it gave some, as it wrote them.
            logAndToast(error.detail() ? ToastText::verbatim(*error.detail()) : ToastText::key(kOutOfCredit),
                        DiagnosticSeverity::error);
            return;
        }
    } catch (...) {
    }
    // The log gets the short code, while the toast gets a message worded for the current locale.
    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                       "The report failed (" + failureCode(failure) + ")");
    const std::string message = assistantFailureMessage(failure, AppLanguage::currentLocale());
    postGlobalToast(ToastText::key(kFailed, {message}), DiagnosticSeverity::error);
}

std::string AnalysisReportModel::failureCode(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ServiceAPIError& error) {
        switch (error.kind()) {
        // A service answer of 500 becomes "ServiceAPIError 500"; without a status the number is 0.
        case ServiceAPIError::Kind::http: return "ServiceAPIError " + std::to_string(error.status().value_or(0));
        case ServiceAPIError::Kind::badResponse: return "ServiceAPIError 1";
        case ServiceAPIError::Kind::signedOut: return "ServiceAPIError 2";
        }
    } catch (const HttpTransportError& error) {
        return "HttpTransportError " + std::to_string(static_cast<int>(error.failure().kind));
    } catch (const AIAssistantDecodingError&) {
        return "AIAssistantDecodingError 0";
    } catch (...) {
    }
    // Reached by exception types not named above, so the log line always has a code.
    return "Error 0";
}

} // namespace vantorel
