#pragma once

#include "core/Theme.h"
#include "core/TimeBlock.h"
#include "core/recommendation/ProjectAffinityRecommendation.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class SemanticAssignmentPill;
class TimeBlockProjectAllocationModal;
class QAbstractButton;

using ProjectAllocationConfirm = std::function<void(std::optional<QUuid>, std::optional<QUuid>, double)>;
using ProjectCreate = std::function<std::optional<Theme>(const QString&)>;

// The project field of a settled block: one line of the block's projects and shares on a
// pill; pressing it opens the allocation sheet, which it closes again after a confirmation
// or a close.
class TimeBlockProjectAllocationButton : public QWidget {
    Q_OBJECT
public:
    TimeBlockProjectAllocationButton(TimeBlock block, std::vector<Theme> themes,
        std::vector<ProjectAffinityRecommendation> recommendations, ProjectAllocationConfirm onConfirm,
        ProjectCreate onCreate, QWidget* parent = nullptr);
    ~TimeBlockProjectAllocationButton() override;

    SemanticAssignmentPill* face() const { return m_face; }
    bool isPresented() const { return m_sheet != nullptr; }
    TimeBlockProjectAllocationModal* sheet() const { return m_sheet; }
    void present();
    // The recommendations the next sheet ranks its projects by (the store's answer may come
    // after the button was made).
    void setRecommendations(std::vector<ProjectAffinityRecommendation> recommendations)
    {
        m_recommendations = std::move(recommendations);
    }

Q_SIGNALS:
    // The sheet closed (confirmed or closed), not when the button goes away with it open.
    void sheetClosed();

private:
    void dismiss();

    TimeBlock m_block;
    std::vector<Theme> m_themes;
    std::vector<ProjectAffinityRecommendation> m_recommendations;
    ProjectAllocationConfirm m_onConfirm;
    ProjectCreate m_onCreate;
    SemanticAssignmentPill* m_face = nullptr;
    QPointer<TimeBlockProjectAllocationModal> m_sheet;
};

// The project field of a block whose suggestion waits for review: the same face over the
// draft the inspector keeps (names and share), and above it, while one is given, the
// recommended project as a hint the user can adopt.
class PendingTimeBlockProjectAllocationButton : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        TimeBlock block;
        QString primaryThemeName;
        QString secondaryThemeName;
        double primaryFraction = 1.0;
        std::vector<Theme> themes;
        std::vector<ProjectAffinityRecommendation> recommendations;
        std::optional<Theme> hintedTheme;
        std::function<void(const Theme&)> onAdoptRecommendation;
        ProjectAllocationConfirm onConfirm;
        std::function<void(std::optional<QUuid>)> onExplicitPrimaryDecision;
        ProjectCreate onCreate;
    };

    explicit PendingTimeBlockProjectAllocationButton(Inputs inputs, QWidget* parent = nullptr);
    ~PendingTimeBlockProjectAllocationButton() override;

    SemanticAssignmentPill* face() const { return m_face; }
    // Null without a hinted project.
    QAbstractButton* hint() const { return m_hint; }
    TimeBlock draftBlock() const;
    bool isPresented() const { return m_sheet != nullptr; }
    TimeBlockProjectAllocationModal* sheet() const { return m_sheet; }
    void present();
    // As the settled button's.
    void setRecommendations(std::vector<ProjectAffinityRecommendation> recommendations)
    {
        m_inputs.recommendations = std::move(recommendations);
    }

Q_SIGNALS:
    // The sheet closed (confirmed or closed), not when the button goes away with it open.
    void sheetClosed();

private:
    void dismiss();

    Inputs m_inputs;
    SemanticAssignmentPill* m_face = nullptr;
    QAbstractButton* m_hint = nullptr;
    QPointer<TimeBlockProjectAllocationModal> m_sheet;
};
