#pragma once

#include "ui/controls/OutlinedControl.h"

#include <QTextEdit>

// The inspector's multi-line text field: plain text only, a fixed height, a rounded tinted
// background with a hairline border and extra space between lines. Ctrl+Return (with any
// other modifiers) reports `commandReturn` and is consumed; Return alone inserts a new line.
// A QTextEdit rather than a QPlainTextEdit: only its layout honours a line spacing.
class InspectorTextEditor : public QTextEdit, public OutlinedControl {
    Q_OBJECT
public:
    InspectorTextEditor(int pixelSize, QFont::Weight weight, const QColor& background, int height,
        qreal lineSpacing, QWidget* parent = nullptr);

    // Replaces the whole text, keeping the line spacing.
    void setPlainText(const QString& text);
    // Replaces the text without moving the cursor when it is already equal.
    void setTextKeepingCursor(const QString& text);
    void paintOutlinedShape(QPainter& painter) const override;

Q_SIGNALS:
    void commandReturn();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyLineSpacing();

    qreal m_lineSpacing;
    QColor m_background;
};
