#include "app/weeklyfeedback/WeeklyFeedbackReportCopy.h"

#include <QStringList>

namespace {

QString sectionText(const QString& title, const WeeklyFeedbackReportSection& section)
{
    QStringList lines;
    for (const QString& line : { title, section.headline, section.body }) {
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString WeeklyFeedbackReportCopy::plainText(const WeeklyFeedbackReport& report)
{
    const QString blank = QStringLiteral("\n\n");
    QStringList blocks { QStringLiteral("AI 的看法 · 基于本周事实与用户记录"), QStringLiteral("它可能不完全对，但应该值得你判断") };
    if (report.overallView)
        blocks << sectionText(QStringLiteral("本周的变化"), *report.overallView);
    if (!report.insights.empty()) {
        blocks << QStringLiteral("Ivra 的理解");
        for (const auto& insight : report.insights)
            blocks << sectionText(QString(), insight.section);
    }
    if (!report.suggestions.empty()) {
        QStringList entries { QStringLiteral("下周值得考虑") };
        for (const auto& suggestion : report.suggestions) {
            QStringList lines;
            if (!suggestion.text.isEmpty())
                lines << suggestion.text;
            if (!suggestion.rationale.isEmpty())
                lines << suggestion.rationale;
            entries << lines.join(QLatin1Char('\n'));
        }
        blocks << entries.join(blank);
    }
    return blocks.join(blank);
}
