#include "state/ScreenCompanions.h"

namespace vantorel {

void CompareHost::Later::operator()(CompareHostSession* session) const {
    if (session) session->deleteLater();
}

CompareHost::~CompareHost() {
    if (session_) session_->tearDown();
}

void CompareHost::open(std::unique_ptr<CompareHostSession> session) {
    close();
    session_.reset(session.release());
    emit sessionChanged();
}

void CompareHost::close() {
    if (!session_) return;
    session_->tearDown();
    // The cover lets go of its view before the session goes.
    CompareHostSession* closing = session_.release();
    emit sessionChanged();
    closing->deleteLater();
}

} // namespace vantorel
