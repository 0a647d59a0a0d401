#pragma once

#include "ui/controls/BlurredShadow.h"
#include "ui/style/AppRadius.h"

#include "app/store/GlobalCaptureRequest.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppStore;
class DayPlanQuickComposer;
class GlobalCaptureNoteTextEdit;
class QLabel;
class QLineEdit;
class ShellButton;

// What the quick-capture panel shows for one request: the note card of a time block, or
// the compact todo composer. Made anew for every request, so nothing of an earlier one is
// carried over. When it is done it clears the store's request, which hides the panel.
class GlobalCapturePanelView : public QWidget {
    Q_OBJECT
public:
    GlobalCapturePanelView(AppStore& store, GlobalCaptureRequest request, QWidget* parent = nullptr);

    const GlobalCaptureRequest& request() const { return m_request; }
    // The note card's pieces.
    QString subtitle() const;
    QString note() const { return m_note; }
    GlobalCaptureNoteTextEdit* editor() const { return m_editor; }
    ShellButton* saveButton() const { return m_save; }
    ShellButton* closeButton() const { return m_close; }
    QLabel* saveIssueLabel() const { return m_saveIssue; }
    bool isPlaceholderVisible() const;
    QLineEdit* todoTitleField() const { return m_todoTitle; }

    // Escape and the close button: a note with a block is stored like the save button; a
    // note card without a block closes without storing; a todo closes without saving.
    void dismiss();
    // The save button and Ctrl+Return.
    void finishNote();
    void saveTodo();
    // Gives the keyboard to the face's input one turn of the event loop later.
    void focusInput();

    // The height the content wants at the panel's width.
    int preferredHeight() const;

    // The face's card: inset this far inside the panel on every side, with corners this round.
    static constexpr int cardInset = 10;
    static constexpr int cardCornerRadius = AppRadius::medium;
    // The card's own shadow.
    BlurredShadow::Look cardShadow() const;
    // Where the window reaches past the panel, the window paints the card's shadow whole (the
    // panel's edge would cut the card's own); the card then casts none itself.
    void setCardShadowPaintedByWindow(bool byWindow);

Q_SIGNALS:
    // Coalesced to one report per turn of the event loop.
    void contentHeightChanged(int height);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showTodoSaveIssue();
    std::optional<QUuid> resolvedBlockID() const;
    void refreshNoteCard();
    void scheduleHeightReport();
    void closeCapture();
    bool storeNote();
    void buildNoteCard();
    void buildTodoComposer();

    AppStore& m_store;
    GlobalCaptureRequest m_request;
    QString m_note;
    bool m_noteFocused = false;
    bool m_reportScheduled = false;
    DayPlanDestination m_destination = DayPlanDestination::task;
    QWidget* m_card = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_editorBox = nullptr;
    GlobalCaptureNoteTextEdit* m_editor = nullptr;
    QLabel* m_placeholder = nullptr;
    QLabel* m_saveIssue = nullptr;
    bool m_saveFailed = false;
    ShellButton* m_save = nullptr;
    ShellButton* m_close = nullptr;
    QLineEdit* m_todoTitle = nullptr;
    DayPlanQuickComposer* m_todoComposer = nullptr;
};
