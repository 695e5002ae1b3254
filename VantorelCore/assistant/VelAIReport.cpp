/*
 * Keeps the report for one selection of games on the main thread and sends the slow service calls
 * to background tasks. write() gathers the facts, has the service answer in the background and
 * posts the result back, where it is stored and, if its selection is still shown, published.
 * Background tasks work on copies and hold life_ weakly, so a result that arrives after the object
 * has gone is dropped. report() reads what load() or write() left in markdown_ and source_ to tell
 * the service which text is meant.
 */
#include "assistant/VelAIReport.h"

#include "assistant/VelAIProjectFacts.h"
#include "database/DatabaseManager.h"

namespace vantorel {

// Members initialise in the order the class declares them, so threads_ and life_ must stay
// declared before client_, which is built from both.
VelAIReport::VelAIReport(std::string projectId, std::string projectName, DatabaseManager& database,
                         VelAIClient client, VelAIConversation::AccessToken accessToken,
                         VelAIConversation::PlayerNames playerNames, VelAIThreads threads)
    : projectId_(std::move(projectId)), projectName_(std::move(projectName)), database_(database),
      accessToken_(std::move(accessToken)), playerNames_(std::move(playerNames)), threads_(std::move(threads)),
      client_(client.withMainHop(threads_.mainHop(life_))) {}

void VelAIReport::observe(Observer observer) { observers_.push_back(std::move(observer)); }

void VelAIReport::changed(Published what) {
    for (const auto& observer : observers_) observer(what);
}

// May run during a write. The new selection then makes the pending answer stored but not shown,
// while isWriting_ stays set until that write ends.
void VelAIReport::load(const std::vector<std::string>& gameIds) {
    problem_.reset();
    changed(Published::problem);
    // A stored report comes back without its conversation and message ids, so report() sends its
    // text instead.
    source_.reset();
    shownGameIds_ = gameIds;
    const auto stored = database_.getAnalysisReport(projectId_, gameIds);
    markdown_ = stored ? std::optional(stored->markdown) : std::nullopt;
    changed(Published::markdown);
    // Dividing by 1000.0 keeps the fraction: 1500 ms becomes 1.5 s.
    generatedAt_ = stored ? std::optional(Date::fromUnixSeconds(static_cast<double>(stored->generatedAtMs) / 1000.0))
                          : std::nullopt;
    changed(Published::generatedAt);
}

// Publishes the problem before clearing isWriting_, so an observer that reacts to the end of
// writing already finds the outcome.
void VelAIReport::finishWriting(std::optional<VelAIProblem> problem) {
    if (problem) {
        problem_ = std::move(problem);
        changed(Published::problem);
    }
    isWriting_ = false;
    changed(Published::isWriting);
}

void VelAIReport::write(const std::vector<std::string>& gameIds, std::function<void()> done) {
    // An ignored call has its done run at once, without waiting for the write in progress.
    if (isWriting_) {
        if (done) done();
        return;
    }
    isWriting_ = true;
    changed(Published::isWriting);
    problem_.reset();
    changed(Published::problem);
    shownGameIds_ = gameIds;

    // The facts are read here, before the background task starts, so database_ and playerNames_
    // are used on the calling thread only.
    std::string facts;
    try {
        facts = VelAIProjectFacts::encoded(projectId_, projectName_, gameIds, database_,
                                           playerNames_ ? playerNames_() : VelAIGameFacts::PlayerNames{})
                    .first;
    } catch (const VelAIProjectFacts::Failure& refusal) {
        finishWriting(VelAIProblem::nothingToSend(refusal));
        if (done) done();
        return;
    } catch (...) {
        finishWriting(VelAIProblem::from(std::current_exception()));
        if (done) done();
        return;
    }

    // The background part passes self on without using it. Only the posted tasks dereference it,
    // after postWhileAlive has checked life on the main thread.
    threads_.runInBackground([self = this, life = std::weak_ptr<const void>(life_), threads = threads_,
                              client = client_, accessToken = accessToken_, projectId = projectId_, gameIds,
                              facts = std::move(facts), done = std::move(done)] {
        try {
            // The token is fetched inside the try, so a failure to get one ends as a problem just
            // like a failed call.
            auto opened = client.open(projectId, facts, VelAIClient::Kind::report, accessToken());
            threads.postWhileAlive(life, [self, opened = std::move(opened), gameIds] {
                // The credit is taken over even when no reply came with it.
                self->remainingCredit_ = opened.remainingCredit;
                self->changed(Published::remainingCredit);
                if (!opened.reply) return self->finishWriting(VelAIProblem::noAnswer());
                // A failed store still shows the report; only a later load misses it.
                (void)self->database_.saveAnalysisReport(self->projectId_, gameIds, opened.reply->content);
                // The user may have chosen other games meanwhile: theirs stays shown.
                if (self->shownGameIds_ == gameIds) {
                    self->markdown_ = opened.reply->content;
                    self->changed(Published::markdown);
                    self->generatedAt_ = Date::now();
                    self->changed(Published::generatedAt);
                    self->source_ = Source{opened.conversationId, opened.reply->id};
                }
                self->finishWriting(std::nullopt);
            });
        } catch (...) {
            // The exception has to be captured inside the handler, because the posted task runs
            // after the handler has ended.
            threads.postWhileAlive(life, [self, failure = std::current_exception()] {
                self->finishWriting(VelAIProblem::from(failure));
            });
        }
        // Posted after the result, so on a queue that keeps its order done finds the write
        // finished. It is dropped if the object has gone.
        if (done) threads.postWhileAlive(life, done);
    });
}

void VelAIReport::report(const std::string& reason, std::function<void(bool)> done) {
    if (!markdown_) {
        if (done) done(false);
        return;
    }
    // The subject is fixed before the task starts, so a later load() cannot change which report is
    // meant.
    VelAIClient::ReportSubject subject = VelAIClient::Excerpt{*markdown_};
    if (source_) subject = VelAIClient::StoredAnswer{source_->conversationId, source_->messageId};
    threads_.runInBackground([life = std::weak_ptr<const void>(life_), threads = threads_, client = client_,
                              accessToken = accessToken_, subject = std::move(subject), reason, done = std::move(done)] {
        // Stays false if either the token or the call throws; the exception itself goes no
        // further.
        bool reported = false;
        try {
            client.report(subject, reason, accessToken());
            reported = true;
        } catch (...) {
        }
        threads.postWhileAlive(life, [reported, done] {
            if (done) done(reported);
        });
    });
}

} // namespace vantorel
