#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;


// Holds one widget that enters by fading in while it comes down from its top edge, and
// leaves the reverse way (or, with `Entry::fade`, only fades where it stands); the room it
// takes in the layout grows and shrinks with it, so what stands below follows. Under reduced
// motion it shows or hides at once.
class TopEdgeReveal : public QWidget {
    Q_OBJECT
public:
    enum class Entry { fadeAndMove, fade };

    TopEdgeReveal(QWidget* content, QEasingCurve curve, int durationMs, QWidget* parent = nullptr,
        bool revealed = true, Entry entry = Entry::fadeAndMove);

    QWidget* content() const { return m_content; }
    // Shown (1) or gone (0); a change runs the animation from where it stands.
    void setRevealed(bool revealed);
    bool isRevealed() const { return m_revealed; }
    double progress() const { return m_progress; }
    // The running animation, if any (tests drive its time).
    QVariantAnimation* animation() const { return m_animation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Each step of the room, for holders not laid out by a layout of their own.
    void progressChanged(double progress);
    // The animation reached its end (or the change landed at once).
    void settled();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(double progress);
    int contentHeight() const;

    QWidget* m_content;
    QEasingCurve m_curve;
    int m_durationMs;
    Entry m_entry;
    bool m_revealed;
    double m_progress;
    QGraphicsOpacityEffect* m_fade = nullptr;
    QPointer<QVariantAnimation> m_animation;
};
