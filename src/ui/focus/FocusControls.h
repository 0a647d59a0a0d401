#pragma once

#include "core/FocusDuration.h"
#include "core/FocusPhase.h"
#include "core/FocusSession.h"
#include "core/SoundMode.h"
#include "ui/focus/FocusPresentation.h"
#include "ui/focus/FocusSoundChooserModel.h"
#include "ui/shell/ShellButton.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class TopEdgeReveal;

// The focus page's button looks: only the pressed state changes them.
namespace FocusMotion {
// The Flow stage comes and goes over this ease-in-out.
inline constexpr int flowStageMs = 160;
QEasingCurve easeInOut();
} // namespace FocusMotion

namespace FocusStyles {
ShellButton::Look start(); // at least 168 wide, 40 high
ShellButton::Look quietAction(); // 28 high, no fill
ShellButton::Look primary(); // 32 high
ShellButton::Look ghost(); // 32 high
// A button in one of the looks; the start look also gets its minimum width.
ShellButton* button(const QString& text, const QString& symbol, const ShellButton::Look& look, QWidget* parent);
} // namespace FocusStyles

// A short evidence text on a capsule, 24 high.
class EvidenceChip : public QWidget {
    Q_OBJECT
public:
    explicit EvidenceChip(const QString& text, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// The ring with the clock, its caption and the note, 188 x 188.
// The dial's 188-pixel circle is stroked on its line, so the widget reaches `overhang` beyond
// the square it is laid out in, on every side.
class FocusDialWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int diameter = 188;
    static constexpr int overhang = 2;
    explicit FocusDialWidget(QWidget* parent = nullptr);
    void setSession(const std::optional<FocusSession>& session, FocusPhase phase);
    // Recomputes the state at `now` and repaints when it changed.
    void tick(const QDateTime& now);
    const FocusDialState& state() const { return m_state; }
    int paintCount() const { return m_paintCount; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<FocusSession> m_session;
    FocusPhase m_phase = FocusPhase::ready;
    FocusDialState m_state;
    int m_paintCount = 0;
};

// The two-dimensional Flow pad: dragged with the pointer or nudged with the arrow keys. It
// keeps no position of its own: it reads and writes its host's.
class FlowSoundField : public QWidget {
    Q_OBJECT
public:
    using Read = std::function<FlowBoardPosition()>;
    using Write = std::function<void(const FlowBoardPosition&)>;
    FlowSoundField(Read read, Write write, QWidget* parent = nullptr);

    FlowPad::Insets insets() const { return {}; }
    QPointF thumbPoint() const;
    // Its accessible value: the spoken name of where the point stands.
    QString stateLabel() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void moveThumb(const QPointF& point);
    void write(const FlowBoardPosition& position);
    Read m_read;
    Write m_write;
};

// The title row of a sound group: title, subtitle, state text and a disclosure arrow or a
// checkmark.
class SoundGroupTitle : public QAbstractButton {
    Q_OBJECT
public:
    struct Content {
        QString title;
        std::optional<QString> subtitle;
        bool isSelected = false;
        std::optional<QString> stateText;
        std::optional<bool> disclosure; // absent: no arrow; true: open
        friend bool operator==(const Content&, const Content&) = default;
    };
    explicit SoundGroupTitle(QWidget* parent = nullptr);
    void setContent(const Content& content);
    const Content& content() const { return m_content; }
    QSize sizeHint() const override;
    // How far the disclosure arrow has turned, 0 closed to 1 open; it turns over the Flow
    // stage's ease-in-out, at once under reduced motion.
    double disclosureTurn() const { return m_turn; }
    QVariantAnimation* disclosureAnimation() const { return m_turnAnimation; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The selection, not the press, decides whether it is checked.
    void nextCheckState() override { }

private:
    void turnDisclosure(double target);
    Content m_content;
    double m_turn = 0;
    QPointer<QVariantAnimation> m_turnAnimation;
};

// One tile of the basic sounds.
class BasicSoundOption : public QAbstractButton {
    Q_OBJECT
public:
    BasicSoundOption(SoundMode sound, QWidget* parent = nullptr);
    SoundMode sound() const { return m_sound; }
    void setState(bool isSelected, bool isLive);
    bool isSelected() const { return m_selected; }
    // The row's first and last tiles round their outer corners, as the row's clip would.
    void setOuterCorners(bool leading, bool trailing);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SoundMode m_sound;
    bool m_selected = false;
    bool m_live = false;
    bool m_roundsLeading = false;
    bool m_roundsTrailing = false;
};

// The open Flow stage: the pad and, with a pending change, the apply row.
class FlowSoundStage : public QWidget {
    Q_OBJECT
public:
    FlowSoundStage(FlowSoundField::Read read, FlowSoundField::Write write, std::function<void()> apply,
        QWidget* parent = nullptr);
    void setShowsApply(bool shows, const QString& stateLabel);
    FlowSoundField* field() const { return m_field; }
    ShellButton* applyButton() const { return m_apply; }
    QWidget* applyRow() const { return m_applyRow; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FlowSoundField* m_field = nullptr;
    QWidget* m_applyRow = nullptr;
    QLabel* m_applyLabel = nullptr;
    ShellButton* m_apply = nullptr;
};

// The sound chooser: the Flow group (title and stage) above the five basic sounds.
class FocusSoundHierarchy : public QWidget {
    Q_OBJECT
public:
    FocusSoundHierarchy(FocusSoundChooserModel::Host host, bool isLive, QWidget* parent = nullptr);

    FocusSoundChooserModel& model() { return m_model; }
    // The host reports what changed; each call redraws.
    void appear();
    void selectedChanged(SoundMode previous, SoundMode current);
    void positionChanged(const FlowBoardPosition& position);
    void setLive(bool isLive);
    // Without an audio output the choices give way to a plain notice.
    void setOutputAvailable(bool available);
    void refresh();

    SoundGroupTitle* flowTitle() const { return m_flowTitle; }
    QLabel* unavailableNotice() const { return m_unavailable; }
    SoundGroupTitle* basicTitle() const { return m_basicTitle; }
    FlowSoundStage* stage() const { return m_stage; }
    // Where the stage comes and goes.
    TopEdgeReveal* stageReveal() const { return m_stageReveal; }
    BasicSoundOption* tile(SoundMode sound) const;

private:
    FocusSoundChooserModel::Host m_host;
    FocusSoundChooserModel m_model;
    SoundGroupTitle* m_flowTitle = nullptr;
    SoundGroupTitle* m_basicTitle = nullptr;
    FlowSoundStage* m_stage = nullptr;
    TopEdgeReveal* m_stageReveal = nullptr;
    QLabel* m_unavailable = nullptr;
    QWidget* m_choices = nullptr;
    std::vector<BasicSoundOption*> m_tiles;
};

// The face of the duration menu: a symbol, the text and a chevron, 34 high.
class FocusMenuLabel : public QAbstractButton, public OutlinedControl {
    Q_OBJECT
public:
    FocusMenuLabel(const QString& icon, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
};

// The pop-up menu of the five durations; choosing one (also the selected one) calls `chosen`.
class FocusDurationMenu : public FocusMenuLabel {
    Q_OBJECT
public:
    explicit FocusDurationMenu(std::function<void(FocusDuration)> chosen, QWidget* parent = nullptr);
    void setSelected(FocusDuration duration);
    FocusDuration selected() const { return m_selected; }
    // The menu as it would open now (the caller owns it).
    class QMenu* makeMenu(QWidget* parent) const;

private:
    std::function<void(FocusDuration)> m_chosen;
    FocusDuration m_selected = FocusDuration::m45;
};
