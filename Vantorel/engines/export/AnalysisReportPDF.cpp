#include "engines/export/AnalysisReportPDF.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "export/AnalysisReportLayout.h"

namespace vantorel {

namespace {

// One device unit per point, so the layout's coordinates are the page's.
constexpr int kPointsPerInch = 72;

QFont reportFont(const AnalysisReportLayout::TextLine& line) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(line.pointSize);
    font.setBold(line.bold);
    // Without shaping no ligature is drawn, so the PDF's text reads back as it was typed
    // ("offensif", not "o\uFB00ensif").
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace

QString reportDateText(const QDateTime& generatedAt) {
    const QLocale locale;
    return locale.toString(generatedAt.date(), QLocale::LongFormat) + QStringLiteral(" ") +
           locale.toString(generatedAt.time(), QLocale::ShortFormat);
}

std::optional<QByteArray> renderAnalysisReport(const std::vector<Clip>& clips, const std::vector<Moment>& moments,
                                               const QDateTime& generatedAt) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPointsPerInch);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer)) return std::nullopt;
        const auto width = [&writer](const std::string& text, double pointSize, bool bold) {
            return QFontMetricsF(reportFont({{}, pointSize, bold}), &writer).horizontalAdvance(QString::fromStdString(text));
        };
        const auto lines = AnalysisReportLayout::lines(clips, moments, reportDateText(generatedAt).toStdString(), width);
        for (const auto& line : lines) {
            const QFont font = reportFont(line);
            painter.setFont(font);
            painter.setPen(line.gray ? QColor::fromRgbF(0.5, 0.5, 0.5) : QColor(Qt::black));
            // The layout gives the lower-left corner from the page's bottom; the painter's origin is
            // the top-left and it places text by its baseline.
            const double baseline = AnalysisReportLayout::kPageHeight - line.y - QFontMetricsF(font, &writer).descent();
            painter.drawText(QPointF(line.x, baseline), QString::fromStdString(line.text));
        }
        if (!painter.end()) return std::nullopt;
    }
    return bytes;
}

} // namespace vantorel
