#pragma once

#include "ui/controls/OutlinedControl.h"

#include "app/todos/TodoPanelsPresentation.h"
#include "core/planning/BacklogBucket.h"
#include "ui/shell/ShellButton.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QToolButton>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class TimelineStore;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QHBoxLayout;
class QVBoxLayout;

// The one multi-line note control: a "Note" header over a 104 px box whose editor never
// grows and shows "记下进度、感受或下一步" while it is empty and unfocused.
class TodoNoteField : public QWidget {
    Q_OBJECT
public:
    static constexpr int boxHeight = 104;
    explicit TodoNoteField(QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);
    QPlainTextEdit* editor() const { return m_editor; }
    // Whether the painted placeholder shows (empty text, no focus).
    bool showsPlaceholder() const;

Q_SIGNALS:
    void textChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_editor = nullptr;
    QWidget* m_box = nullptr;
};

// A plain text or symbol button of these panels, drawn without system chrome.
namespace TodoButtons {
ShellButton* text(const QString& title, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent);
ShellButton* symbol(const QString& symbol, int side, int glyph, const QColor& color, QWidget* parent);
// The small icon button of the later list: always a track, selected while hovered, pressed colour.
ShellButton* track(const QString& symbol, int glyph, const QColor& color, QWidget* parent);
// The 34 x 34 cancel and save buttons of the editor sheets.
ShellButton* sheetCancel(QWidget* parent);
ShellButton* sheetSave(QWidget* parent);
// The "N 个已处理" style fold-out toggle under a list: a chevron that says whether it is open.
ShellButton* disclosure(const QString& label, bool expanded, QWidget* parent);
} // namespace TodoButtons

// One row of a choice popover: a dot or a mark, a title, the whole width clickable.
struct ChoicePopoverRow {
    QString title;
    QColor dot; // invalid: no dot
    QString mark; // symbol drawn instead of a dot; empty: none
    QColor markColor;
    std::function<void()> choose;
    bool separatorBefore = false;
    bool chosen = false; // the row the keyboard starts on
};

// The shared choice control: a fixed-size track button whose label ends with "chevron.down";
// a press toggles a frameless popup above it with one row per choice; a choice closes it.
class ChoicePopoverButton : public QAbstractButton {
    Q_OBJECT
public:
    ChoicePopoverButton(int width, int popoverWidth, QWidget* parent = nullptr);
    void setLabel(const QString& text, const QColor& dot = {});
    QString label() const { return text(); }
    // What the popover lists, asked each time it opens.
    void setRows(std::function<std::vector<ChoicePopoverRow>()> rows) { m_rows = std::move(rows); }
    QWidget* popover() const { return m_popover; }
    bool isChoosing() const { return m_popover && m_popover->isVisible(); }
    QSize sizeHint() const override { return { m_width, 34 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void toggle();
    void openPopover();

    int m_width;
    int m_popoverWidth;
    QColor m_dot;
    std::function<std::vector<ChoicePopoverRow>()> m_rows;
    QPointer<QFrame> m_popover;
};

// The project control of the habit and later-list sheets: "未分配" or an unarchived project.
class ThemeProjectPicker : public ChoicePopoverButton {
    Q_OBJECT
public:
    ThemeProjectPicker(TimelineStore& store, std::optional<QUuid> projectID, QWidget* parent = nullptr);
    const std::optional<QUuid>& projectID() const { return m_projectID; }
    void setProjectID(std::optional<QUuid> id);

Q_SIGNALS:
    void projectChosen();

private:
    void refresh();
    TimelineStore& m_store;
    std::optional<QUuid> m_projectID;
};

// The bucket control of the later-list sheet.
class BacklogBucketButton : public ChoicePopoverButton {
    Q_OBJECT
public:
    BacklogBucketButton(BacklogBucket bucket, QWidget* parent = nullptr);
    BacklogBucket bucket() const { return m_bucket; }
    void setBucket(BacklogBucket bucket);

private:
    BacklogBucket m_bucket;
};

// The todo sheet's two icon menus; each only writes its value.
class ProjectMenu : public QToolButton {
    Q_OBJECT
public:
    ProjectMenu(TimelineStore& store, std::optional<QUuid> projectID, QWidget* parent = nullptr);
    const std::optional<QUuid>& projectID() const { return m_projectID; }
    void setProjectID(std::optional<QUuid> id);

private:
    void rebuildMenu();
    TimelineStore& m_store;
    std::optional<QUuid> m_projectID;
};

class RecurrenceMenu : public QToolButton {
    Q_OBJECT
public:
    explicit RecurrenceMenu(std::optional<ActionTodoRecurrenceSchedule> schedule, QWidget* parent = nullptr);
    const std::optional<ActionTodoRecurrenceSchedule>& schedule() const { return m_schedule; }
    void setSchedule(std::optional<ActionTodoRecurrenceSchedule> schedule);
    static QString weekdayName(int weekday) { return TodoPanelsPresentation::weekdayName(weekday); }

private:
    void rebuildMenu();
    std::optional<ActionTodoRecurrenceSchedule> m_schedule;
};

// The latest occurrences of a recurring todo as 9 px dots, 8 px apart, newest first.
class OccurrenceMarkersRow : public QWidget {
    Q_OBJECT
public:
    explicit OccurrenceMarkersRow(QWidget* parent = nullptr);
    void setMarkers(const std::vector<TodoPanelsPresentation::OccurrenceMarker>& markers);
    const std::vector<TodoPanelsPresentation::OccurrenceMarker>& markers() const { return m_markers; }

private:
    std::vector<TodoPanelsPresentation::OccurrenceMarker> m_markers;
    QHBoxLayout* m_row = nullptr;
};

// The shared layout of the habit and later-list sheets: a borderless 19 px title over a rule
// in a 60 px area, the note, room for rows of the owner, and a bottom row with the pickers on
// the left and cancel and save on the right, 560 px wide on the selected-control colour.
class TodoEditorSheetFrame : public QWidget, public OutlinedControl {
    Q_OBJECT
public:
    explicit TodoEditorSheetFrame(const QString& placeholder, QWidget* parent = nullptr);
    QLineEdit* titleField() const { return m_title; }
    TodoNoteField* noteField() const { return m_note; }
    ShellButton* cancelButton() const { return m_cancel; }
    ShellButton* saveButton() const { return m_save; }
    // Rows between the note and the bottom row (the habit's repeat rows).
    QVBoxLayout* middle() const { return m_middle; }
    QHBoxLayout* pickers() const { return m_pickers; }
    // Placed before the cancel button (the habit's end button).
    void addTrailing(QWidget* widget);
    // Moves keyboard focus into the title on the next turn of the event loop.
    void focusTitleSoon();

    void paintOutlinedShape(QPainter& painter) const override;
Q_SIGNALS:
    void saveRequested();
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* m_title = nullptr;
    TodoNoteField* m_note = nullptr;
    QVBoxLayout* m_middle = nullptr;
    QHBoxLayout* m_pickers = nullptr;
    QHBoxLayout* m_trailing = nullptr;
    ShellButton* m_cancel = nullptr;
    ShellButton* m_save = nullptr;
};

namespace TodoSheets {
// Presents `sheet` over `anchor`'s window; a sheet already open for `key` on that anchor is
// kept instead (then `sheet` is deleted). Returns the sheet shown.
QWidget* present(QWidget* anchor, const QString& key, QWidget* sheet, bool drawsCard);
// The sheet open for `key` on `anchor`, if any.
QWidget* openSheet(QWidget* anchor, const QString& key);
// A confirmation inside the window: title, message, a destructive and a cancel button.
void confirm(QWidget* anchor, const QString& title, const QString& message, const QString& destructive,
    std::function<void()> onConfirm);
} // namespace TodoSheets

// A plain container with a 1 px soft rule along its top edge (sections and rows).
class TopRuleWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setShowsRule(bool shows) { m_shows = shows; update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_shows = true;
};

// A raised card: raised surface, soft outline, small radius.
class TodoCardWidget : public QWidget, public OutlinedControl {
    Q_OBJECT
public:
    explicit TodoCardWidget(QWidget* parent = nullptr);

    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

namespace TodoLabels {
// A symbol as a fixed-size image label.
QLabel* symbol(const QString& name, const QColor& color, int size, QWidget* parent);
// A 6 px dot in `color`.
QWidget* dot(const QColor& color, QWidget* parent);
// The one-line title of a completed, dropped or discarded entry: meta size in textMuted,
// struck through in textFaint when `struck`; it gives way on a narrow row and never grows
// past its text.
QLabel* processedTitle(const QString& text, bool struck, QWidget* parent);
} // namespace TodoLabels
