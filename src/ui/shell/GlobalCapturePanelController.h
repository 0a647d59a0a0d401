#pragma once

#include "app/store/GlobalCaptureRequest.h"
#include "ui/controls/BlurredShadow.h"

#include <QMargins>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <optional>
#include <vector>

class AppStore;
#include "ui/shell/GlobalCapturePanelView.h"
class PreferenceStore;

// Where a note panel's top-left corner is remembered, in Qt's global coordinates.
class GlobalCapturePanelPositionStore {
public:
    static constexpr const char* xKey = "GlobalCapturePanel.quickNoteTopLeftX";
    static constexpr const char* yKey = "GlobalCapturePanel.quickNoteTopLeftY";

    explicit GlobalCapturePanelPositionStore(PreferenceStore& defaults);
    std::optional<QPointF> loadTopLeft() const;
    void save(const QPointF& topLeft);

private:
    PreferenceStore& m_defaults;
};

// The floating quick-capture window: frameless, above other windows, taking the keyboard
// while it is open. Where the desktop blends translucent windows the window casts a shadow:
// it reaches past the panel by the shadow's reach on every side, paints the shadow there and
// takes clicks only on the panel. Elsewhere the window is the panel alone.
class GlobalCapturePanel : public QWidget {
    Q_OBJECT
public:
    explicit GlobalCapturePanel(QWidget* parent = nullptr);

    static BlurredShadow::Look shadowLook();
    // `cardShadow`: the card's own, which the window then paints whole with its own.
    void setCastsShadow(bool casts, const BlurredShadow::Look& cardShadow = {});
    bool castsShadow() const { return !m_margins.isNull(); }
    QMargins shadowMargins() const { return m_margins; }
    // The panel itself in global coordinates: what is placed, moved and remembered.
    QRect panelGeometry() const;
    void setPanelGeometry(const QRect& panel);
    void setPanelSize(const QSize& size);
    void movePanel(const QPoint& topLeft);
    // Whether a button was pressed in the panel since it was last presented: only then can the
    // user have moved it (by its title area), whatever the window system reports meanwhile.
    bool pressedSinceShown() const { return m_pressedSinceShown; }
    void forgetPresses() { m_pressedSinceShown = false; }

Q_SIGNALS:
    void moved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateShape();
    // The face's card in this window's coordinates.
    QRectF cardOutline() const;

    QMargins m_margins;
    BlurredShadow::Look m_cardShadow;
    bool m_pressedSinceShown = false;
};

// Follows the store's capture request: a request brings the panel up with fresh content
// on the screen under the pointer (a note panel at its remembered corner), an empty
// request hides it and gives the keyboard back to the window that had it.
class GlobalCapturePanelController : public QObject {
    Q_OBJECT
public:
    GlobalCapturePanelController(AppStore& store, PreferenceStore& positionDefaults, QObject* parent = nullptr);
    ~GlobalCapturePanelController() override;

    // Stops following the store and closes the panel for good.
    void close();

    GlobalCapturePanel* panel() const { return m_panel; }
    GlobalCapturePanelView* content() const { return m_content; }
    bool usesRememberedPosition() const { return m_usesRememberedPosition; }

    // A content height report for `request`; ignored unless that request is still current.
    void resizePanelIfNeeded(int contentHeight, const GlobalCaptureRequest& request);

private:
    void requestChanged();
    void present(const GlobalCaptureRequest& request);
    void hidePanel();
    void panelMoved();
    void place(const QRect& panel);
    QScreen* screenForPresentation() const;
    QScreen* screenContaining(const QPointF& topLeft, const QSizeF& size) const;

    AppStore* m_store;
    GlobalCapturePanelPositionStore m_positions;
    QPointer<GlobalCapturePanel> m_panel;
    QPointer<GlobalCapturePanelView> m_content;
    QPointer<QScreen> m_targetScreen;
    QPointer<QWidget> m_previousWindow;
    // Where the controller put the panel in this presentation: the window system reports
    // these again, late and in any order, and they are no move of the user's.
    std::vector<QPoint> m_placements;
    bool m_usesRememberedPosition = false;
    bool m_recordsPanelMoves = false;
    bool m_closed = false;
    QMetaObject::Connection m_subscription;
};
