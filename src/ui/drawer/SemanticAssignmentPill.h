#pragma once

#include "core/Theme.h"
#include "ui/controls/OutlinedControl.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

// The capsule face of the drawer's project and label buttons: an assigned value with its
// symbol (and, for a project, a colour bar), or "plus" and the field's name when nothing is
// assigned; optionally ended by a down chevron. It is itself the plain button.
class SemanticAssignmentPill : public QAbstractButton, public OutlinedControl {
    Q_OBJECT
public:
    static constexpr int pillHeight = 32;

    SemanticAssignmentPill(QString fieldName, QString selectedIcon, bool showsDisclosure, QWidget* parent = nullptr);

    void setValue(const std::optional<QString>& value, const std::optional<ThemeColorToken>& colorToken);
    const std::optional<QString>& value() const { return m_value; }
    const std::optional<ThemeColorToken>& colorToken() const { return m_colorToken; }
    // The text and symbol the face shows now.
    QString displayedText() const;
    QString displayedIcon() const;
    bool showsColorBar() const { return m_value && m_colorToken; }
    // An outline drawn over the capsule's own border (the label picker's hover and open states).
    void setOutlineOverride(const std::optional<QColor>& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_fieldName;
    QString m_selectedIcon;
    bool m_showsDisclosure = false;
    std::optional<QString> m_value;
    std::optional<ThemeColorToken> m_colorToken;
    std::optional<QColor> m_outline;
};
