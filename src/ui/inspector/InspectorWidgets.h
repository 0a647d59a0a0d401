#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include "ui/controls/ClampedTextLabel.h"

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

// Small drawing pieces shared by the inspector's views.
namespace InspectorWidgets {

// The application font at a pixel size and weight, optionally the monospaced family.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal, bool monospaced = false);

// A one-line or wrapping label that always shows its text as plain text.
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, bool monospaced = false,
    QWidget* parent = nullptr);

// A 1-pixel rule across the width.
QWidget* rule(const QColor& color, QWidget* parent = nullptr);

QVBoxLayout* vbox(QWidget* owner, int spacing, const QMargins& margins = {});
QHBoxLayout* hbox(QWidget* owner, int spacing, const QMargins& margins = {});

} // namespace InspectorWidgets

// A thin capsule bar: the track over the full width, the fill for the share.
class ShareBar : public QWidget {
    Q_OBJECT
public:
    explicit ShareBar(double share, QWidget* parent = nullptr);
    double share() const { return m_share; }
    void setShare(double share);
    QSize sizeHint() const override { return { 80, 3 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_share;
};

// A rounded vertical bar in a project's colour.
class ColorBar : public QWidget {
    Q_OBJECT
public:
    ColorBar(const QColor& color, int width, int height, QWidget* parent = nullptr);
    const QColor& color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// One of our symbols at `side` pixels in one colour, placed in its box by `alignment` (the box
// is `side` square unless the caller sizes it). Its object name is "icon:" and the name.
class SymbolMark : public QWidget {
    Q_OBJECT
public:
    SymbolMark(const QString& name, int side, const QColor& color, Qt::Alignment alignment = Qt::AlignCenter,
        QWidget* parent = nullptr);
    const QString& name() const { return m_name; }
    int side() const { return m_side; }
    const QColor& color() const { return m_color; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    int m_side;
    QColor m_color;
    Qt::Alignment m_alignment;
};

// A small filled circle.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    StatusDot(const QColor& color, int diameter, QWidget* parent = nullptr);
    const QColor& color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};
