#pragma once

#include "core/ActivityCaptureStatus.h"
#include "ui/records/RecordsListProjection.h"

#include <QColor>

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppStore;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class RecordsEventModel;
class RecordsEventDelegate;
class ShellButton;

// The 记录 page: the captured events of the day the window shows, newest first, with a
// search, day navigation that never goes past today, the capture status and the category
// menu of each application.
class RecordsView : public QWidget {
    Q_OBJECT
public:
    explicit RecordsView(AppStore& store, QWidget* parent = nullptr);
    ~RecordsView() override;

    void setSearchText(const QString& text);
    QString searchText() const;
    // Shows the day `offset` days from the one shown, never one after today.
    void selectDay(int offset);
    bool canSelectNextDay() const;
    // The calendar's choice: ignored after today, else shown and the popup closes.
    bool chooseDate(const QDate& civilDate);
    void toggleCalendar();
    // The category menu of the item in `row`, built as it would open.
    QMenu* buildCategoryMenu(int row, QWidget* parent);

    // Renders pending store changes now (they are otherwise taken on the next turn).
    void flush();

    RecordsEventModel* model() const { return m_model; }
    QListView* list() const { return m_list; }
    // The status text alone; "记录状态：" and the last capture stand beside it.
    QLabel* statusLabel() const { return m_status; }
    QLabel* lastCaptureLabel() const { return m_lastCapture; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* dateLabel() const { return m_dateLabel; }
    ShellButton* nextDayButton() const { return m_next; }
    ShellButton* previousDayButton() const { return m_previous; }
    QWidget* calendarPopup() const { return m_calendarPopup; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRender();
    void render();
    void openCategoryMenu(int row, QPoint global);
    QDate shownCivilDate() const;
    QDate todayCivilDate() const;

    AppStore& m_store;
    std::unique_ptr<RecordsListFormat> m_format;
    bool m_renderScheduled = false;
    RecordsEventModel* m_model = nullptr;
    RecordsEventDelegate* m_delegate = nullptr;
    QListView* m_list = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_lastCapture = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_dot = nullptr;
    ShellButton* m_previous = nullptr;
    ShellButton* m_next = nullptr;
    ShellButton* m_calendarButton = nullptr;
    QPointer<QWidget> m_calendarPopup;
};

namespace RecordsStatusPresentation {
// The status dot: faint while paused, warning with limited access, else success.
QColor dotColor(const ActivityCaptureStatus& status);
// "· 最近记录 " and the time of the last capture; none before the first.
std::optional<QString> lastCaptureText(const ActivityCaptureStatus& status, const RecordsListFormat& format);
} // namespace RecordsStatusPresentation
