#pragma once

#include "ui/shell/ShellButton.h"

// A status tab of the project page: the status name, then its count in the faint text colour
// with digits of equal width (each digit in a cell as wide as the widest of the ten), so the
// tab keeps its width while a count changes by a digit of another shape. The text is both.
class ProjectFilterTab : public ShellButton {
public:
    explicit ProjectFilterTab(QWidget* parent = nullptr);

    void setParts(const QString& name, int count);
    const QString& name() const { return m_name; }
    const QString& countText() const { return m_count; }
    // The width of one digit's cell in `font`.
    static qreal digitCell(const QFont& font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal contentWidth() const;

    QString m_name;
    QString m_count;
};
