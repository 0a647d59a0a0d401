#pragma once

#include "ui/controls/OutlinedControl.h"

#include <QWidget>

class QLineEdit;
class DrawerSymbolButton;

// The sheets' search field: a magnifying glass, a borderless text field and, when asked for,
// a clear button that shows while the field holds any text; both symbols are `symbolSide`.
class DrawerSearchField : public QWidget, public OutlinedControl {
    Q_OBJECT
public:
    DrawerSearchField(
        const QString& placeholder, int fieldHeight, bool hasClearButton, int symbolSide, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return m_edit; }
    // Null when the field has no clear button.
    DrawerSymbolButton* clearButton() const { return m_clear; }

    void paintOutlinedShape(QPainter& painter) const override;
Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_edit = nullptr;
    DrawerSymbolButton* m_clear = nullptr;
};
