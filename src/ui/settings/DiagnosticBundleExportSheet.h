#pragma once

#include "core/Calendar.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class SettingsButton;

// The sheet that chooses what a diagnostic bundle holds: the selected problem day (03:00 to
// 03:00) or the complete local database. Shown inside the main window.
class DiagnosticBundleExportSheet : public QWidget {
    Q_OBJECT
public:
    struct Scope {
        bool complete = false;
        QDateTime start;
        QDateTime end;
    };

    DiagnosticBundleExportSheet(const QDateTime& selectedDate, Calendar calendar,
        std::function<void(const Scope&)> onExport = {}, QWidget* parent = nullptr);

    Scope resolvedScope() const;
    QString rangeText() const;
    QCheckBox* completeToggle() const { return m_complete; }
    QDateEdit* datePicker() const { return m_date; }
    SettingsButton* exportButton() const { return m_export; }
    SettingsButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void cancelled();
    void exportChosen(const DiagnosticBundleExportSheet::Scope& scope);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Calendar m_calendar;
    QDateTime m_selected;
    QCheckBox* m_complete = nullptr;
    QDateEdit* m_date = nullptr;
    QWidget* m_dayPart = nullptr;
    QLabel* m_completeText = nullptr;
    QLabel* m_range = nullptr;
    SettingsButton* m_export = nullptr;
    SettingsButton* m_cancel = nullptr;
};
