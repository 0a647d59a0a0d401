#include "timeline/WorkContextAnchor.h"

#include "core/recognition/EventLabelAppCatalog.h"
#include "core/text/PerceivedCharacters.h"
#include "timeline/TextLowering.h"
#include "timeline/UnitPairTable.h"

#include <algorithm>
#include <bitset>

namespace TimeBlockDraftGenerator {

namespace {

bool isMark(char32_t c)
{
    // The first mark is U+0300.
    if (c < 0x300)
        return false;
    const auto category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

bool isLetterOrMark(char32_t c) { return QChar::isLetter(c) || isMark(c); }

bool isAlphanumeric(char32_t c) { return QChar::isLetterOrNumber(c) || isMark(c); }

// A project name of one character (counted as the user sees it: an emoji or an ideograph
// outside the basic plane is one) would match too many titles.
bool isMatchableName(const QString& trimmed) { return PerceivedCharacters::count(trimmed) >= 2; }

// Appends one code point without building a string for it.
void appendCodePoint(QString& text, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        text.append(QChar(QChar::highSurrogate(c)));
        text.append(QChar(QChar::lowSurrogate(c)));
    } else {
        text.append(QChar(static_cast<char16_t>(c)));
    }
}

// Case and diacritic folding: decomposed, marks dropped, case folded.
QString folded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (const char32_t c : decomposed.toUcs4()) {
        if (!isMark(c))
            appendCodePoint(result, c);
    }
    return result.toCaseFolded();
}

std::optional<QString> anchorOfTitle(
    const QString& text, const std::vector<Theme>& themes, const QSet<QString>& applicationTokens)
{
    const QString foldedText = folded(text);
    for (const Theme& theme : themes) {
        const QString name = theme.name.trimmed();
        if (!isMatchableName(name))
            continue;
        if (foldedText.contains(name, Qt::CaseInsensitive))
            return QStringLiteral("project:") + theme.id.toString(QUuid::WithoutBraces).toLower();
    }
    const QSet<QString>& generic = genericContextTokens();
    for (const QString& token : materialTokens(text)) {
        if (!applicationTokens.contains(token) && !generic.contains(token))
            return QStringLiteral("title:") + token;
    }
    return std::nullopt;
}

// Calls `f` with the code points of a text as QString::toUcs4 yields them: pairs joined, lone
// surrogates as the replacement character.
template <typename F>
void forEachCodePoint(QStringView text, F&& f)
{
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = units[i];
        if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            f(QChar::surrogateToUcs4(u, units[i + 1]), i, 2);
            ++i;
        } else if (QChar::isSurrogate(u)) {
            f(char32_t(QChar::ReplacementCharacter), i, 1);
        } else {
            f(char32_t(u), i, 1);
        }
    }
}

// `folded` without the intermediate list of code points; ASCII text has no marks and is its
// own decomposition, and a decomposition without marks or lone surrogates is kept whole.
QString foldedQuickly(const QString& text)
{
    if (QtPrivate::isAscii(QStringView(text)))
        return TextLowering::caseFolded(text);
    QString decomposed = text.normalized(QString::NormalizationForm_D);
    bool changes = false;
    const char16_t* decomposedUnits = QStringView(decomposed).utf16();
    forEachCodePoint(decomposed, [&](char32_t c, qsizetype at, qsizetype units) {
        changes = changes || isMark(c) || (units == 1 && decomposedUnits[at] != c);
    });
    if (!changes)
        return TextLowering::caseFolded(decomposed);
    QString result;
    result.reserve(decomposed.size());
    forEachCodePoint(decomposed, [&](char32_t c, qsizetype, qsizetype) {
        if (!isMark(c))
            appendCodePoint(result, c);
    });
    return std::move(result).toCaseFolded();
}

// Text of ASCII, CJK unified ideographs and the first CJK symbols, whose units have no
// decomposition, are no marks and fold (in either folding) and lower to themselves but for
// ASCII capitals: folding it is lowering it.
bool isPlainText(const QString& text)
{
    const char16_t* units = QStringView(text).utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = units[i];
        if (!(u < 0x80 || (u >= 0x3000 && u <= 0x3029) || (u >= 0x4E00 && u <= 0x9FFF)))
            return false;
    }
    return true;
}

// Marks a code unit that no folded name holds.
constexpr char16_t unmatchable = 0xD800;

// A code unit as a case-insensitive search compares it, when that is a code unit of its own
// (neither a surrogate nor folded outside the basic plane).
std::optional<char16_t> searchFoldedUnit(char16_t u)
{
    if (QChar::isSurrogate(u))
        return std::nullopt;
    const char32_t f = QChar::toCaseFolded(char32_t(u));
    if (f > 0xFFFF || QChar::isSurrogate(f))
        return std::nullopt;
    return char16_t(f);
}

// The text folded unit by unit. A plain search of a name folded the same way then finds what
// a case-insensitive search of the name finds, as long as the name holds no surrogate:
// surrogates (and units folding outside the basic plane) never match such a name. Detaches
// only when a unit changes.
QString searchFolded(const QString& text)
{
    QString result = text;
    char16_t* data = nullptr;
    const char16_t* units = QStringView(text).utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = units[i];
        char16_t f = u;
        if (u < 0x80)
            f = u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u;
        else if (!QChar::isSurrogate(u))
            f = searchFoldedUnit(u).value_or(unmatchable);
        if (f == u)
            continue;
        if (!data)
            data = reinterpret_cast<char16_t*>(result.data());
        data[i] = f;
    }
    return result;
}

// Texts compared by their code units, for lookups with a view.
struct ByUnits {
    bool operator()(QStringView a, QStringView b) const { return a.compare(b) < 0; }
};

const std::vector<QString>& sortedGenericContextTokens()
{
    static const std::vector<QString> tokens = [] {
        std::vector<QString> list(genericContextTokens().begin(), genericContextTokens().end());
        std::sort(list.begin(), list.end(), ByUnits());
        return list;
    }();
    return tokens;
}

// The first unit and the length of each generic token, which rule most tokens out unsearched.
struct GenericTokenShapes {
    static constexpr qsizetype maxLength = 31;
    std::bitset<128 * (maxLength + 1)> present;

    static size_t slot(char16_t first, qsizetype length) { return size_t(first) * (maxLength + 1) + size_t(length); }
    bool mayHold(QStringView token) const
    {
        const char16_t first = token.utf16()[0];
        return first >= 128 || token.size() > maxLength || present.test(slot(first, token.size()));
    }
};

const GenericTokenShapes& genericTokenShapes()
{
    static const GenericTokenShapes shapes = [] {
        GenericTokenShapes all;
        for (const QString& token : sortedGenericContextTokens()) {
            if (!token.isEmpty() && token.utf16()[0] < 128 && token.size() <= GenericTokenShapes::maxLength)
                all.present.set(GenericTokenShapes::slot(token.utf16()[0], token.size()));
        }
        return all;
    }();
    return shapes;
}

// `token` is not empty.
bool isGenericContextToken(QStringView token)
{
    if (!genericTokenShapes().mayHold(token))
        return false;
    const auto& tokens = sortedGenericContextTokens();
    return std::binary_search(tokens.begin(), tokens.end(), token, ByUnits());
}

// "title:" and the first material token of `lower` (a text lower-cased) that is neither one
// of `applicationTokens` nor generic. A token is a stretch of alphanumeric code points of the
// lower-cased text, so it is read as a view of that text.
std::optional<QString> titleAnchor(const QString& lower, const std::vector<QString>& applicationTokens)
{
    std::optional<QString> found;
    qsizetype start = -1;
    qsizetype end = 0;
    bool hasLetter = false;
    bool hasNonAscii = false;
    qsizetype length = 0;
    const auto flush = [&] {
        if (start >= 0 && hasLetter && (length >= 3 || hasNonAscii)) {
            const QStringView token = QStringView(lower).sliced(start, end - start);
            const bool ofApplication = std::any_of(applicationTokens.begin(), applicationTokens.end(),
                [&](const QString& t) { return QStringView(t) == token; });
            if (!ofApplication && !isGenericContextToken(token)) {
                QString anchor;
                anchor.reserve(6 + token.size());
                anchor.append(u"title:");
                anchor.append(token);
                found = std::move(anchor);
            }
        }
        start = -1;
        hasLetter = hasNonAscii = false;
        length = 0;
    };
    // The code points as forEachCodePoint yields them, up to the first anchor.
    const char16_t* units = QStringView(lower).utf16();
    const qsizetype size = lower.size();
    for (qsizetype i = 0; i < size && !found;) {
        const char16_t u = units[i];
        char32_t c = u;
        qsizetype width = 1;
        if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            c = QChar::surrogateToUcs4(u, units[i + 1]);
            width = 2;
        } else if (QChar::isSurrogate(u)) {
            c = char32_t(QChar::ReplacementCharacter);
        }
        if (!isAlphanumeric(c)) {
            flush();
        } else {
            if (start < 0)
                start = i;
            end = i + width;
            ++length;
            hasLetter = hasLetter || isLetterOrMark(c);
            hasNonAscii = hasNonAscii || c >= 128;
        }
        i += width;
    }
    if (!found)
        flush();
    return found;
}

std::optional<QString> hostAnchor(const CapturedActivityEvent& event)
{
    if (event.url) {
        const QString host = event.url->host().toLower();
        const QStringList parts = host.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        if (parts.size() > 2 && !genericHostPrefixes().contains(parts.front()))
            return QStringLiteral("host:") + host;
    }
    return std::nullopt;
}

} // namespace

QStringList materialTokens(const QString& text)
{
    QStringList tokens;
    QString piece;
    bool hasLetter = false;
    bool hasNonAscii = false;
    qsizetype length = 0;
    const auto flush = [&] {
        if (!piece.isEmpty() && hasLetter && (length >= 3 || hasNonAscii))
            tokens.append(piece);
        piece.clear();
        hasLetter = hasNonAscii = false;
        length = 0;
    };
    const QString lower = text.toLower();
    for (const char32_t c : lower.toUcs4()) {
        if (!isAlphanumeric(c)) {
            flush();
            continue;
        }
        appendCodePoint(piece, c);
        ++length;
        hasLetter = hasLetter || isLetterOrMark(c);
        hasNonAscii = hasNonAscii || c >= 128;
    }
    flush();
    return tokens;
}

const QSet<QString>& genericContextTokens()
{
    // "cpp" is the language of our own sources, which fills the titles of the developers'
    // own editor and build windows.
    static const QSet<QString> tokens { "app", "application", "browser", "dashboard", "document", "editor",
        "file", "finder", "home", "main", "new", "page", "project", "quick", "search", "settings",
        "spotlight", "system", "tab", "untitled", "view", "window", "workspace", "the", "and", "for", "with",
        "from", "into", "using", "design", "prototype", "exploration", "architecture", "collaboration",
        "implementation", "research", "writing", "coding", "development", "planning", "communication",
        "meeting", "admin", "marketing", "entertainment", "personal", "package", "test", "tests", "lookup",
        "notch", "cpp" };
    return tokens;
}

const QSet<QString>& genericHostPrefixes()
{
    static const QSet<QString> prefixes { "www", "app", "apps", "docs", "developer", "mail", "search",
        "support", "help" };
    return prefixes;
}

std::optional<QString> workContextAnchor(const CapturedActivityEvent& event, const std::vector<Theme>& themes)
{
    if (EventLabelAppCatalog::isTimeAwareness(event.appName, event.bundleId))
        return std::nullopt;
    const QStringList appTokens = materialTokens(event.appName.value_or(QString()));
    const QSet<QString> applicationTokens(appTokens.begin(), appTokens.end());
    for (const auto* title : { &event.windowTitle, &event.browserTitle }) {
        if (!*title)
            continue;
        if (auto anchor = anchorOfTitle(**title, themes, applicationTokens))
            return anchor;
    }
    return hostAnchor(event);
}

WorkContextApplication WorkContextApplication::of(
    const std::optional<QString>& appName, const std::optional<QString>& bundleId)
{
    WorkContextApplication application;
    application.isTimeAwareness = EventLabelAppCatalog::isTimeAwareness(appName, bundleId);
    for (const QString& token : materialTokens(appName.value_or(QString()))) {
        if (std::find(application.tokens.begin(), application.tokens.end(), token) == application.tokens.end())
            application.tokens.push_back(token);
    }
    return application;
}

WorkContextAnchoring::WorkContextAnchoring(const std::vector<Theme>& themes)
{
    for (const Theme& theme : themes) {
        Name name { theme.name.trimmed(), QString(),
            QStringLiteral("project:") + theme.id.toString(QUuid::WithoutBraces).toLower() };
        if (!isMatchableName(name.trimmed))
            continue;
        QString folded = name.trimmed;
        for (qsizetype i = 0; i < folded.size(); ++i) {
            const auto unit = searchFoldedUnit(name.trimmed.utf16()[i]);
            if (!unit) {
                folded.clear();
                break;
            }
            if (*unit != folded.utf16()[i])
                folded[i] = QChar(*unit);
        }
        name.folded = folded;
        name.foldedIsAscii = QtPrivate::isAscii(QStringView(folded));
        name.pairKey = folded.isEmpty() ? -1 : UnitPairTable::keyOf(folded);
        m_names.push_back(std::move(name));
    }
}

std::optional<QString> WorkContextAnchoring::anchorOfTitle(
    const QString& text, const QString& lowered, const WorkContextApplication& application) const
{
    if (!m_names.empty()) {
        // Plain text folds to its lower case, which the search folding leaves as it is.
        const bool ascii = QtPrivate::isAscii(QStringView(text));
        const bool plain = ascii || isPlainText(text);
        const QString foldedText = plain ? lowered : foldedQuickly(text);
        const QString searched = plain ? lowered : searchFolded(foldedText);
        if (ascii) {
            // A folded name with a unit beyond ASCII cannot occur in ASCII text; the few others
            // are searched for directly.
            for (const Name& name : m_names) {
                const bool found = name.folded.isEmpty()
                    ? foldedText.contains(name.trimmed, Qt::CaseInsensitive)
                    : name.foldedIsAscii && QStringView(searched).contains(QStringView(name.folded));
                if (found)
                    return name.anchor;
            }
            return titleAnchor(lowered, application.tokens);
        }
        const UnitPairTable pairs(searched);
        for (const Name& name : m_names) {
            const bool found = name.folded.isEmpty()
                ? foldedText.contains(name.trimmed, Qt::CaseInsensitive)
                : pairs.mayHold(name.pairKey) && QStringView(searched).contains(QStringView(name.folded));
            if (found)
                return name.anchor;
        }
    }
    return titleAnchor(lowered, application.tokens);
}

LoweredTitles LoweredTitles::of(const CapturedActivityEvent& event)
{
    return { event.windowTitle ? TextLowering::loweredRemembered(*event.windowTitle) : QString(),
        event.browserTitle ? TextLowering::loweredRemembered(*event.browserTitle) : QString() };
}

std::optional<QString> WorkContextAnchoring::anchor(
    const CapturedActivityEvent& event, const WorkContextApplication& application) const
{
    return anchor(event, application, LoweredTitles::of(event));
}

std::optional<QString> WorkContextAnchoring::anchor(const CapturedActivityEvent& event,
    const WorkContextApplication& application, const LoweredTitles& lowered) const
{
    if (application.isTimeAwareness)
        return std::nullopt;
    if (event.windowTitle) {
        if (auto anchor = anchorOfTitle(*event.windowTitle, lowered.windowTitle, application))
            return anchor;
    }
    if (event.browserTitle) {
        if (auto anchor = anchorOfTitle(*event.browserTitle, lowered.browserTitle, application))
            return anchor;
    }
    return hostAnchor(event);
}

} // namespace TimeBlockDraftGenerator
