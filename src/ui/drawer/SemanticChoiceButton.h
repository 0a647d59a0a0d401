#pragma once

#include "ui/controls/OutlinedControl.h"

#include <QAbstractButton>

class QLabel;

// One row of the drawer's project lists: a title, a check mark when selected, and an
// optional tinted, bordered box. The whole row takes clicks.
class SemanticChoiceButton : public QAbstractButton, public OutlinedControl {
    Q_OBJECT
public:
    static constexpr int minimumRowHeight = 34;

    SemanticChoiceButton(const QString& title, bool isSelected, bool showsBorder, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    bool showsBorder() const { return m_showsBorder; }

    // The create row: "新建「name」", never selected, never bordered.
    static SemanticChoiceButton* createChoice(const QString& name, QWidget* parent = nullptr);
    // The small faint title over a group of rows ("建议", "全部 Project").
    static QLabel* sectionTitle(const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Where the title is drawn and cut: from the inset to the row's spacing before the flexible
    // space, which is followed by the checkmark when selected.
    QRectF titleRect() const;
    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
    bool m_showsBorder = false;
};
