#pragma once

#include "core/planning/ThoughtsPresentationMode.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class AppStore;
class QScrollArea;
class ShellButton;

// The compact reader of thoughts: one day, or the latest days that have thoughts, and the
// button that opens the expanded view. Read-only; the date comes from its host each time.
class ThoughtsView : public QWidget {
    Q_OBJECT
public:
    using DateSource = std::function<QDateTime()>;
    ThoughtsView(AppStore& store, DateSource selectedDate, QWidget* parent = nullptr);

    ThoughtsPresentationMode mode() const { return m_mode; }
    void setMode(ThoughtsPresentationMode mode);
    // Opens the expanded view at the panel's date.
    void expand();
    // Opens the expanded view at a recent day.
    void openDay(const QString& localDateKey);
    QWidget* readingContent() const { return m_content; }
    void flush();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void presentIfExpanded();

    AppStore& m_store;
    DateSource m_selectedDate;
    ThoughtsPresentationMode m_mode = ThoughtsPresentationMode::day;
    bool m_rebuildScheduled = false;
    // The day the rows were built for.
    QDateTime m_builtDate;
    QDateTime shownDate() const;
    ShellButton* m_segments[2] = { nullptr, nullptr };
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
};
