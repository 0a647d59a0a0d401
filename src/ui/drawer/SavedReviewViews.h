#pragma once

#include "core/planning/DailyHandoffReturnProjection.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

// The one-line trace of the handoff yesterday's close left for today; clicking its first
// line (its empty space included) runs `reopen`.
class ReturnTraceRow : public QWidget {
    Q_OBJECT
public:
    ReturnTraceRow(const QString& summaryText, const QString& progressText, std::function<void()> reopen,
        QWidget* parent = nullptr);
    QAbstractButton* headline() const { return m_headline; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractButton* m_headline = nullptr;
};

// The saved close of the day on screen: what moved, the signal kept, what the next day
// continues with, and the fact sources with a button that finds them in the time flow.
class SavedReviewSection : public QWidget {
    Q_OBJECT
public:
    SavedReviewSection(const DailyHandoffReturnProjection& projection, const QString& saveTimeText,
        std::function<void()> openSources, QWidget* parent = nullptr);
    // Null when the close cites no source.
    QAbstractButton* locateButton() const { return m_locate; }
    // Every text the section shows, top to bottom.
    QStringList texts() const;

    // The suffix after a todo line's title ("已完成", "已移到 2026-03-06"), empty for open ones.
    static QString lineSuffix(const DailyHandoffReturnProjection::TodoLine& line);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractButton* m_locate = nullptr;
};
