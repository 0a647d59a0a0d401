#pragma once

#include "core/planning/ThoughtItem.h"

#include <QWidget>

class ThoughtsStore;
class QLabel;
class QPlainTextEdit;

// One thought, editable in place. Its text goes to the store when the editor loses focus
// and when the host commits it (before the sheet closes or the day changes); only a text
// that differs from the one the row started with is handed over, so an old text never
// overwrites a newer one written elsewhere.
class ThoughtEditorRow : public QWidget {
    Q_OBJECT
public:
    ThoughtEditorRow(ThoughtsStore& store, const ThoughtItem& item, QWidget* parent = nullptr);
    // Commits nothing: the host commits before it removes the row.
    ~ThoughtEditorRow() override;

    const ThoughtItem& item() const { return m_item; }
    QPlainTextEdit* editor() const { return m_editor; }
    QLabel* issueLabel() const { return m_issue; }
    // The look of the editors, set once on their common host (one style sheet per row is slow).
    static QString editorStyleSheet();
    // Hands the text over when it changed; true when something was handed over.
    bool commit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshIssue();
    void fitEditorToText();
    void showCaret();

    ThoughtsStore& m_store;
    ThoughtItem m_item;
    QString m_handedOver; // the text the store last received from this row (or started with)
    bool m_retry = false;
    int m_minimumEditorHeight = 0;
    QPlainTextEdit* m_editor = nullptr;
    QLabel* m_issue = nullptr;
};
