#pragma once

#include "core/Calendar.h"
#include "core/FocusDuration.h"
#include "core/FocusPhase.h"
#include "core/FocusSession.h"
#include "core/Theme.h"
#include "ui/focus/FocusControls.h"

#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class ClampedTextLabel;
class QLineEdit;
class QTimer;

// The page's fixed bar: "专注", its subtitle and the day, 72 high.
class FocusTopBar : public QWidget {
    Q_OBJECT
public:
    explicit FocusTopBar(QWidget* parent = nullptr);
    void setDateTitle(const QString& dateTitle);
    const QString& dateText() const { return m_date; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_date;
};

// Before a session: the current activity, the intention, the clock of the chosen duration,
// the duration menu, the sound chooser and the two start buttons. It keeps no state: the
// page hands it its values and hears every choice through `Actions`.
class ReadyHero : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString&)> intentionEdited;
        std::function<void(FocusDuration)> selectDuration;
        std::function<void()> start;
        std::function<void()> startBreak;
        std::function<void()> endBreak;
    };
    ReadyHero(Actions actions, FocusSoundChooserModel::Host sound, QWidget* parent = nullptr);

    void setContent(const QString& activityText, SoundMode sound, FocusDuration duration);
    // Shows the stored intention unless it already shows that text.
    void setIntention(const QString& intention);
    // The rest button's text; while a rest runs, pressing it ends the rest.
    void setRest(bool running, const QString& text);

    QLineEdit* intentionField() const { return m_intention; }
    QLabel* activityLabel() const { return m_activity; }
    QLabel* clockLabel() const { return m_clock; }
    QLabel* captionLabel() const { return m_caption; }
    FocusDurationMenu* durationMenu() const { return m_duration; }
    FocusSoundHierarchy* chooser() const { return m_chooser; }
    ShellButton* startButton() const { return m_start; }
    ShellButton* breakButton() const { return m_break; }

private:
    Actions m_actions;
    QLabel* m_activity = nullptr;
    QLineEdit* m_intention = nullptr;
    QLabel* m_clock = nullptr;
    QLabel* m_caption = nullptr;
    FocusDurationMenu* m_duration = nullptr;
    FocusSoundHierarchy* m_chooser = nullptr;
    ShellButton* m_start = nullptr;
    ShellButton* m_break = nullptr;
    bool m_restRunning = false;
};

// A running or paused session: the ticking dial beside (or, when narrow, above) the detail
// column with its status, intention, project, start line, evidence chips and controls.
class FocusHero : public QWidget {
    Q_OBJECT
public:
    struct Content {
        FocusPhase phase = FocusPhase::active;
        std::optional<FocusSession> session;
        QString intention;
        std::optional<Theme> project;
        QStringList activityNames;
    };
    struct Actions {
        std::function<void()> pause;
        std::function<void()> resume;
        std::function<void()> end;
    };
    // `clock` gives the moment the dial measures at on each tick.
    FocusHero(Actions actions, std::function<QDateTime()> clock, Calendar calendar, QWidget* parent = nullptr);

    void setContent(const Content& content);
    // One tick of the dial (the one-second timer calls it).
    void tick();

    FocusDialWidget* dial() const { return m_dial; }
    QLabel* statusLabel() const { return m_status; }
    ClampedTextLabel* intentionLabel() const { return m_intention; }
    QWidget* projectRow() const { return m_projectRow; }
    QLabel* projectLabel() const { return m_projectName; }
    ClampedTextLabel* detailLabel() const { return m_detail; }
    QStringList chipTexts() const;
    ShellButton* pauseButton() const { return m_pause; }
    ShellButton* resumeButton() const { return m_resume; }
    ShellButton* endButton() const { return m_end; }
    QTimer* tickTimer() const { return m_timer; }
    bool isStacked() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange();
    int chipsRowWidth() const;
    int idealDetailWidth() const;
    QColor accent() const;

    Actions m_actions;
    std::function<QDateTime()> m_clock;
    Calendar m_calendar;
    Content m_content;
    QBoxLayout* m_main = nullptr;
    QBoxLayout* m_chipsLayout = nullptr;
    QWidget* m_chips = nullptr;
    QWidget* m_dialSlot = nullptr;
    FocusDialWidget* m_dial = nullptr;
    class FocusStatusDot* m_dot = nullptr;
    class FocusStatusDot* m_projectDot = nullptr;
    QLabel* m_status = nullptr;
    ClampedTextLabel* m_intention = nullptr;
    QWidget* m_projectRow = nullptr;
    QLabel* m_projectName = nullptr;
    ClampedTextLabel* m_detail = nullptr;
    ShellButton* m_pause = nullptr;
    ShellButton* m_resume = nullptr;
    ShellButton* m_end = nullptr;
    QTimer* m_timer = nullptr;
    QStringList m_chipTexts;
};
