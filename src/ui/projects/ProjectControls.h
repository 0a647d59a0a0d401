#pragma once

#include "core/Calendar.h"
#include "core/Theme.h"
#include "core/planning/ProjectCatalogRecord.h"
#include "core/planning/ProjectRecentTimeBlock.h"
#include "core/planning/ProjectWeekActual.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class ProjectsStore;

// The project colour button: a swatch that opens the eight palette colours in a popup.
// It only reports a colour other than the one it shows; the host stores it.
class ProjectColorSelect : public QAbstractButton {
    Q_OBJECT
public:
    ProjectColorSelect(const QString& projectName, ThemeColorToken selection, QWidget* parent = nullptr);
    void setSelection(const QString& projectName, ThemeColorToken selection);
    ThemeColorToken selection() const { return m_selection; }
    // The open palette, null while closed.
    QWidget* popup() const { return m_popup; }
    void choose(ThemeColorToken token);

    QSize sizeHint() const override { return { 28, 28 }; }

Q_SIGNALS:
    void colorSelected(ThemeColorToken token);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void togglePopup();
    QString m_projectName;
    ThemeColorToken m_selection;
    QPointer<QWidget> m_popup;
};

// A grid of the palette's swatches, the chosen one ringed; the new-project sheet and the
// colour button's popup share it.
class ProjectSwatchGrid : public QWidget {
    Q_OBJECT
public:
    // `help` is each swatch's tooltip (none when empty). A palette cell is a 30 x 30 frame; a
    // bare swatch (the new-project sheet) has none beyond its 22 points, so its rows stand 8
    // apart and only the ring reaches 3 points above the first and below the last.
    ProjectSwatchGrid(ThemeColorToken selection, const QString& help, QWidget* parent = nullptr, bool bareSwatches = false);
    void setSelection(ThemeColorToken token);
    ThemeColorToken selection() const { return m_selection; }
    // The swatch button of a token, for tests and keyboard users.
    QAbstractButton* button(ThemeColorToken token) const;

Q_SIGNALS:
    void picked(ThemeColorToken token);

private:
    ThemeColorToken m_selection;
    std::vector<QAbstractButton*> m_buttons;
};

// The status button of a ledger row: opens "进行中"/"已结束"; a different choice goes to the
// store, and only an accepted one is reported.
class ProjectStatusSelect : public QAbstractButton {
    Q_OBJECT
public:
    ProjectStatusSelect(ProjectsStore& store, const ProjectCatalogRecord& project, QWidget* parent = nullptr);
    QWidget* popup() const { return m_popup; }
    void choose(ProjectLifecycleStatus status);
    // Follows the stored record; an open popup stays unless the status itself changed.
    void setProject(const ProjectCatalogRecord& project);

    QSize sizeHint() const override { return { 110, 30 }; }

Q_SIGNALS:
    void statusChanged(ProjectLifecycleStatus status);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void togglePopup();
    ProjectsStore& m_store;
    ProjectCatalogRecord m_project;
    QPointer<QWidget> m_popup;
    bool m_hovered = false;
};

// Six weeks of a project's time as bars, the last week tagged "本周".
class ProjectHistoryChart : public QWidget {
public:
    ProjectHistoryChart(std::vector<ProjectWeekActual> actuals, ThemeColorToken color,
        const Calendar& calendar, QWidget* parent = nullptr);
    // The bar's length for one week in an area `areaWidth` wide.
    static double barWidth(double duration, const std::vector<ProjectWeekActual>& actuals, double areaWidth);
};

// One block that counted for the project: colour bar, title, time range, share, counted time.
class ProjectActualBlockRow : public QWidget {
public:
    ProjectActualBlockRow(const ProjectRecentTimeBlock& block, ThemeColorToken color,
        const Calendar& calendar, QWidget* parent = nullptr);
    static double countedSeconds(const ProjectRecentTimeBlock& block);

protected:
    void paintEvent(QPaintEvent* event) override;
};

namespace ProjectWidgets {
// A colour dot of the status ("进行中" green, "已结束" faint).
QColor statusColor(ProjectLifecycleStatus status);
} // namespace ProjectWidgets
