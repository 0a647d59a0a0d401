#pragma once

#include "app/store/GlobalCaptureRequest.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <optional>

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
// while it is open.
class GlobalCapturePanel : public QWidget {
    Q_OBJECT
public:
    explicit GlobalCapturePanel(QWidget* parent = nullptr);

Q_SIGNALS:
    void moved();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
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
    QScreen* screenForPresentation() const;
    QScreen* screenContaining(const QPointF& topLeft, const QSizeF& size) const;

    AppStore* m_store;
    GlobalCapturePanelPositionStore m_positions;
    QPointer<GlobalCapturePanel> m_panel;
    QPointer<GlobalCapturePanelView> m_content;
    QPointer<QScreen> m_targetScreen;
    QPointer<QWidget> m_previousWindow;
    bool m_usesRememberedPosition = false;
    bool m_recordsPanelMoves = false;
    bool m_closed = false;
    QMetaObject::Connection m_subscription;
};
