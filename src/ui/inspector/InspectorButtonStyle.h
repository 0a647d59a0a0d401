#pragma once

#include "ui/controls/OutlinedControl.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPushButton>
#include <QStringList>

#include <optional>

// The four button looks of the inspector. A look is a pure function of the style, its flag
// (primary, or selected for a tab), the enabled state and the pressed state; nothing reacts
// to hovering.
// `close` is the close button of every detail header (not one of the four named styles).
enum class InspectorButtonKind { detailAction, structuralIcon, structuralControl, detailTab, close };

struct InspectorButtonLook {
    int fontPixelSize = 13;
    QFont::Weight fontWeight = QFont::Medium;
    QColor foreground;
    std::optional<QColor> fill; // none: clear
    std::optional<QColor> stroke; // none: no outline
    int horizontalPadding = 0;
    int verticalPadding = 0;

    friend bool operator==(const InspectorButtonLook&, const InspectorButtonLook&) = default;
};

// `flag` is `isPrimary` of the detail action style and `isSelected` of the tab style; the
// tab style has no pressed and no disabled look.
InspectorButtonLook inspectorButtonLook(InspectorButtonKind kind, bool flag, bool isEnabled, bool isPressed);

// A push button drawn in one of the inspector's looks: an optional symbol (ours, at the look's
// font size, in its foreground colour), then the text.
// A disabled ancestor disables it like any widget.
class InspectorButton : public QPushButton, public OutlinedControl {
    Q_OBJECT
public:
    InspectorButton(InspectorButtonKind kind, const QString& text, const QString& systemImage = {},
        bool flag = false, QWidget* parent = nullptr);

    InspectorButtonKind kind() const { return m_kind; }
    bool flag() const { return m_flag; }
    void setFlag(bool flag);
    const QString& systemImage() const { return m_systemImage; }
    // A fixed size for the square icon buttons (28 × 28) and the keycaps.
    void setFixedSquare(int side);
    // Key caps drawn after the text (the accept shortcut), one per entry.
    void setKeyCaps(const QStringList& caps);
    const QStringList& keyCaps() const { return m_caps; }
    // The symbol in a 16 × 16 frame, 8 px before the text (the batch's regenerate button).
    void setFramedMark(bool framed);
    // Replaces the symbol with the small loading indicator in a 16 × 16 frame while busy.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    InspectorButtonLook currentLook() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QWidget* busyIndicator() const { return m_indicator; }
    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    InspectorButtonKind m_kind;
    QString m_systemImage;
    bool m_flag;
    bool m_busy = false;
    QStringList m_caps;
    QWidget* m_indicator = nullptr;
    QPoint glyphOrigin() const;
    int capsWidth() const;
    int markWidth(const InspectorButtonLook& look) const;
    int markGap() const;
    bool m_framedMark = false;
    int m_square = 0;
};
