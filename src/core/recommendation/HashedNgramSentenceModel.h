#pragma once

#include <QString>

#include <optional>
#include <vector>

// The on-device sentence model: no packaged model with weights exists here, so a deterministic
// hashed n-gram model stands in. It measures shared wording, not meaning. Text is NFKC
// case-folded; Latin words and their character trigrams, Han characters and their bigrams are
// each hashed (SHA-256) to one of 256 signed buckets; the sum is L2-normalised.
namespace HashedNgramSentenceModel {

inline constexpr int revision = 1;
inline constexpr int dimension = 256;

// "en" or "zh-Hans" by the script of the letters: any kana or Hangul gives none; more Han than
// Latin gives "zh-Hans"; else any Latin gives "en"; else none.
std::optional<QString> language(const QString& text);
// "apple-sentence:<language>:1:256", the space the model's vectors live in.
QString space(const QString& language);
// The raw (unnormalised) bucket sums; all zeros when the text has no feature.
std::vector<double> encode(const QString& text);
// The features the text is made of, in order (for tests and diagnostics).
std::vector<QString> features(const QString& text);

} // namespace HashedNgramSentenceModel
