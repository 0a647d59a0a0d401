#pragma once

#include <QString>

#include <memory>

// Orders texts the way file managers order names: letters without regard to case, runs of
// digits by their numeric value, under the given locale ("zh_CN", "en_US"). With
// `Digits::asText` digits are letters like any other ("Project 10" before "Project 2"), as a
// plain case-blind localized comparison has it.
class LocalizedTextOrder {
public:
    enum class Digits { byValue, asText };

    explicit LocalizedTextOrder(const QString& localeName, Digits digits = Digits::byValue);
    ~LocalizedTextOrder();
    LocalizedTextOrder(const LocalizedTextOrder&) = delete;
    LocalizedTextOrder& operator=(const LocalizedTextOrder&) = delete;

    // Negative, zero or positive as `a` sorts before, with or after `b`.
    int compare(const QString& a, const QString& b) const;
    bool lessThan(const QString& a, const QString& b) const { return compare(a, b) < 0; }

private:
    struct Collator;
    std::unique_ptr<Collator> m_collator;
};

// Case- and accent-blind comparison form of a text: "Café" and "CAFE" fold to the same text.
QString foldedForComparison(const QString& text);
