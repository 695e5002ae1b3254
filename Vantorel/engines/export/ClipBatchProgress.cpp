/*
 * Turns the running counts of a clip batch into a bar fraction and a translated status line, both
 * held to the batch's total.
 */
#include "engines/export/ClipBatchProgress.h"

#include <algorithm>
#include <numeric>

#include "services/AppLanguage.h"

namespace vantorel {

double ClipBatchProgress::fraction() const {
    if (total < 1) return 0;
    // Clips in flight add their share: 2 completed of 5 with 0.5 and 0.25 in flight gives 2.75 / 5
    // = 0.55.
    const double done = completed + std::accumulate(inFlight.begin(), inFlight.end(), 0.0);
    return std::clamp(done / total, 0.0, 1.0);
}

std::string ClipBatchProgress::text(const char* format) const {
    if (isFinishing) return AppLanguage::utf8("Finishing up…");
    if (total <= 0) return AppLanguage::utf8("Preparing…");
    // The clip being shown: the first in flight, and never past the last.
    const long long shown = std::min<long long>(total, completed + std::max<long long>(1, std::ssize(inFlight)));
    return AppLanguage::string(format, std::nullopt, {shown, static_cast<long long>(total)}).toStdString();
}

std::string ClipBatchProgress::label() const { return text("Preparing clip %1$lld of %2$lld"); }

std::string ClipBatchProgress::shortLabel() const { return text("Preparing %1$lld of %2$lld"); }

} // namespace vantorel
