#pragma once

#include <QPlainTextEdit>

// The inspector's multi-line text field: plain text only, a fixed height, a rounded tinted
// background with a hairline border. Ctrl+Return (with any other modifiers) reports
// `commandReturn` and is consumed; Return alone inserts a new line.
class InspectorTextEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    InspectorTextEditor(int pixelSize, QFont::Weight weight, const QColor& background, int height,
        QWidget* parent = nullptr);

    // Replaces the text without moving the cursor when it is already equal.
    void setTextKeepingCursor(const QString& text);

Q_SIGNALS:
    void commandReturn();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
