#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

// What is said about a number of blocks waiting for review; none below one.
struct PendingReviewInboxPresentation {
    std::int64_t count = 0;
    QString badgeText; // the count, "99+" from 100 on
    QString observation; // "还有 N 个时间块待确认。" with the full count
    QString prompt; // "现在看一下？"
    bool canOpenReview = true;

    friend bool operator==(const PendingReviewInboxPresentation&, const PendingReviewInboxPresentation&)
        = default;

    static std::optional<PendingReviewInboxPresentation> make(std::int64_t count);
};

// The row that floats over the bottom of the timeline while blocks wait: tray, "待确认",
// the red badge and a chevron. Pressing opens the earliest waiting block.
class TimelinePendingReviewInbox : public QAbstractButton {
    Q_OBJECT
public:
    TimelinePendingReviewInbox(const PendingReviewInboxPresentation& presentation, std::function<void()> open,
        QWidget* parent = nullptr);

    void setPresentation(const PendingReviewInboxPresentation& presentation);
    const PendingReviewInboxPresentation& presentation() const { return m_presentation; }
    // The button itself; the widget is larger by the room its shadow needs.
    static QRect buttonRect();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    PendingReviewInboxPresentation m_presentation;
    bool m_presented = false;
};

// The row shown once every block of today is reviewed: "今日时间块已确认 · 收好今天".
class TimelinePendingReviewCompletion : public QAbstractButton {
    Q_OBJECT
public:
    explicit TimelinePendingReviewCompletion(
        std::function<void()> openDailyReview, QWidget* parent = nullptr);

    static QRect buttonRect();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

// The companion bubble's content while blocks wait. The overlay that hosts it reads
// `isExpanded`, `recallHelpText` and the accessible name, and wires recall.
class PendingReviewInbox : public QWidget {
    Q_OBJECT
public:
    PendingReviewInbox(const PendingReviewInboxPresentation& presentation, bool isExpanded,
        std::function<void()> dismiss, std::function<void()> recall, std::function<void()> open,
        QWidget* parent = nullptr);

    bool isExpanded() const { return m_isExpanded; }
    static QString recallHelpText() { return QStringLiteral("重新打开 Ivra 的待确认提醒"); }
    const std::function<void()>& recall() const { return m_recall; }

private:
    bool m_isExpanded;
    std::function<void()> m_recall;
};

// The companion bubble's content once today is reviewed.
class PendingReviewCompletionIvraInvitation : public QWidget {
    Q_OBJECT
public:
    PendingReviewCompletionIvraInvitation(std::function<void()> dismiss, std::function<void()> recall,
        std::function<void()> openDailyReview, QWidget* parent = nullptr);

    bool isExpanded() const { return true; }
    static QString recallHelpText() { return QStringLiteral("重新打开 Ivra 的收好今天提醒"); }
    const std::function<void()>& recall() const { return m_recall; }

private:
    std::function<void()> m_recall;
};
