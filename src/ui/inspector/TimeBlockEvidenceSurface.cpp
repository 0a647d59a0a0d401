#include "ui/inspector/TimeBlockEvidenceSurface.h"

#include "app/inspector/TimeBlockVisualEvidencePresentation.h"
#include "core/DefaultTodayData.h"
#include "core/text/ShownText.h"
#include "ui/inspector/InspectorButtonStyle.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/inspector/TimeBlockEvidenceRows.h"
#include "ui/inspector/TimeBlockInspectorPresentation.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

using namespace InspectorWidgets;

namespace TimeBlockDetailEvidenceTabs {
const QStringList& all()
{
    static const QStringList titles { QStringLiteral("窗口标题"), QStringLiteral("App"), QStringLiteral("事件"),
        QStringLiteral("视觉证据") };
    return titles;
}
} // namespace TimeBlockDetailEvidenceTabs

QWidget* emptyEvidence(const QString& message)
{
    auto* text = label(message, AppUIFontSize::meta, QFont::Normal, AppColor::textFaint());
    text->setObjectName(QStringLiteral("emptyEvidence"));
    text->setWordWrap(true);
    text->setContentsMargins(0, AppSpacing::x2, 0, AppSpacing::x2);
    return text;
}

TimeBlockDetailEvidenceTabBar::TimeBlockDetailEvidenceTabBar(
    const QString& selectedTab, std::function<void(const QString&)> onSelect, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = hbox(this, AppSpacing::x1);
    for (const QString& title : TimeBlockDetailEvidenceTabs::all()) {
        auto* button = new InspectorButton(InspectorButtonKind::detailTab, title, {}, title == selectedTab, this);
        button->setObjectName(QStringLiteral("tab:") + title);
        connect(button, &QPushButton::clicked, this, [onSelect, title] {
            if (onSelect)
                onSelect(title);
        });
        layout->addWidget(button);
    }
    layout->addStretch(1);
}

InspectorButton* TimeBlockDetailEvidenceTabBar::button(const QString& title) const
{
    return findChild<InspectorButton*>(QStringLiteral("tab:") + title);
}

TimeBlockEvidenceSurface::TimeBlockEvidenceSurface(const TimeBlock& block, const TimeBlockEvidenceProjection& projection,
    const QString& selectedTab, const SettingsViewState& settings, const Calendar& calendar, bool visualAllowed,
    Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("evidenceSurface"));
    auto* layout = vbox(this, AppSpacing::x3, { 0, AppSpacing::x4, 0, 0 });
    m_tabBar = new TimeBlockDetailEvidenceTabBar(selectedTab, m_actions.selectTab, this);
    layout->addWidget(m_tabBar);
    const auto& tabs = TimeBlockDetailEvidenceTabs::all();
    if (selectedTab == tabs[1]) {
        m_shownContent = tabs[1];
        layout->addWidget(appsContent(block, projection));
    } else if (selectedTab == tabs[2]) {
        m_shownContent = tabs[2];
        layout->addWidget(eventLogContent(block, projection, calendar));
        if (!projection.eventLog.empty()) {
            auto* caption = label(QStringLiteral("仅显示该时间块内最多 12 条活动摘要"), AppUIFontSize::micro, QFont::Normal,
                AppColor::textFaint());
            caption->setObjectName(QStringLiteral("eventLogCaption"));
            layout->addWidget(caption);
        }
    } else if (selectedTab == tabs[3]) {
        m_shownContent = tabs[3];
        QWidget* visual = visualEvidenceContent(projection, settings);
        visual->setEnabled(visualAllowed);
        layout->addWidget(visual);
    } else {
        m_shownContent = tabs[0];
        layout->addWidget(titlesContent(projection));
    }
    m_identity = rowIdentity(block, projection, selectedTab, calendar);
}

QStringList TimeBlockEvidenceSurface::rowIdentity(const TimeBlock& block,
    const TimeBlockEvidenceProjection& projection, const QString& selectedTab, const Calendar& calendar)
{
    const auto& tabs = TimeBlockDetailEvidenceTabs::all();
    QStringList identity;
    const auto lines = [&](auto keep, size_t cap) {
        for (const Evidence& line : block.evidence) {
            if (keep(line) && static_cast<size_t>(identity.size()) < cap + 1)
                identity << ShownText::bounded(line.title) + QLatin1Char('\n')
                        + ShownText::boundedMiddle(line.detail.value_or(QString()))
                        + QLatin1Char('\n') + QString::number(line.detail.has_value());
        }
    };
    if (selectedTab == tabs[1]) {
        identity << tabs[1];
        if (!projection.apps.empty()) {
            for (size_t i = 0; i < projection.apps.size() && i < 6; ++i)
                identity << QStringLiteral("app:") + ShownText::bounded(projection.apps[i].name);
        } else {
            lines([](const Evidence& e) { return e.kind == EvidenceKind::app; }, 6);
        }
    } else if (selectedTab == tabs[2]) {
        identity << tabs[2];
        if (!projection.eventLog.empty()) {
            for (const EventLogItem& item : projection.eventLog) {
                identity << QString::number(static_cast<int>(item.kind)) + QLatin1Char('\n')
                        + ShownText::bounded(item.title) + QLatin1Char('\n')
                        + ShownText::boundedMiddle(item.detail.value_or(QString())) + QLatin1Char('\n')
                        + QString::number(item.detail.has_value()) + QLatin1Char('\n')
                        + DefaultTodayData::timeString(item.startAt, calendar);
            }
        } else {
            lines([](const Evidence& e) {
                return e.kind == EvidenceKind::windowTitle || e.kind == EvidenceKind::browserTitle
                    || e.kind == EvidenceKind::url;
            }, 8);
        }
    } else if (selectedTab == tabs[3]) {
        identity << tabs[3];
        for (const auto& item : TimeBlockVisualEvidencePresentation::items(projection))
            identity << ShownText::bounded(item.title) + QLatin1Char('\n')
                    + TimeBlockVisualEvidencePresentation::summary(item);
    } else {
        identity << tabs[0];
        for (size_t i = 0; i < projection.titles.size() && i < 8; ++i)
            identity << QStringLiteral("title:") + ShownText::bounded(projection.titles[i].title);
    }
    return identity;
}

bool TimeBlockEvidenceSurface::takeInPlace(
    const TimeBlock& block, const TimeBlockEvidenceProjection& projection, const Calendar& calendar)
{
    if (rowIdentity(block, projection, m_shownContent, calendar) != m_identity)
        return false;
    const auto& tabs = TimeBlockDetailEvidenceTabs::all();
    if (m_shownContent == tabs[0] && m_usageRows.size() <= projection.titles.size()) {
        const double total = std::accumulate(projection.titles.begin(), projection.titles.end(), 0.0,
            [](double sum, const TitleUsage& t) { return sum + t.duration; });
        for (size_t i = 0; i < m_usageRows.size(); ++i)
            m_usageRows[i]->setUsage(projection.titles[i].duration, total);
    } else if (m_shownContent == tabs[1] && m_usageRows.size() <= projection.apps.size()) {
        const double total = std::accumulate(projection.apps.begin(), projection.apps.end(), 0.0,
            [](double sum, const AppUsage& a) { return sum + a.duration; });
        for (size_t i = 0; i < m_usageRows.size(); ++i)
            m_usageRows[i]->setUsage(projection.apps[i].duration, total);
    }
    return true;
}

TimeBlockEvidenceSurface::~TimeBlockEvidenceSurface()
{
    disconnect(m_activation);
}

void TimeBlockEvidenceSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), AppColor::borderSoft());
}

namespace {

QWidget* list(const std::vector<QWidget*>& rows)
{
    auto* container = new QWidget;
    auto* layout = vbox(container, 0);
    for (QWidget* row : rows)
        layout->addWidget(row);
    return container;
}

} // namespace

QWidget* TimeBlockEvidenceSurface::titlesContent(const TimeBlockEvidenceProjection& projection)
{
    if (projection.titles.empty())
        return emptyEvidence(QStringLiteral("这段时间没有捕捉到窗口或视频标题"));
    const double total = std::accumulate(projection.titles.begin(), projection.titles.end(), 0.0,
        [](double sum, const TitleUsage& t) { return sum + t.duration; });
    std::vector<QWidget*> rows;
    for (size_t i = 0; i < projection.titles.size() && i < 8; ++i) {
        auto* row = new TitleEvidenceRow(projection.titles[i], total);
        m_usageRows.push_back(row);
        rows.push_back(row);
    }
    return list(rows);
}

QWidget* TimeBlockEvidenceSurface::appsContent(const TimeBlock& block, const TimeBlockEvidenceProjection& projection)
{
    std::vector<QWidget*> rows;
    if (!projection.apps.empty()) {
        const double total = std::accumulate(projection.apps.begin(), projection.apps.end(), 0.0,
            [](double sum, const AppUsage& a) { return sum + a.duration; });
        for (size_t i = 0; i < projection.apps.size() && i < 6; ++i) {
            auto* row = new AppEvidenceRow(projection.apps[i], total);
            m_usageRows.push_back(row);
            rows.push_back(row);
        }
        return list(rows);
    }
    for (const Evidence& line : block.evidence) {
        if (line.kind == EvidenceKind::app && rows.size() < 6)
            rows.push_back(new EvidenceRow(line));
    }
    if (!rows.empty())
        return list(rows);
    return emptyEvidence(QStringLiteral("这段时间没有捕捉到 App 活动"));
}

QWidget* TimeBlockEvidenceSurface::eventLogContent(
    const TimeBlock& block, const TimeBlockEvidenceProjection& projection, const Calendar& calendar)
{
    std::vector<QWidget*> rows;
    if (!projection.eventLog.empty()) {
        for (const EventLogItem& item : projection.eventLog)
            rows.push_back(new EventLogSummaryRow(item, calendar));
        return list(rows);
    }
    for (const Evidence& line : block.evidence) {
        const bool textual = line.kind == EvidenceKind::windowTitle || line.kind == EvidenceKind::browserTitle
            || line.kind == EvidenceKind::url;
        if (textual && rows.size() < 8)
            rows.push_back(new EvidenceRow(line));
    }
    if (!rows.empty())
        return list(rows);
    return emptyEvidence(QStringLiteral("这段时间没有可用的事件摘要"));
}

QWidget* TimeBlockEvidenceSurface::visualEvidenceContent(
    const TimeBlockEvidenceProjection& projection, const SettingsViewState& settings)
{
    const auto items = TimeBlockVisualEvidencePresentation::items(projection);
    if (!items.empty()) {
        std::vector<QWidget*> rows;
        for (const auto& item : items)
            rows.push_back(new VisualEvidenceTextRow(item));
        return list(rows);
    }
    const auto state = TimeBlockVisualEvidenceEmptyState::choose(settings);
    auto* container = new QWidget;
    container->setObjectName(QStringLiteral("visualEmptyState"));
    auto* layout = vbox(container, AppSpacing::x2);
    layout->addWidget(emptyEvidence(state.message));
    if (state.actionTitle) {
        auto* button = new InspectorButton(
            InspectorButtonKind::structuralControl, *state.actionTitle, QStringLiteral("gearshape"), false, container);
        button->setObjectName(QStringLiteral("openSettings"));
        connect(button, &QPushButton::clicked, this, [this] {
            if (m_actions.openVisualContextSettings)
                m_actions.openVisualContextSettings();
        });
        auto* row = new QHBoxLayout;
        row->addWidget(button);
        row->addStretch(1);
        layout->addLayout(row);
        // Coming back to the application re-reads the permissions while the button shows.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            m_activation = connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
                if (s == Qt::ApplicationActive && m_actions.recheckPermissions)
                    m_actions.recheckPermissions();
            });
        }
    }
    return container;
}
