#pragma once

#include <QAbstractButton>
#include <QColor>

// The painted text buttons of the first-run screens and the guide. `primary` and
// `secondary` are the two looks of the first-run flow; `filled` is a plain coloured button
// (the guide's card and topic actions).
class OnboardingButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { primary, secondary, filled };

    struct Look {
        QColor text;
        QColor fill; // transparent: none
        QColor border; // transparent: none
        qreal opacity = 1;
    };

    OnboardingButton(const QString& text, Kind kind, QWidget* parent = nullptr);

    // A symbol drawn after the text (`spacing` apart).
    void setTrailingSymbol(const QString& symbol, int spacing);
    const QString& trailingSymbol() const { return m_symbol; }
    // For `filled`: the fill, text colour, height, padding and font size.
    void setFilledLook(const QColor& fill, const QColor& text, int height, int padding, int fontSize = 13);
    // Drawn at `scale` of its size, all of it (the welcome's canvas shrinks with its area).
    void setContentScale(qreal scale);
    // For `filled`: whether the fill darkens while pressed (a plain button's look has no press).
    void setShowsPress(bool shows) { m_showsPress = shows; }
    // Whether it draws the keyboard's ring while it holds the keyboard (the welcome's start
    // button takes the keyboard without one).
    void setShowsFocusRing(bool shows) { m_showsRing = shows; }
    // Whether Return pressed anywhere in the window presses it (shown by nothing).
    void setDefaultAction(bool isDefault) { m_default = isDefault; }
    bool isDefaultAction() const { return m_default; }

    // The look for a state. Pure.
    static Look look(Kind kind, bool enabled, bool pressed);
    Look currentLook() const;
    Kind kind() const { return m_kind; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Kind m_kind;
    QString m_symbol;
    int m_symbolSpacing = 0;
    QColor m_filledFill;
    QColor m_filledText;
    int m_height = 34;
    int m_padding = 18;
    int m_fontSize = 13;
    bool m_default = false;
    qreal m_scale = 1;
    bool m_showsPress = true;
    bool m_showsRing = true;
};
