#pragma once

#include "ui/controls/BlurredShadow.h"

#include <optional>

#include <QPointer>
#include <QWidget>

// A sheet drawn inside its window: a scrim over the whole top-level window with the sheet
// centred on it. It is modal to that window only: the scrim takes every click meant for the
// window below and keyboard focus cycles inside the sheet. Nothing becomes a window of its own,
// so a Wayland compositor has nothing to place elsewhere.
class WindowSheetHost : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // A click on the scrim closes the sheet.
        bool dismissOnScrimClick = false;
        // Escape closes the sheet (unless the focused control used the key itself).
        bool dismissOnEscape = true;
        // Paints the raised, rounded card behind the sheet; off for sheets that paint their own.
        bool drawsCard = true;
        // Space kept free between the sheet and the window's edges.
        int margin = 24;
        // The scrim covers only the anchor, not its whole window; the rest stays usable.
        bool coversAnchorOnly = false;
        // The shadow of a sheet that paints its own card, a rounded rectangle of
        // `sheetCornerRadius`: painted here, under the sheet and the outer half of its outline.
        std::optional<BlurredShadow::Look> sheetShadow;
        qreal sheetCornerRadius = 0;
    };

    // Shows `sheet` over `anchor`'s top-level window and takes ownership of it. The sheet keeps
    // its own size (its fixed size, else its size hint), shrunk to fit the window. Returns the
    // host, or null when `anchor` or `sheet` is missing.
    static WindowSheetHost* present(QWidget* anchor, QWidget* sheet);
    static WindowSheetHost* present(QWidget* anchor, QWidget* sheet, Options options);
    // Closes the sheet's host: emits closed() and deletes host and sheet later. Does nothing for
    // a widget that is not a presented sheet.
    static void dismiss(QWidget* sheet);
    // The host showing `sheet` (or one of its children), else null.
    static WindowSheetHost* hostFor(const QWidget* sheet);

    QWidget* sheet() const { return m_sheet; }
    // The sheet's rectangle in the host's coordinates.
    QRect sheetGeometry() const;
    // Where a sheet of `size` is placed inside `area` with `margin` kept free.
    static QRect placement(const QSize& size, const QRect& area, int margin);

public Q_SLOTS:
    void dismiss();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    WindowSheetHost(QWidget* window, QWidget* sheet, Options options);
    void relayout();

    QPointer<QWidget> m_sheet;
    QPointer<QWidget> m_previousFocus;
    Options m_options;
    bool m_closing = false;
};
