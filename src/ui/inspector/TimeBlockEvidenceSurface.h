#pragma once

#include "core/Calendar.h"
#include "core/TimeBlock.h"
#include "core/settings/SettingsViewState.h"
#include "timeline/evidence/TimeBlockEvidenceProjection.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class InspectorButton;
class UsageEvidenceRow;

namespace TimeBlockDetailEvidenceTabs {
// The tab titles, in order; a title is also the tab's identity.
const QStringList& all();
} // namespace TimeBlockDetailEvidenceTabs

// The evidence tab bar: one button per title, the selected one marked.
class TimeBlockDetailEvidenceTabBar : public QWidget {
    Q_OBJECT
public:
    TimeBlockDetailEvidenceTabBar(const QString& selectedTab, std::function<void(const QString&)> onSelect,
        QWidget* parent = nullptr);
    InspectorButton* button(const QString& title) const;
};

// The last section of the block detail: the four evidence tabs over one block's projection.
// `visualAllowed` false makes the visual tab's button inert (a read-only drawer).
class TimeBlockEvidenceSurface : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString&)> selectTab;
        std::function<void()> openVisualContextSettings;
        std::function<void()> recheckPermissions;
    };

    TimeBlockEvidenceSurface(const TimeBlock& block, const TimeBlockEvidenceProjection& projection,
        const QString& selectedTab, const SettingsViewState& settings, const Calendar& calendar, bool visualAllowed,
        Actions actions, QWidget* parent = nullptr);
    ~TimeBlockEvidenceSurface() override;

    // The tab whose content is shown (any unknown text shows the window titles).
    const QString& shownContent() const { return m_shownContent; }

    // What identifies the rows the tab shows for this projection: equal identities differ at
    // most in the rows' durations and shares.
    static QStringList rowIdentity(const TimeBlock& block, const TimeBlockEvidenceProjection& projection,
        const QString& selectedTab, const Calendar& calendar);
    // Takes a new projection of the block in place (a live block's durations grow); false when
    // its rows differ and the surface must be built anew.
    bool takeInPlace(const TimeBlock& block, const TimeBlockEvidenceProjection& projection, const Calendar& calendar);
    TimeBlockDetailEvidenceTabBar* tabBar() const { return m_tabBar; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* titlesContent(const TimeBlockEvidenceProjection& projection);
    QWidget* appsContent(const TimeBlock& block, const TimeBlockEvidenceProjection& projection);
    QWidget* eventLogContent(
        const TimeBlock& block, const TimeBlockEvidenceProjection& projection, const Calendar& calendar);
    QWidget* visualEvidenceContent(const TimeBlockEvidenceProjection& projection, const SettingsViewState& settings);

    Actions m_actions;
    QString m_shownContent;
    QStringList m_identity;
    std::vector<UsageEvidenceRow*> m_usageRows;
    TimeBlockDetailEvidenceTabBar* m_tabBar = nullptr;
    QMetaObject::Connection m_activation;
};

// The common one-line empty text of a tab.
QWidget* emptyEvidence(const QString& message);
