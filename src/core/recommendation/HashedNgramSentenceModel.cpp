#include "core/recommendation/HashedNgramSentenceModel.h"

#include <QChar>
#include <QCryptographicHash>
#include <QList>

namespace HashedNgramSentenceModel {

namespace {

bool isHan(char32_t c) { return QChar::script(c) == QChar::Script_Han; }

bool isLatin(char32_t c) { return QChar::script(c) == QChar::Script_Latin; }

bool isKanaOrHangul(char32_t c)
{
    const auto script = QChar::script(c);
    return script == QChar::Script_Hiragana || script == QChar::Script_Katakana
        || script == QChar::Script_Hangul;
}

QString prepared(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

QString ucs(const std::vector<char32_t>& run, std::size_t from, std::size_t count)
{
    return QString::fromUcs4(run.data() + from, qsizetype(count));
}

} // namespace

std::optional<QString> language(const QString& text)
{
    int han = 0;
    int latin = 0;
    for (const char32_t c : text.toUcs4()) {
        if (!QChar::isLetter(c))
            continue;
        if (isKanaOrHangul(c))
            return std::nullopt;
        if (isHan(c))
            ++han;
        else if (isLatin(c))
            ++latin;
    }
    if (han > latin)
        return QStringLiteral("zh-Hans");
    if (latin > 0)
        return QStringLiteral("en");
    return std::nullopt;
}

QString space(const QString& language)
{
    return QStringLiteral("apple-sentence:%1:%2:%3").arg(language).arg(revision).arg(dimension);
}

std::vector<QString> features(const QString& text)
{
    std::vector<QString> result;
    std::vector<char32_t> word;
    std::vector<char32_t> hanRun;
    const auto flushWord = [&] {
        if (word.empty())
            return;
        result.push_back(QStringLiteral("w:") + ucs(word, 0, word.size()));
        std::vector<char32_t> padded { U'#' };
        padded.insert(padded.end(), word.begin(), word.end());
        padded.push_back(U'#');
        for (std::size_t i = 0; i + 3 <= padded.size(); ++i)
            result.push_back(QStringLiteral("t:") + ucs(padded, i, 3));
        word.clear();
    };
    const auto flushHan = [&] {
        for (std::size_t i = 0; i < hanRun.size(); ++i) {
            result.push_back(QStringLiteral("h:") + ucs(hanRun, i, 1));
            if (i + 1 < hanRun.size())
                result.push_back(QStringLiteral("b:") + ucs(hanRun, i, 2));
        }
        hanRun.clear();
    };
    for (const char32_t c : prepared(text).toUcs4()) {
        if (isHan(c)) {
            flushWord();
            hanRun.push_back(c);
        } else if (QChar::isLetterOrNumber(c) || QChar::category(c) == QChar::Mark_NonSpacing) {
            flushHan();
            word.push_back(c);
        } else {
            flushWord();
            flushHan();
        }
    }
    flushWord();
    flushHan();
    return result;
}

std::vector<double> encode(const QString& text)
{
    std::vector<double> buckets(dimension, 0.0);
    for (const QString& feature : features(text)) {
        const QByteArray digest = QCryptographicHash::hash(feature.toUtf8(), QCryptographicHash::Sha256);
        const auto bucket = std::size_t(static_cast<unsigned char>(digest[0]));
        const double sign = (static_cast<unsigned char>(digest[1]) & 0x80) ? -1.0 : 1.0;
        buckets[bucket] += sign;
    }
    return buckets;
}

} // namespace HashedNgramSentenceModel
