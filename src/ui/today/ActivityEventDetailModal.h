#pragma once

#include "core/ActivityEvent.h"
#include "core/Calendar.h"
#include "ui/today/ActivityEventDetailProjection.h"

#include <QDialog>
#include <QWidget>

// The letter tile or application icon of one entry of the activity sheet.
class AppIconView : public QWidget {
    Q_OBJECT
public:
    AppIconView(const ActivityEventApp& app, int size, QWidget* parent = nullptr);
    bool showsIcon() const { return !m_icon.isNull(); }
    QString fallbackLetter() const { return m_letter; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icon;
    QString m_letter;
};

// The sheet of one captured stretch of activity: its times, how much application time
// covers it, and each application and site with its share, longest first. Its only action
// is closing (the button or Escape).
class ActivityEventDetailModal : public QDialog {
    Q_OBJECT
public:
    ActivityEventDetailModal(const ActivityEvent& event, const Calendar& calendar, QWidget* parent = nullptr);

    const ActivityEvent& event() const { return m_event; }
    const ActivityEventDetailProjection& projection() const { return m_projection; }

private:
    ActivityEvent m_event;
    ActivityEventDetailProjection m_projection;
};
