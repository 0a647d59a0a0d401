#pragma once

#include "ui/controls/OutlinedControl.h"

#include <QAbstractButton>

// A borderless symbol button in a square frame (the sheets' "xmark" close button).
class DrawerSymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    DrawerSymbolButton(QString symbol, int frameSide, int glyphSide, QColor color, QWidget* parent = nullptr);
    const QString& symbol() const { return m_symbol; }
    QSize sizeHint() const override { return { m_frameSide, m_frameSide }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_frameSide;
    int m_glyphSide;
    QColor m_color;
};

// The allocation sheet's add button: "plus" and a title, 44 high, full width, with a dashed
// outline and a tinted fill while pressed.
class ProjectAllocationAddButton : public QAbstractButton, public OutlinedControl {
    Q_OBJECT
public:
    static constexpr int buttonHeight = 44;
    explicit ProjectAllocationAddButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The dashed outline.
    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
