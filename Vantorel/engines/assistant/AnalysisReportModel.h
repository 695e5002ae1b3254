#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

namespace vantorel {

class AccountSession;
class DatabaseManager;

// The written report over chosen games: asks the assistant service for one over the games'
// facts, holds the report on show and stores every new one per project and set of games, so the
// same choice is shown again without asking. Main thread only.
class AnalysisReportModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { idle, running };

    static constexpr const char* kConversationsPath = "v1/ai/conversations";
    static constexpr const char* kReportKind = "report";
    static constexpr const char* kFailed = "The report failed \u2014 %@";
    static constexpr const char* kEmpty = "The report came back empty \u2014 try again";
    static constexpr const char* kOutOfCredit = "This account has used its Vel AI usage for this month.";

    // The application's service address and account session.
    explicit AnalysisReportModel(QObject* parent = nullptr);
    AnalysisReportModel(std::string apiBase, AccountSession& account, QObject* parent = nullptr);

    // Writes a report over `gameIds` (kept in the given order) and hands `done` true once a
    // non-empty one is on show and stored. A call while one runs is refused at once with false.
    // Failures are logged and toasted here. `database` must outlive the request (the window's own).
    void generate(const std::string& projectId, const std::string& projectName, const std::vector<std::string>& gameIds,
                  DatabaseManager& database, std::function<void(bool)> done = {});
    // The database a generation was given is closing: the report under way is dropped unsaved.
    void forgetDatabase() { ++databaseGeneration_; }
    // Shows the stored report for exactly this set of games, or none.
    void loadStored(const std::string& projectId, const std::vector<std::string>& gameIds, DatabaseManager& database);

    Phase phase() const { return phase_; }
    const std::optional<std::string>& report() const { return report_; }
    const std::vector<std::string>& coveredGameIds() const { return coveredGameIds_; }
    // The window's button clears the report when it shows no game; the covered ids stay.
    void setReport(std::optional<std::string> report);

    // "<domain> <code>" of a failure, for the log line.
    static std::string failureCode(const std::exception_ptr& failure);

signals:
    void changed();

private:
    void fail(const std::exception_ptr& failure);
    void finish(bool taken, const std::function<void(bool)>& done);

    std::string apiBase_;
    AccountSession& account_;
    Phase phase_ = Phase::idle;
    uint64_t databaseGeneration_ = 0;
    std::optional<std::string> report_;
    std::vector<std::string> coveredGameIds_;
};

} // namespace vantorel
