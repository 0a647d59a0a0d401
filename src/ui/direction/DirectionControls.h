#pragma once

#include "core/Direction.h"
#include "ui/shell/ShellButton.h"

#include <QAbstractButton>
#include <QLineEdit>

// The directions page's button looks and painted controls.
namespace DirectionStyles {
ShellButton::Look inlineSegment(bool isSelected); // a period choice, at least 26 high
ShellButton::Look quietPrimary(); // "创建", "完成"; 30 high
ShellButton::Look quietGhost(); // "取消"; 30 high
// The 28 x 28 close control of the sheets ("xmark", tooltip "关闭").
ShellButton* closeButton(QWidget* parent, int iconSize = 12, int box = 28);
// A plain text field: 38 high on the control track, outlined, radius 5, 12 inset.
QLineEdit* textField(const QString& placeholder, bool monospaced, QWidget* parent);
} // namespace DirectionStyles

// One listed direction: swatch, name and expectation text; selected while its drawer is open.
class DirectionQuietRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit DirectionQuietRow(QWidget* parent = nullptr);
    void setContent(const Direction& direction, ThemeColorToken colorToken, bool isSelected);
    const Direction& direction() const { return m_direction; }
    bool isSelected() const { return m_selected; }
    QString expectationText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Direction m_direction;
    ThemeColorToken m_token = ThemeColorToken::unconfirmed;
    bool m_selected = false;
};

// A related-label chip of the drawer: a check box symbol and the label's name.
class DirectionLabelChip : public QAbstractButton {
    Q_OBJECT
public:
    DirectionLabelChip(const QUuid& labelID, const QString& name, QWidget* parent = nullptr);
    const QUuid& labelID() const { return m_labelID; }
    void setTicked(bool ticked);
    bool isTicked() const { return m_ticked; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The store, not the press, decides whether it is ticked.
    void nextCheckState() override { }

private:
    QUuid m_labelID;
    bool m_ticked = false;
};
