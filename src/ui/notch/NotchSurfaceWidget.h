#pragma once

#include "core/notch/NotchSurfaceState.h"
#include "ui/notch/NotchPanels.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class FocusStore;
class NativeNotchView;
class NotchButton;
class NotchTodoRow;
class QAbstractButton;

// Draws the top panel's surface at the top centre of its own area (the panel's content):
// the outline and fill; closed, the compact row around the camera or the pill; open, the
// masthead or header, the time instrument and the panel of the surface state, whose
// controls each call one operation through the root view or the store.
class NotchSurfaceWidget : public QWidget {
    Q_OBJECT
public:
    // `focus` gives the clock, sound and reminder the surface paints while focusing.
    NotchSurfaceWidget(NativeNotchView& view, FocusStore& focus, QWidget* parent = nullptr);

    // The surface's rectangle in this widget.
    QRectF surfaceRect() const;
    QSizeF surfaceSize() const;
    // Set by the host when the receipt field asks for the keyboard.
    void setKeyboardRequest(std::function<void(bool)> request);

    QPlainTextEdit* receiptField() const;
    NotchPanelView* panel() const { return m_panel; }
    QList<QAbstractButton*> actionButtons() const;
    // A control by its title, or by its accessible name where it shows only a symbol.
    QAbstractButton* button(const QString& text) const;
    QList<NotchTodoRow*> todoRows() const;

    // Where the attention reminder's clock stands, in this widget (empty: not shown).
    QRectF reminderClockRect() const;
    // The masthead band under `at` that takes the header tap, in this widget (empty: none).
    QRectF mastheadBandAt(const QPointF& at) const;
    bool isClockTicking() const { return m_clock.isActive(); }
    int clockInterval() const { return m_clockInterval; }
    bool isMotionRunning() const { return m_motion.isActive(); }
    int motionInterval() const { return m_motion.interval(); }

    // The header's tap as the keyboard and assistive tools reach it: the leading band (or
    // the whole header of a compact or fallback surface), then the trailing band, while shown.
    QList<QAbstractButton*> headerButtons() const;

    // The compact surface's title as it is drawn (elided where it does not fit).
    QString compactTitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void rebuildPanel();
    QString panelSignature() const;
    void layoutPanel();
    void layoutHeaderButtons();
    void scheduleTimers();
    void reportSizeLater();
    double expandedHeight() const;
    bool hasRailContext() const;

    void paintCompact(QPainter& p, const QRectF& surface);
    void paintPill(QPainter& p, const QRectF& row, double opacity);
    double pillTitleWidth(double bandWidth) const;
    static double wingTitleWidth();
    void paintHardwareRow(QPainter& p, const QRectF& surface, double opacity);
    void paintMasthead(QPainter& p, const QRectF& surface);
    void paintCodexMasthead(QPainter& p, const QRectF& surface);
    void paintInstrumentHeader(QPainter& p, const QRectF& header);
    void paintRail(QPainter& p, const QRectF& rail);
    void paintContextRow(QPainter& p, const QRectF& row);
    void paintLight(QPainter& p, const QRectF& surface);
    QRectF glintRect() const;

    NativeNotchView& m_view;
    FocusStore& m_focus;
    QPointer<NotchPanelView> m_panel;
    QPointer<NotchButton> m_codexDismiss;
    // The header's tap as controls the keyboard and assistive tools reach: the masthead's two
    // bands, or the header of a compact or fallback surface in the leading one. The pointer
    // passes through them to the surface, which routes a tap as before.
    QAbstractButton* m_leadingHeader = nullptr;
    QAbstractButton* m_trailingHeader = nullptr;
    QString m_builtSignature;
    // What the panel before showed, to tell a toggled list.
    std::optional<NotchSurfaceState::Kind> m_builtKind;
    bool m_builtTodoListExpanded = false;
    bool m_builtProjectListExpanded = false;
    QSizeF m_reported;
    bool m_reportQueued = false;
    std::function<void(bool)> m_keyboardRequest;
    QTimer m_clock;
    int m_clockInterval = 0;
    QTimer m_motion;
    QElapsedTimer m_lightClock;
    QUuid m_lightReminder;
};
