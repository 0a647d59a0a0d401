#include "ui/weekplan/WeekPlanView.h"

#include "app/store/AppStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "app/weekplan/WeekPlanPagePresentation.h"
#include "ui/dayplan/DayPlanControls.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/weekplan/WeekPlanBoardView.h"
#include "ui/weekplan/WeekPlanContextView.h"
#include "ui/weekplan/WeekPlanDrag.h"
#include "ui/weekplan/WeekPlanGoalComposer.h"
#include "ui/weeklyfeedback/WeeklyFeedbackView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The content of the feedback mode.
QWidget* makeWeeklyFeedbackPage(AppStore& store, QWidget* parent)
{
    return new WeeklyFeedbackView(store, {}, parent);
}

// A bar on the panel colour with a hairline along its bottom edge.
class Bar : public QWidget {
public:
    Bar(int height, QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(height);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppColor::panel());
        painter.fillRect(QRect(0, height() - 1, width(), 1), AppColor::borderSoft());
    }
};

} // namespace

WeekPlanView::WeekPlanView(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_drag(std::make_shared<WeekPlanDrag>())
{
    setObjectName(QStringLiteral("weekPlanPage"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppColor::workbench());
    setPalette(palette);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* header = new Bar(72, this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(28, 0, 28, 0);
    headerRow->setSpacing(AppSpacing::x3);
    auto weekButton = [&](const QString& symbol, const QString& help, int weeks) {
        auto* button = DayPlanControls::iconButton(symbol, help, AppSpacing::x8, AppColor::textSecondary(), QColor(), header, 13);
        connect(button, &QAbstractButton::clicked, this,
            [this, weeks] { m_store.weekPlan().navigateWeekPlan(weeks, m_store.now(), m_store.calendar()); });
        return button;
    };
    m_previous = weekButton(QStringLiteral("chevron.left"), QStringLiteral("上一周"), -1);
    headerRow->addWidget(m_previous);
    m_title = DrawerPainting::label(QString(), AppUIFontSize::heading, QFont::DemiBold, AppColor::textPrimary(), header);
    m_title->setObjectName(QStringLiteral("weekTitle"));
    m_title->setMinimumWidth(156);
    headerRow->addWidget(m_title);
    m_next = weekButton(QStringLiteral("chevron.right"), QStringLiteral("下一周"), 1);
    headerRow->addWidget(m_next);
    headerRow->addStretch(1);
    page->addWidget(header);

    m_banner = new Bar(38, this);
    m_banner->setObjectName(QStringLiteral("weekPlanBanner"));
    auto* bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(28, 0, 28, 0);
    bannerRow->setSpacing(AppSpacing::x3);
    auto* icon = new QLabel(m_banner);
    icon->setPixmap(AppIcons::symbol(QStringLiteral("exclamationmark.circle"), AppColor::warning(), AppUIFontSize::meta, devicePixelRatioF()));
    bannerRow->addWidget(icon);
    m_bannerText = DrawerPainting::label(QString(), AppUIFontSize::meta, QFont::Normal, AppColor::warning(), m_banner);
    bannerRow->addWidget(m_bannerText);
    // The row's spacing stands on both sides of the flexible space (a spacer takes none of its own).
    bannerRow->addSpacing(AppSpacing::x3);
    bannerRow->addStretch(1);
    ShellButton::Look look;
    look.font = DrawerPainting::font(AppUIFontSize::meta, QFont::Normal);
    look.foreground = AppColor::textPrimary();
    // A plain button is its label alone.
    look.fixedHeight = 0;
    look.paddingLeft = look.paddingRight = 0;
    m_retry = new ShellButton(QStringLiteral("重试"), QString(), look, m_banner);
    m_retry->setObjectName(QStringLiteral("weekPlanRetry"));
    connect(m_retry, &QAbstractButton::clicked, this,
        [this] { m_store.weekPlan().retryWeekPlanPersistence(m_store.now(), m_store.calendar()); });
    bannerRow->addWidget(m_retry);
    page->addWidget(m_banner);

    m_content = new QStackedWidget(this);
    m_plan = new QWidget(m_content);
    auto* planRow = new QHBoxLayout(m_plan);
    planRow->setContentsMargins(0, 0, 0, 0);
    planRow->setSpacing(0);
    m_board = new WeekPlanBoardView(m_store, m_drag, [this] { openGoalComposer(); }, m_plan);
    planRow->addWidget(m_board, 1);
    m_context = new WeekPlanContextView(m_store, m_drag, WeekPlanPagePresentation::contextPanelWidth(width()),
        [this] { openGoalComposer(); }, m_plan);
    planRow->addWidget(m_context);
    m_content->addWidget(m_plan);
    page->addWidget(m_content, 1);

    connect(&m_store.weekPlan(), &WeekPlanStore::weekPlanWeekKeyChanged, this, &WeekPlanView::refreshHeader);
    connect(&m_store.weekPlan(), &WeekPlanStore::weekPlanPersistenceIssueChanged, this, &WeekPlanView::refreshBanner);
    connect(&m_store.weekPlan(), &WeekPlanStore::weekPlanModeChanged, this, [this] {
        refreshMode();
        m_store.weekPlan().weeklyFeedbackModeChanged();
    });
    refreshHeader();
    refreshBanner();
    refreshMode();
}

WeekPlanView::~WeekPlanView()
{
    if (m_composer)
        WindowSheetHost::dismiss(m_composer);
}

WeekPlanGoalComposer* WeekPlanView::goalComposer() const
{
    return m_composer;
}

bool WeekPlanView::isShowingFeedback() const
{
    return m_feedback && m_content->currentWidget() == m_feedback;
}

void WeekPlanView::refreshHeader()
{
    m_title->setText(WeekPlanPagePresentation::weekTitle(m_store.weekPlan().weekPlanWeekKey(), m_store.calendar()));
}

void WeekPlanView::refreshBanner()
{
    const auto& issue = m_store.weekPlan().weekPlanPersistenceIssue();
    m_banner->setVisible(issue.has_value());
    if (issue)
        m_bannerText->setText(issue->bannerText());
}

void WeekPlanView::refreshMode()
{
    // The feedback exists only while it is shown: each entry starts with every review
    // expanded and the editor on the store's judgment, and a hidden page does no work.
    const bool feedback = m_store.weekPlan().weekPlanMode() == WeekPlanMode::feedback;
    if (feedback && !m_feedback) {
        m_feedback = makeWeeklyFeedbackPage(m_store, m_content);
        m_content->addWidget(m_feedback);
    }
    m_content->setCurrentWidget(feedback ? m_feedback.data() : m_plan);
    if (feedback) {
        closeGoalComposer();
    } else if (QWidget* old = m_feedback) {
        // Later: the mode may change from inside one of its own actions.
        m_feedback = nullptr;
        m_content->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

void WeekPlanView::openGoalComposer()
{
    if (m_composer || isShowingFeedback())
        return;
    auto* composer = new WeekPlanGoalComposer(
        m_store, [this] { closeGoalComposer(); },
        [this](const QString& title, const QUuid& projectID, const std::optional<WeeklyTimeReferenceKind>& kind,
            const std::optional<std::int64_t>& minutes) {
            const bool saved = m_store.weekPlan().createWeekPlanGoal(title, projectID, kind, minutes, m_store.now());
            if (saved)
                closeGoalComposer();
            return saved;
        });
    m_composer = composer;
    WindowSheetHost::Options options;
    // Painted by the host under the composer, so the outline's outer half lies over it.
    options.sheetShadow = BlurredShadow::Look { AppColor::shadowStrong(), qreal(AppSpacing::x5), QPointF(0, AppSpacing::x2) };
    options.sheetCornerRadius = AppRadius::medium;
    options.dismissOnScrimClick = true;
    options.dismissOnEscape = true;
    options.drawsCard = false;
    // The backdrop dims the plan area only: the header's week buttons stay usable.
    options.coversAnchorOnly = true;
    WindowSheetHost::present(m_plan, composer, options);
}

void WeekPlanView::closeGoalComposer()
{
    if (m_composer)
        WindowSheetHost::dismiss(m_composer);
    m_composer = nullptr;
}

void WeekPlanView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_context->setPanelWidth(WeekPlanPagePresentation::contextPanelWidth(event->size().width()));
}

void WeekPlanView::keyPressEvent(QKeyEvent* event)
{
    // Escape anywhere on the page (the header too) closes the composer.
    if (event->key() == Qt::Key_Escape && m_composer) {
        closeGoalComposer();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
