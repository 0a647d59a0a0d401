#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// One block of the daily reminder; its text still holds inline markup, lines joined by "\n".
struct DayPlanReminderMarkdownBlock {
    enum class Kind { heading, paragraph, unorderedListItem, orderedListItem, quote };
    Kind kind = Kind::paragraph;
    int level = 0; // headings: 1...6
    std::int64_t number = 0; // ordered items, as written
    QString text;

    friend bool operator==(const DayPlanReminderMarkdownBlock&, const DayPlanReminderMarkdownBlock&) = default;
};

// A styled piece of one block's inline text. Links are only styled: nothing opens them.
struct DayPlanReminderInlineRun {
    QString text;
    bool strong = false;
    bool emphasis = false;
    bool code = false;
    bool strikethrough = false;
    bool link = false;

    friend bool operator==(const DayPlanReminderInlineRun&, const DayPlanReminderInlineRun&) = default;
};

// The daily reminder read into headings, paragraphs, list items and quotes.
class DayPlanReminderMarkdownDocument {
public:
    explicit DayPlanReminderMarkdownDocument(const QString& source);

    const std::vector<DayPlanReminderMarkdownBlock>& blocks() const { return m_blocks; }
    // One line per block, its markup removed: "• ", "12. " and "引用：" mark items and quotes.
    QString accessibilityValue() const;

    // Emphasis and strong (* and _), code spans, ~~strike~~, [links](…) and <autolinks>,
    // backslash escapes. Anything else, raw HTML included, stays literal text.
    static std::vector<DayPlanReminderInlineRun> inlinePresentation(const QString& text);
    static QString plainText(const std::vector<DayPlanReminderInlineRun>& runs);

private:
    std::vector<DayPlanReminderMarkdownBlock> m_blocks;
};
