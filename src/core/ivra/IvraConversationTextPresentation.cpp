#include "core/ivra/IvraConversationTextPresentation.h"

#include <QRegularExpression>

#include <set>

namespace IvraConversationTextPresentation {

namespace {

struct Rule {
    QRegularExpression pattern;
    QString replacement;
};

// Compiled once; \s and \d in their Unicode sense.
const std::vector<Rule>& cleanupRules()
{
    static const std::vector<Rule> rules = [] {
        const auto options = QRegularExpression::UseUnicodePropertiesOption;
        return std::vector<Rule> {
            { QRegularExpression(QStringLiteral("(?<![A-Za-z0-9])[bt]\\d+(?![A-Za-z0-9])"), options), QString() },
            { QRegularExpression(QStringLiteral("[，,]\\s*(?=[）)])"), options), QString() },
            { QRegularExpression(QStringLiteral("[（(]\\s*[）)]"), options), QString() },
            { QRegularExpression(QStringLiteral("[、，,](?:\\s*[、，,])+"), options), QString() },
            { QRegularExpression(QStringLiteral("\\s+[、，,](?=\\s|[。；;）)])"), options), QString() },
            { QRegularExpression(QStringLiteral("[ \\t]{2,}"), options), QStringLiteral(" ") },
            { QRegularExpression(QStringLiteral("[ \\t]+\\n"), options), QStringLiteral("\n") },
        };
    }();
    return rules;
}

} // namespace

QString visibleBody(const IvraMessage& message)
{
    if (message.role == IvraMessageRole::user)
        return message.body;
    QString text = message.body;
    for (const Rule& rule : cleanupRules())
        text.replace(rule.pattern, rule.replacement);
    return text.trimmed();
}

std::optional<QString> sourceSummary(const IvraMessage& message)
{
    if (message.role == IvraMessageRole::user)
        return std::nullopt;
    std::set<std::pair<int, QString>> distinct;
    for (const IvraMessageSource& source : message.sources)
        distinct.insert({ int(source.kind), source.key });
    static const std::pair<IvraSourceKind, const char*> labels[] = {
        { IvraSourceKind::timeBlock, "个时间块" },
        { IvraSourceKind::todo, "项 Todo" },
        { IvraSourceKind::project, "个 Project" },
        { IvraSourceKind::dailyReview, "条日反馈" },
        { IvraSourceKind::weeklyFeedback, "条周反馈" },
        { IvraSourceKind::surface, "处当前页面" },
    };
    QStringList parts;
    for (const auto& [kind, label] : labels) {
        const auto count = std::count_if(
            distinct.begin(), distinct.end(), [kind](const auto& pair) { return pair.first == int(kind); });
        if (count > 0)
            parts.append(QString::number(count) + u' ' + QString::fromUtf8(label));
    }
    if (parts.isEmpty())
        return std::nullopt;
    return QStringLiteral("依据 · ") + parts.join(QStringLiteral(" · "));
}

QString unavailableText(const std::optional<IvraTurnErrorCategory>& category)
{
    if (category == IvraTurnErrorCategory::interrupted)
        return QStringLiteral("上次回应被中断。你的消息已保存在本机。");
    return QStringLiteral("Ivra 对话目前不可用。你的消息已保存在本机。");
}

} // namespace IvraConversationTextPresentation
