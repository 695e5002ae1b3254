#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>
#include <vector>

#include "records/Clip.h"
#include "records/Moment.h"

namespace vantorel {

// The report page drawn into PDF bytes; none when no PDF painter could be made. Any thread.
std::optional<QByteArray> renderAnalysisReport(const std::vector<Clip>& clips, const std::vector<Moment>& moments,
                                               const QDateTime& generatedAt);
// "Generated: " text of the report: the long date and the short time of the user's locale.
QString reportDateText(const QDateTime& generatedAt);

} // namespace vantorel
