#pragma once

#include "core/Theme.h"
#include "ui/controls/OutlinedControl.h"
#include "core/TimeBlockLabel.h"
#include "core/recommendation/ProjectAffinityRecommendation.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class ProjectSelectionModal;
class SemanticAssignmentPill;

// Picks one project: a pill face that opens the project list as a sheet and reports the
// chosen project (or none) or a new name, then closes the sheet.
class ProjectPickerButton : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::optional<QString> value;
        std::optional<QUuid> selectedThemeID;
        std::optional<ThemeColorToken> colorToken;
        std::vector<Theme> themes;
        std::vector<ProjectAffinityRecommendation> recommendations;
        std::function<void(std::optional<QUuid>)> onSelect;
        std::function<void(const QString&)> onCreate;
    };

    explicit ProjectPickerButton(Inputs inputs, QWidget* parent = nullptr);
    ~ProjectPickerButton() override;

    SemanticAssignmentPill* face() const { return m_face; }
    bool isPresented() const { return m_sheet != nullptr; }
    ProjectSelectionModal* sheet() const { return m_sheet; }
    void present();
    static QString toolTipFor(const std::optional<QString>& value);

private:
    void dismiss();

    Inputs m_inputs;
    SemanticAssignmentPill* m_face = nullptr;
    QPointer<ProjectSelectionModal> m_sheet;
};

// One row of the label popover: symbol, title and a check mark when selected.
class LabelSelectionRow : public QAbstractButton, public OutlinedControl {
    Q_OBJECT
public:
    static constexpr int rowHeight = 32;
    LabelSelectionRow(const QString& title, QString icon, bool isSelected, QWidget* parent = nullptr);
    bool isSelected() const { return m_selected; }
    const QString& icon() const { return m_icon; }
    QSize sizeHint() const override;

    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_icon;
    bool m_selected = false;
    bool m_hovered = false;
};

// The label list: "未设置" and the eleven labels a user may pick. It reports a choice and
// never closes itself; its surface is the popover's that holds it. Up and Down move the keyboard
// among the rows; Return or Space chooses.
class LabelSelectionPopover : public QWidget {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 228;
    LabelSelectionPopover(TimeBlockLabel selectedLabel, std::function<void(TimeBlockLabel)> onSelect,
        QWidget* parent = nullptr);
    // The rows in order, the unset row first.
    const std::vector<std::pair<TimeBlockLabel, LabelSelectionRow*>>& rows() const { return m_rows; }
    // Gives the keyboard to the chosen row, or the first when none is.
    void focusChoice();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<std::pair<TimeBlockLabel, LabelSelectionRow*>> m_rows;
};

// Picks the block's label from a popover under the pill; a click toggles the popover, a
// choice is reported and closes it.
class LabelPickerButton : public QWidget {
    Q_OBJECT
public:
    LabelPickerButton(TimeBlockLabel label, std::function<void(TimeBlockLabel)> onSelect, QWidget* parent = nullptr);
    ~LabelPickerButton() override;

    SemanticAssignmentPill* face() const { return m_face; }
    bool isPresented() const { return m_popup != nullptr; }
    LabelSelectionPopover* popover() const;
    void toggle();
    // The outline over the face: focus colour while open, border colour while hovered.
    QColor outlineColor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closePopover();
    void refreshOutline();

    TimeBlockLabel m_label;
    std::function<void(TimeBlockLabel)> m_onSelect;
    SemanticAssignmentPill* m_face = nullptr;
    QPointer<QWidget> m_popup;
    bool m_hovered = false;
};
