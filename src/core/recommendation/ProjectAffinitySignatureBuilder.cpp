#include "core/recommendation/ProjectAffinitySignature.h"

#include "core/recommendation/ProjectAffinityResolver.h"

#include "core/visual/VisualContextMetadata.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <map>

namespace {

constexpr qsizetype subjectKeyLimit = 256;
constexpr qsizetype visualSubjectLimit = 200;
constexpr size_t maximumSubjects = 64;

QString graphemePrefixWhole(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (qsizetype seen = 0; seen < count; ++seen) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text;
        position = next;
    }
    return text.left(position);
}

QString graphemePrefix(const QString& text, qsizetype count)
{
    // The finder reads the whole text it is given: a window well past `count` characters
    // gives the same breaks before its end (the rules look back), the whole text only when
    // the characters are longer than the window allows.
    const qsizetype window = count * 32;
    const bool windowed = text.size() > window;
    const QString read = windowed ? text.left(window) : text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, read);
    qsizetype position = 0;
    for (qsizetype seen = 0; seen < count; ++seen) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1 || (windowed && next >= window))
            return windowed ? graphemePrefixWhole(text, count) : text;
        position = next;
    }
    return text.left(position);
}

bool isIdeographic(char32_t c)
{
    return QChar::script(c) == QChar::Script_Han || c == 0x3006 || c == 0x3007
        || (c >= 0x3021 && c <= 0x3029);
}

bool isNumber(char32_t c) { return QChar::isNumber(c); }

bool isWhiteSpace(char32_t c) { return QChar::isSpace(c); }

bool plainBefore(const QString& a, const QString& b)
{
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

// The key an overlap carries, with its activity; equal sources share one part of the time.
struct Source {
    QString key; // empty: no key
    bool isInactive = false;

    QString identity() const { return (isInactive ? QStringLiteral("I") : QStringLiteral("A")) + key; }
};

// Everything sourceOf reads, as one text.
QString signalKey(const CapturedActivityEvent& event)
{
    const bool active = event.eventType == CapturedActivityEventType::appActive
        || event.eventType == CapturedActivityEventType::urlActive;
    if (!active)
        return QStringLiteral("I");
    QString key = QStringLiteral("A");
    const auto part = [&](const std::optional<QString>& text) {
        key.append(text ? QStringLiteral("\x1F"
                                         "1")
                    + *text
                        : QStringLiteral("\x1F"
                                         "0"));
    };
    part(event.bundleId);
    part(event.appName);
    part(event.windowTitle);
    part(event.browserTitle);
    for (const auto& [name, value] : event.metadata) {
        if (name.startsWith(QLatin1String("visual_context_")))
            key.append(QStringLiteral("\x1E") + name + QStringLiteral("\x1F") + value);
    }
    return key;
}

Source sourceOf(const CapturedActivityEvent& event)
{
    Source source;
    source.isInactive = event.eventType != CapturedActivityEventType::appActive
        && event.eventType != CapturedActivityEventType::urlActive;
    if (source.isInactive)
        return source;
    const QString appToken = ProjectAffinitySignature::normalizedToken(
        event.bundleId ? *event.bundleId : event.appName.value_or(QString()));
    QString title;
    for (const auto* candidate : { &event.windowTitle, &event.browserTitle }) {
        if (*candidate && !(*candidate)->trimmed().isEmpty()) {
            title = **candidate;
            break;
        }
    }
    const std::vector<QString> subjects
        = ProjectAffinitySignature::normalizedTitleSubjects(title, event.appName.value_or(QString()));
    QStringList joinedList;
    for (const QString& subject : subjects)
        joinedList.append(subject);
    const QString joined = joinedList.join(QStringLiteral(" / "));
    if (!subjects.empty())
        source.key = appToken + QStringLiteral(" | ") + graphemePrefix(joined, subjectKeyLimit);

    const auto evidence = VisualContextMetadata::validatedEvidence(event.metadata);
    if (evidence && evidence->role == VisualContextEvidenceRole::workTopic
        && evidence->provenance.has_value()) {
        const QString topic = ProjectAffinitySignature::normalizedToken(evidence->name);
        if (!ProjectAffinityResolver::subject(joined, topic)) {
            QStringList parts;
            const QString cut = graphemePrefix(joined, visualSubjectLimit);
            if (!cut.isEmpty())
                parts.append(cut);
            if (!topic.isEmpty())
                parts.append(topic);
            source.key = appToken + QStringLiteral(" | visual-topic | ") + parts.join(QStringLiteral(" / "));
        }
    }
    return source;
}

// The sources of the signals this thread worked out lately: a block's events are read again
// at every sample while its inspector is open, and a title may be a hundred kilobytes long.
Source rememberedSourceOf(const QString& signal, const CapturedActivityEvent& event)
{
    thread_local QHash<QString, Source> remembered;
    thread_local qsizetype rememberedLength = 0;
    if (const auto found = remembered.constFind(signal); found != remembered.constEnd())
        return *found;
    Source source = sourceOf(event);
    if (remembered.size() >= 512 || rememberedLength > 8 * 1024 * 1024) {
        remembered.clear();
        rememberedLength = 0;
    }
    rememberedLength += signal.size() + source.key.size();
    remembered.insert(signal, source);
    return source;
}

} // namespace

QString ProjectAffinitySignature::normalizedToken(const QString& text)
{
    // Plain ASCII needs no decomposition: lower case, and runs of anything but letters and
    // digits become single spaces.
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    QString result;
    result.reserve(text.size());
    bool pendingSpace = false;
    // Characters are appended in place: a window title may be a hundred kilobytes long.
    const auto keep = [&](char32_t scalar) {
        if (pendingSpace && !result.isEmpty())
            result.append(QLatin1Char(' '));
        pendingSpace = false;
        if (QChar::requiresSurrogates(scalar)) {
            result.append(QChar(QChar::highSurrogate(scalar)));
            result.append(QChar(QChar::lowSurrogate(scalar)));
        } else {
            result.append(QChar(char16_t(scalar)));
        }
    };
    if (ascii) {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
                keep(u);
            else if (u >= 'A' && u <= 'Z')
                keep(u + 32);
            else
                pendingSpace = true;
        }
        return result;
    }
    // Case and diacritics fold away; marks left after decomposition are the diacritics.
    const QString decomposed = text.toLower().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed[i];
        char32_t scalar = c.unicode();
        const bool pair = c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed[i + 1].isLowSurrogate();
        if (pair)
            scalar = QChar::surrogateToUcs4(c, decomposed[i + 1]);
        if (QChar::category(scalar) != QChar::Mark_NonSpacing) {
            folded.append(c);
            if (pair)
                folded.append(decomposed[i + 1]);
        }
        if (pair)
            ++i;
    }
    const QString composed = folded.normalized(QString::NormalizationForm_C);
    for (qsizetype i = 0; i < composed.size(); ++i) {
        const QChar c = composed[i];
        char32_t scalar = c.unicode();
        if (c.isHighSurrogate() && i + 1 < composed.size() && composed[i + 1].isLowSurrogate())
            scalar = QChar::surrogateToUcs4(c, composed[++i]);
        else if (c.isSurrogate())
            scalar = QChar::ReplacementCharacter; // as toUcs4 reads a lone half
        if (QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar) || isIdeographic(scalar))
            keep(scalar);
        else
            pendingSpace = true;
    }
    return result;
}

bool ProjectAffinitySignature::looksLikeDate(const QString& token)
{
    int numbers = 0;
    for (const char32_t c : token.toUcs4()) {
        if (isNumber(c))
            ++numbers;
        else if (!isWhiteSpace(c))
            return false;
    }
    return numbers >= 6;
}

bool ProjectAffinitySignature::looksLikeAppSuffix(const QString& token, const QString& normalizedApp)
{
    if (normalizedApp.isEmpty())
        return false;
    if (token == normalizedApp)
        return true;
    const QString prefix = normalizedApp + QLatin1Char(' ');
    if (!token.startsWith(prefix))
        return false;
    const QString rest = token.mid(prefix.size());
    if (rest == QStringLiteral("窗口") || rest == QLatin1String("window"))
        return true;
    const QList<uint> scalars = rest.toUcs4();
    return std::all_of(scalars.begin(), scalars.end(), [](uint c) { return isNumber(c) || isWhiteSpace(c); });
}

std::vector<QString> ProjectAffinitySignature::normalizedTitleSubjects(
    const QString& title, const QString& appName)
{
    static const std::array<QString, 6> generic {
        QStringLiteral("new conversation"),
        QStringLiteral("new tab"),
        QStringLiteral("untitled"),
        QStringLiteral("新对话"),
        QStringLiteral("新标签页"),
        QStringLiteral("未命名"),
    };
    QStringList pieces { title };
    for (const QString& separator : { QStringLiteral(" \u2014 "), QStringLiteral(" \u2013 "),
             QStringLiteral(" - "), QStringLiteral(" | ") }) {
        QStringList next;
        for (const QString& piece : pieces)
            next.append(piece.split(separator));
        pieces = std::move(next);
    }
    const QString app = normalizedToken(appName);
    std::vector<QString> subjects;
    for (const QString& piece : pieces) {
        const QString token = normalizedToken(piece);
        if (token.isEmpty() || std::find(generic.begin(), generic.end(), token) != generic.end()
            || looksLikeDate(token) || looksLikeAppSuffix(token, app))
            continue;
        if (std::find(subjects.begin(), subjects.end(), token) == subjects.end())
            subjects.push_back(token);
    }
    return subjects;
}

ProjectAffinitySignature ProjectAffinitySignature::make(
    const std::vector<CapturedActivityOverlap>& overlaps, double blockDuration)
{
    struct Delta {
        QString identity;
        int delta;
    };
    std::map<qint64, std::vector<Delta>> boundaries; // milliseconds since 1970
    QHash<QString, Source> sources;
    // Events that look alike (one application, one title) give one source; it is worked
    // out once.
    QHash<QString, QString> identityBySignal;
    for (const CapturedActivityOverlap& overlap : overlaps) {
        const CapturedActivityEvent& event = *overlap.event;
        QString signal = signalKey(event);
        auto known = identityBySignal.constFind(signal);
        if (known == identityBySignal.constEnd()) {
            Source source = rememberedSourceOf(signal, event);
            known = identityBySignal.insert(std::move(signal), source.identity());
            sources.insert(*known, std::move(source));
        }
        const QString& identity = *known;
        boundaries[overlap.start.toMSecsSinceEpoch()].push_back({ identity, +1 });
        boundaries[overlap.end.toMSecsSinceEpoch()].push_back({ identity, -1 });
    }

    QHash<QString, int> active;
    std::map<QString, double> keySeconds;
    double observed = 0;
    std::optional<qint64> previous;
    for (const auto& [at, deltas] : boundaries) {
        if (previous && !active.isEmpty()) {
            const bool anyInactive = std::any_of(active.keyBegin(), active.keyEnd(),
                [&](const QString& identity) { return sources.value(identity).isInactive; });
            if (!anyInactive) {
                const double seconds = static_cast<double>(at - *previous) / 1000.0;
                observed += seconds;
                const double share = seconds / static_cast<double>(active.size());
                for (auto it = active.keyBegin(); it != active.keyEnd(); ++it) {
                    const Source& source = sources[*it];
                    if (!source.key.isEmpty())
                        keySeconds[source.key] += share;
                }
            }
        }
        for (const Delta& delta : deltas) {
            const int count = active.value(delta.identity, 0) + delta.delta;
            if (count < 1)
                active.remove(delta.identity);
            else
                active.insert(delta.identity, count);
        }
        previous = at;
    }

    std::vector<WeightedToken> weights;
    weights.reserve(keySeconds.size());
    for (const auto& [key, seconds] : keySeconds)
        weights.push_back({ key, observed > 0 ? seconds / observed : 0.0 });
    std::sort(weights.begin(), weights.end(), [](const WeightedToken& a, const WeightedToken& b) {
        if (a.weight != b.weight)
            return a.weight > b.weight;
        return plainBefore(a.value, b.value);
    });
    if (weights.size() > maximumSubjects)
        weights.resize(maximumSubjects);

    ProjectAffinitySignature signature;
    signature.titleSubjects = std::move(weights);
    signature.evidenceVersion = currentEvidenceVersion;
    signature.observedDuration = observed;
    signature.blockDuration = blockDuration;
    return signature;
}
