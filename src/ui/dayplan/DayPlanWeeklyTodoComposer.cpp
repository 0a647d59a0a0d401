#include "ui/dayplan/DayPlanWeeklyTodoComposer.h"
#include "ui/controls/ClampedTextLabel.h"
#include "ui/controls/EdgeLine.h"

#include "app/dayplan/DayPlanPageRules.h"
#include "app/store/AppStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "app/today/ProjectColorPresentation.h"
#include "ui/controls/WritingFieldTab.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <QTimer>
#include <QVBoxLayout>

DayPlanWeeklyTodoComposer::DayPlanWeeklyTodoComposer(AppStore& store, QWidget* parent)
    : DayPlanCard(
        AppColor::controlSelected(), AppColor::controlBorder(), AppRadius::medium, AppSpacing::x5, parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("dayPlanWeeklyTodoComposer"));
    setShadow(AppSpacing::x5, AppSpacing::x2, AppColor::shadowStrong());
    setAccessibleName(QStringLiteral("添加本周行动"));
    setFixedWidth(520);
    setMinimumHeight(166);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, AppSpacing::x5, 22, 18);
    column->setSpacing(0);
    // The title area: at least 72 high, the field 2 in from the sides and 12 above the rule
    // along its bottom edge, growing from one line to three.
    auto* titleArea = new EdgeLine(false, AppColor::border(), this);
    titleArea->setMinimumHeight(72);
    auto* titleColumn = new QVBoxLayout(titleArea);
    titleColumn->setContentsMargins(2, 0, 2, AppSpacing::x3);
    titleColumn->setSpacing(0);
    m_title = new QPlainTextEdit(titleArea);
    m_title->setObjectName(QStringLiteral("weeklyTodoTitle"));
    m_title->setPlaceholderText(QStringLiteral("写下一个具体行动"));
    m_title->setTabChangesFocus(true);
    WritingFieldTab::letControlTabLeave(m_title);
    m_title->setFrameShape(QFrame::NoFrame);
    m_title->setFont(DrawerPainting::font(19, QFont::Medium));
    m_title->document()->setDocumentMargin(0);
    m_title->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_title->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::Text, AppColor::textPrimary());
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText, AppColor::textFaint());
    m_title->setPalette(palette);
    m_title->installEventFilter(this);
    titleColumn->addStretch(1);
    titleColumn->addWidget(m_title);
    titleColumn->addStretch(1);
    column->addWidget(titleArea);
    connect(m_title->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        &DayPlanWeeklyTodoComposer::fitTitle);
    fitTitle();
    column->addSpacing(AppSpacing::x4);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(AppSpacing::x2);
    m_dotHolder = new QWidget(this);
    m_dotHolder->setFixedSize(6, 6);
    footer->addWidget(m_dotHolder);
    // One line: a long project name ends in "…" instead of pushing the buttons off the card.
    m_caption = new ClampedTextLabel(QString(), DrawerPainting::font(AppUIFontSize::meta, QFont::Normal),
        AppColor::textSecondary(), 1, ClampedTextLabel::Elide::end, 0, this);
    m_caption->setObjectName(QStringLiteral("weeklyTodoCaption"));
    footer->addWidget(m_caption, 1, Qt::AlignVCenter);
    // The row's spacing on both sides of a space of at least x3.
    footer->addSpacing(AppSpacing::x3 + AppSpacing::x2);
    m_cancel = DayPlanControls::iconButton(
        QStringLiteral("xmark"), QStringLiteral("取消"), 34, AppColor::textMuted(), QColor(), this);
    connect(m_cancel, &QAbstractButton::clicked, this, &DayPlanWeeklyTodoComposer::cancelRequested);
    footer->addWidget(m_cancel);
    m_save = DayPlanControls::iconButton(QStringLiteral("checkmark"), QStringLiteral("添加本周行动"), 34,
        AppColor::onAction(), AppColor::action(), this);
    connect(m_save, &QAbstractButton::clicked, this, &DayPlanWeeklyTodoComposer::saveRequested);
    footer->addWidget(m_save);
    column->addLayout(footer);
    connect(m_title, &QPlainTextEdit::textChanged, this,
        [this] { m_save->setEnabled(!title().trimmed().isEmpty()); });
    m_save->setEnabled(false);
}

void DayPlanWeeklyTodoComposer::setContext(const ProjectWeeklyContext& context)
{
    const auto project = m_store.weekPlan().weekPlanProject(context.projectID);
    m_caption->setText(
        DayPlanPageRules::weeklyCaption(project ? std::optional<QString>(project->name) : std::nullopt));
    const auto tokens = ProjectColorPresentation::resolvedTokens(m_store.projects().direction().directions);
    for (QWidget* old : m_dotHolder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    DayPlanControls::dot(
        AppColor::projectColor(ProjectColorPresentation::token(project, tokens)), 6, m_dotHolder)
        ->show();
}

int DayPlanWeeklyTodoComposer::titleLines() const
{
    // A plain text layout measures its height in lines.
    return std::clamp(int(std::ceil(m_title->document()->documentLayout()->documentSize().height())), 1, 3);
}

void DayPlanWeeklyTodoComposer::fitTitle()
{
    const int height = titleLines() * m_title->fontMetrics().lineSpacing() + 2 * m_title->frameWidth() + 2;
    if (m_title->height() == height && m_title->minimumHeight() == height)
        return;
    m_title->setFixedHeight(height);
    m_title->ensureCursorVisible();
    // The layouts keep their items' sizes until told.
    m_title->parentWidget()->layout()->invalidate();
    m_title->parentWidget()->updateGeometry();
    layout()->invalidate();
    updateGeometry();
    Q_EMIT heightChanged();
}

QString DayPlanWeeklyTodoComposer::title() const { return m_title->toPlainText(); }
void DayPlanWeeklyTodoComposer::setTitle(const QString& title) { m_title->setPlainText(title); }

void DayPlanWeeklyTodoComposer::focusTitle()
{
    QTimer::singleShot(0, m_title, [field = m_title] { field->setFocus(Qt::OtherFocusReason); });
}

bool DayPlanWeeklyTodoComposer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_title && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & Qt::ShiftModifier)) {
            Q_EMIT saveRequested();
            return true;
        }
    }
    return DayPlanCard::eventFilter(watched, event);
}
