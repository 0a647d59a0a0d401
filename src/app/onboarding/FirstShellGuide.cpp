#include "app/onboarding/FirstShellGuide.h"

#include "app/preferences/PreferenceStore.h"

#include <algorithm>

namespace FirstShellGuideLayout {

QRectF spotlight()
{
    constexpr qreal sidebarWidth = 200;
    constexpr qreal inset = 8;
    return { inset, 84, sidebarWidth - 2 * inset, 56 };
}

QPointF cardCenter(FirstShellGuideStep step, const QSizeF& overlay)
{
    const qreal w = overlay.width();
    const qreal h = overlay.height();
    if (step == FirstShellGuideStep::zedeRivi)
        return { std::max(0.58 * w, 340.0), std::min(h - 140, std::max(0.5 * h, 140.0)) };
    return { std::min(200.0 + 310, w - 290), std::min(h - 140, std::max(0.49 * h, 260.0)) };
}

FirstShellGuidePresentation presentation(FirstShellGuideStep step)
{
    if (step == FirstShellGuideStep::zedeRivi)
        return { step, QStringLiteral("1 / 2"), QStringLiteral("先正常使用电脑"),
            QStringLiteral("Pallamo 已经开始记录。第一段时间形成后，今天的时间流会出现在这里。"), QStringLiteral("下一步") };
    return { step, QStringLiteral("2 / 2"), QStringLiteral("从这里开始"),
        QStringLiteral("「开始使用」会带你认识每天和每周的使用方式。"), QStringLiteral("打开开始使用") };
}

QString detail(FirstShellGuideStep step, const std::optional<QString>& captureProblem)
{
    const QString text = presentation(step).detail;
    if (step != FirstShellGuideStep::zedeRivi || !captureProblem || captureProblem->isEmpty())
        return text;
    // Never "already recording" while capture cannot read this session.
    const QString first = QStringLiteral("Pallamo 已经开始记录。");
    return *captureProblem + QStringLiteral("。") + text.mid(first.size());
}

QString accessibleName(const FirstShellGuidePresentation& presentation)
{
    return QStringLiteral("Pallamo 开始使用引导，") + presentation.progressText;
}

} // namespace FirstShellGuideLayout

FirstShellGuideStore::FirstShellGuideStore(PreferenceStore& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    if (!m_defaults.boolValue(QString::fromLatin1(completedKey)).value_or(false))
        m_step = FirstShellGuideStep::zedeRivi;
}

std::optional<FirstShellGuidePresentation> FirstShellGuideStore::presentation() const
{
    if (!m_step)
        return std::nullopt;
    return FirstShellGuideLayout::presentation(*m_step);
}

void FirstShellGuideStore::advance()
{
    if (m_step != FirstShellGuideStep::zedeRivi)
        return;
    m_step = FirstShellGuideStep::gettingStarted;
    Q_EMIT changed();
}

void FirstShellGuideStore::complete()
{
    if (m_step != FirstShellGuideStep::gettingStarted)
        return;
    // An unwritable file keeps the flag for this run; the guide still ends.
    m_defaults.setValue(QString::fromLatin1(completedKey), true);
    m_step.reset();
    Q_EMIT changed();
}
