#include "app/dayplan/DayPlanReminderMarkdown.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace {

using Block = DayPlanReminderMarkdownBlock;

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString trimBlanks(QStringView text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start).toString();
}

bool isNewLine(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x0B) || c == QChar(0x0C) || c == QChar(0x85)
        || c == QChar(0x2028) || c == QChar(0x2029);
}

std::optional<Block> heading(const QString& line)
{
    qsizetype count = 0;
    while (count < line.size() && line[count] == u'#')
        ++count;
    if (count < 1 || count > 6 || count >= line.size() || !line[count].isSpace())
        return std::nullopt;
    static const QRegularExpression closing(QStringLiteral("\\s+#+$"));
    QString text = trimBlanks(QStringView(line).mid(count));
    text = trimBlanks(QString(text).replace(closing, QString()));
    if (text.isEmpty())
        return std::nullopt;
    return Block { Block::Kind::heading, int(count), 0, text };
}

std::optional<Block> orderedListItem(const QString& line)
{
    const qsizetype dot = line.indexOf(u'.');
    if (dot <= 0 || dot + 1 >= line.size() || !line[dot + 1].isSpace())
        return std::nullopt;
    const QStringView digits = QStringView(line).left(dot);
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const qlonglong number = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    const QString text = trimBlanks(QStringView(line).mid(dot + 1));
    if (text.isEmpty())
        return std::nullopt;
    return Block { Block::Kind::orderedListItem, 0, number, text };
}

std::optional<Block> unorderedListItem(const QString& line)
{
    if (line.size() < 3 || !(line[0] == u'-' || line[0] == u'*' || line[0] == u'+') || !line[1].isSpace())
        return std::nullopt;
    const QString text = trimBlanks(QStringView(line).mid(1));
    if (text.isEmpty())
        return std::nullopt;
    return Block { Block::Kind::unorderedListItem, 0, 0, text };
}

std::optional<Block> quote(const QString& line)
{
    if (line.isEmpty() || line[0] != u'>')
        return std::nullopt;
    const QString text = trimBlanks(QStringView(line).mid(1));
    if (text.isEmpty())
        return std::nullopt;
    return Block { Block::Kind::quote, 0, 0, text };
}

// --- inline parsing ---

struct Style {
    bool strong = false, emphasis = false, strike = false, link = false;
};

class InlineParser {
public:
    explicit InlineParser(std::vector<DayPlanReminderInlineRun>& out)
        : m_out(out)
    {
    }

    void parse(QStringView text, Style style)
    {
        QString pending;
        const auto flush = [&] {
            if (!pending.isEmpty())
                push(pending, style, false);
            pending.clear();
        };
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text[i];
            if (c == u'\\' && i + 1 < text.size() && text[i + 1].unicode() < 128
                && (text[i + 1].isPunct() || text[i + 1].isSymbol())) {
                pending += text[i + 1];
                i += 2;
                continue;
            }
            if (c == u'`') {
                qsizetype run = 0;
                while (i + run < text.size() && text[i + run] == u'`')
                    ++run;
                const QString fence(run, u'`');
                qsizetype close = i + run;
                while ((close = text.indexOf(fence, close)) >= 0) {
                    qsizetype after = close + run;
                    if (after < text.size() && text[after] == u'`') {
                        while (after < text.size() && text[after] == u'`')
                            ++after;
                        close = after;
                        continue;
                    }
                    break;
                }
                if (close >= 0) {
                    flush();
                    QString code = text.mid(i + run, close - i - run).toString().replace(u'\n', u' ');
                    if (code.size() >= 2 && code.front() == u' ' && code.back() == u' ' && !code.trimmed().isEmpty())
                        code = code.mid(1, code.size() - 2);
                    push(code, style, true);
                    i = close + run;
                } else {
                    pending += fence;
                    i += run;
                }
                continue;
            }
            if (c == u'<') {
                static const QRegularExpression autolink(
                    QStringLiteral("^<([A-Za-z][A-Za-z0-9+.-]{1,31}:[^<>\\s]*)>"));
                const auto match = autolink.match(text.mid(i));
                if (match.hasMatch()) {
                    flush();
                    Style linked = style;
                    linked.link = true;
                    push(match.captured(1), linked, false);
                    i += match.capturedLength(0);
                    continue;
                }
            }
            if (c == u'[') {
                if (const auto end = linkEnd(text, i)) {
                    flush();
                    Style linked = style;
                    linked.link = true;
                    parse(text.mid(i + 1, end->first - i - 1), linked);
                    i = end->second;
                    continue;
                }
            }
            if (c == u'~' && i + 1 < text.size() && text[i + 1] == u'~') {
                if (const auto close = closing(text, i, QStringLiteral("~~"))) {
                    flush();
                    Style struck = style;
                    struck.strike = true;
                    parse(text.mid(i + 2, *close - i - 2), struck);
                    i = *close + 2;
                    continue;
                }
            }
            if (c == u'*' || c == u'_') {
                qsizetype run = 0;
                while (i + run < text.size() && text[i + run] == c)
                    ++run;
                // An underscore inside a word is a letter, not emphasis.
                const bool intraword = c == u'_' && i > 0 && text[i - 1].isLetterOrNumber();
                bool matched = false;
                for (qsizetype n = std::min<qsizetype>(run, 3); n >= 1 && !intraword; --n) {
                    const QString delimiter(n, c);
                    const auto close = closing(text, i + run - n, delimiter);
                    if (!close)
                        continue;
                    if (c == u'_' && *close + n < text.size() && text[*close + n].isLetterOrNumber())
                        continue;
                    pending += QString(run - n, c);
                    flush();
                    Style inner = style;
                    if (n >= 2)
                        inner.strong = true;
                    if (n != 2)
                        inner.emphasis = true;
                    parse(text.mid(i + run, *close - i - run), inner);
                    i = *close + n;
                    matched = true;
                    break;
                }
                if (!matched) {
                    pending += QString(run, c);
                    i += run;
                }
                continue;
            }
            pending += c;
            ++i;
        }
        flush();
    }

private:
    // The closing delimiter: not after a blank, with something between.
    static std::optional<qsizetype> closing(QStringView text, qsizetype open, const QString& delimiter)
    {
        const qsizetype start = open + delimiter.size();
        if (start >= text.size() || text[start].isSpace())
            return std::nullopt;
        qsizetype at = start;
        while ((at = text.indexOf(delimiter, at)) >= 0) {
            const qsizetype after = at + delimiter.size();
            const bool longerRun = after < text.size() && text[after] == delimiter[0];
            if (at > start && !text[at - 1].isSpace() && !longerRun)
                return at;
            at = longerRun ? after : at + 1;
            while (longerRun && at < text.size() && text[at] == delimiter[0])
                ++at;
        }
        return std::nullopt;
    }

    // "[text](destination)": the position of "]" and the index after ")".
    static std::optional<std::pair<qsizetype, qsizetype>> linkEnd(QStringView text, qsizetype open)
    {
        int depth = 0;
        for (qsizetype j = open + 1; j < text.size(); ++j) {
            if (text[j] == u'\\') {
                ++j;
                continue;
            }
            if (text[j] == u'[')
                ++depth;
            else if (text[j] == u']' && depth-- == 0) {
                if (j == open + 1 || j + 1 >= text.size() || text[j + 1] != u'(')
                    return std::nullopt;
                const qsizetype close = text.indexOf(u')', j + 2);
                if (close < 0)
                    return std::nullopt;
                return std::pair { j, close + 1 };
            }
        }
        return std::nullopt;
    }

    void push(const QString& text, Style style, bool code)
    {
        if (text.isEmpty())
            return;
        DayPlanReminderInlineRun run { text, style.strong, style.emphasis, code, style.strike, style.link };
        if (!m_out.empty()) {
            DayPlanReminderInlineRun& last = m_out.back();
            DayPlanReminderInlineRun probe = last;
            probe.text = text;
            if (probe == run) {
                last.text += text;
                return;
            }
        }
        m_out.push_back(std::move(run));
    }

    std::vector<DayPlanReminderInlineRun>& m_out;
};

} // namespace

DayPlanReminderMarkdownDocument::DayPlanReminderMarkdownDocument(const QString& source)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= source.size(); ++i) {
        if (i == source.size() || isNewLine(source[i])) {
            lines << source.mid(start, i - start);
            start = i + 1;
        }
    }
    bool continues = false; // the previous line was non-empty and not a heading
    for (const QString& raw : lines) {
        const QString line = trimBlanks(raw);
        if (line.isEmpty()) {
            continues = false;
            continue;
        }
        std::optional<Block> block = heading(line);
        if (!block)
            block = orderedListItem(line);
        if (!block)
            block = unorderedListItem(line);
        if (!block)
            block = quote(line);
        if (block) {
            continues = block->kind != Block::Kind::heading;
            m_blocks.push_back(std::move(*block));
            continue;
        }
        if (continues && !m_blocks.empty())
            m_blocks.back().text += u'\n' + line;
        else
            m_blocks.push_back(Block { Block::Kind::paragraph, 0, 0, line });
        continues = true;
    }
}

QString DayPlanReminderMarkdownDocument::accessibilityValue() const
{
    QStringList lines;
    for (const Block& block : m_blocks) {
        QString prefix;
        switch (block.kind) {
        case Block::Kind::heading:
        case Block::Kind::paragraph:
            break;
        case Block::Kind::unorderedListItem:
            prefix = QStringLiteral("• ");
            break;
        case Block::Kind::orderedListItem:
            prefix = QString::number(block.number) + QStringLiteral(". ");
            break;
        case Block::Kind::quote:
            prefix = QStringLiteral("引用：");
            break;
        }
        lines << prefix + plainText(inlinePresentation(block.text));
    }
    return lines.join(u'\n');
}

std::vector<DayPlanReminderInlineRun> DayPlanReminderMarkdownDocument::inlinePresentation(const QString& text)
{
    std::vector<DayPlanReminderInlineRun> runs;
    InlineParser(runs).parse(text, {});
    return runs;
}

QString DayPlanReminderMarkdownDocument::plainText(const std::vector<DayPlanReminderInlineRun>& runs)
{
    QString text;
    for (const auto& run : runs)
        text += run.text;
    return text;
}
