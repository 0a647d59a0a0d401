#include "ui/inspector/TimeBlockBatchDetailView.h"

#include "app/inspector/AppStoreInspectorSession.h"
#include "app/inspector/TimeBlockDetailPresentation.h"
#include "app/today/ProjectColorPresentation.h"
#include "app/today/TimeBlockPresentation.h"
#include "ui/drawer/ProjectAndLabelPickers.h"
#include "ui/drawer/ProjectSelectionModal.h"
#include "ui/drawer/TimeBlockProjectAllocationModal.h"
#include "ui/inspector/InspectorButtonStyle.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/inspector/TimeBlockInspectorPresentation.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/today/NativeTimelineDocumentView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace InspectorWidgets;

namespace {

class BottomLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), AppColor::borderSoft());
    }
};

bool waitsForReview(const TimeBlock& block)
{
    return block.state == TimeBlockState::needsConfirmation || block.state == TimeBlockState::mergeSuggested
        || block.state == TimeBlockState::idle;
}

// The lane takes the keyboard on the first block after `accepted` that still waits for review
// (else the first waiting anywhere, else the last accepted one).
void handKeyboardToNextPending(QWidget* window, InspectorStore& store, const std::vector<QUuid>& accepted)
{
    auto* lane = window->findChild<NativeTimelineDocumentView*>();
    if (!lane || !lane->isVisible())
        return;
    std::vector<TimeBlock> blocks = store.todayFlow().blocks;
    std::stable_sort(blocks.begin(), blocks.end(), [](const TimeBlock& a, const TimeBlock& b) { return a.startAt < b.startAt; });
    std::optional<QDateTime> lastAccepted;
    std::optional<QUuid> fallback;
    for (const TimeBlock& block : blocks) {
        if (std::find(accepted.begin(), accepted.end(), block.id) != accepted.end()) {
            lastAccepted = block.startAt;
            fallback = block.id;
        }
    }
    std::optional<QUuid> target;
    for (const TimeBlock& block : blocks) {
        if (!waitsForReview(block))
            continue;
        if (!target)
            target = block.id; // the first waiting anywhere
        if (lastAccepted && block.startAt > *lastAccepted) {
            target = block.id;
            break;
        }
    }
    if (const auto id = target ? target : fallback)
        lane->takeKeyboardAt(*id);
}

} // namespace

TimeBlockBatchDetailView::TimeBlockBatchDetailView(AppStore& store, std::vector<TimeBlock> blocks, QWidget* parent)
    : TimeBlockBatchDetailView(AppStoreInspectorSession::of(store).bridge(), std::move(blocks), parent)
{
}

TimeBlockBatchDetailView::TimeBlockBatchDetailView(InspectorStore& store, std::vector<TimeBlock> blocks, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_blocks(std::move(blocks))
{
    setObjectName(QStringLiteral("batchDetail"));
    m_layout = vbox(this, 0);
    connect(&m_store, &InspectorStore::changed, this, &TimeBlockBatchDetailView::rebuild);
    rebuild();
}

TimeBlockBatchDetailView::~TimeBlockBatchDetailView()
{
    disconnect(&m_store, nullptr, this, nullptr);
}

void TimeBlockBatchDetailView::setBlocks(std::vector<TimeBlock> blocks)
{
    m_blocks = std::move(blocks);
    rebuild();
}

std::vector<TimeBlock> TimeBlockBatchDetailView::shownBlocks() const
{
    auto selected = m_store.selectedTimeBlocks();
    return selected.size() >= 2 ? selected : m_blocks;
}

QWidget* TimeBlockBatchDetailView::selectionRow(const TimeBlock& block)
{
    auto* row = new BottomLine;
    row->setObjectName(QStringLiteral("batchRow"));
    auto* layout = hbox(row, AppSpacing::x2, { 0, AppSpacing::x2, 0, AppSpacing::x2 });
    const auto resolved = ProjectColorPresentation::resolvedTokens(m_store.todayFlow().themes);
    auto* bar = new ColorBar(AppColor::projectColor(ProjectColorPresentation::token(block.theme, resolved)), 3, 26);
    bar->setObjectName(QStringLiteral("colorBar"));
    layout->addWidget(bar, 0, Qt::AlignVCenter);
    auto* column = new QWidget;
    auto* columnLayout = vbox(column, 2);
    const QString titleText = TimeBlockDetailPresentation::description(block.title, block.state, block.suggestion)
                                  .value_or(TimeBlockPresentation::primaryText(block.title, block.state, block.suggestion));
    auto* title = new ClampedTextLabel(titleText, InspectorWidgets::font(AppUIFontSize::meta, QFont::Medium), AppColor::textSecondary(), 1);
    title->setObjectName(QStringLiteral("title"));
    columnLayout->addWidget(title);
    auto* time = label(TimeBlockDetailPresentation::timeSpanText(block, m_store.calendar()) + QStringLiteral(" · ")
            + TimeBlockDetailPresentation::durationText(block, m_store.presentNow()),
        AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), true);
    time->setObjectName(QStringLiteral("time"));
    columnLayout->addWidget(time);
    layout->addWidget(column, 1);
    // The row's spacing on both sides of a gap of at least x2 (a spacer takes none of its own).
    layout->addSpacing(AppSpacing::x2 + AppSpacing::x2);
    auto* tag = label(
        TimeBlockStatePresentation::stateTag(block.state), AppUIFontSize::micro, QFont::Medium, AppColor::textFaint());
    tag->setObjectName(QStringLiteral("stateTag"));
    layout->addWidget(tag, 0, Qt::AlignVCenter);
    return row;
}

void TimeBlockBatchDetailView::rebuild()
{
    const std::vector<TimeBlock> blocks = shownBlocks();
    auto* content = new QWidget;
    auto* layout = vbox(content, AppSpacing::x4, { AppSpacing::x5, AppSpacing::x4, AppSpacing::x5, AppSpacing::x4 });

    auto* header = new BottomLine;
    header->setObjectName(QStringLiteral("header"));
    auto* headerLayout = hbox(header, AppSpacing::x3, { 0, 0, 0, AppSpacing::x3 });
    auto* count = label(QString::number(blocks.size()) + QStringLiteral(" 个已选择"), AppUIFontSize::title, QFont::DemiBold,
        AppColor::textPrimary());
    count->setObjectName(QStringLiteral("count"));
    headerLayout->addWidget(count, 0, Qt::AlignTop);
    headerLayout->addStretch(1);
    // The header's spacing on both sides of a gap of at least x2.
    headerLayout->addSpacing(AppSpacing::x2 + AppSpacing::x3);
    auto* close = new InspectorButton(InspectorButtonKind::close, {}, QStringLiteral("xmark"));
    close->setObjectName(QStringLiteral("closeDetail"));
    close->setFixedSquare(26);
    close->setToolTip(QStringLiteral("关闭详情"));
    close->setAccessibleName(QStringLiteral("关闭详情"));
    connect(close, &QPushButton::clicked, this, [this] { m_store.clearZedeRiviSelection(); });
    headerLayout->addWidget(close, 0, Qt::AlignTop);
    layout->addWidget(header);

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("list"));
    auto* listLayout = vbox(list, 0);
    for (const TimeBlock& block : blocks)
        listLayout->addWidget(selectionRow(block));
    layout->addWidget(list);
    layout->addWidget(rule(AppColor::borderSoft()));

    auto* actions = new QWidget;
    auto* actionsLayout = vbox(actions, AppSpacing::x2);

    auto* projectRow = new QHBoxLayout;
    ProjectPickerButton::Inputs picker;
    picker.themes = TimeBlockDetailPresentation::editableThemes(m_store.todayFlow().themes);
    picker.onSelect = [this](std::optional<QUuid> id) { m_store.updateSelectedTimeBlockTheme(id); };
    picker.onCreate = [this](const QString& name) {
        if (auto created = m_store.createProject(name, m_store.suggestedProjectColor()))
            m_store.updateSelectedTimeBlockTheme(created->id);
    };
    auto* projectPicker = new ProjectPickerButton(std::move(picker));
    projectPicker->setObjectName(QStringLiteral("projectPicker"));
    projectRow->addWidget(projectPicker);
    projectRow->addStretch(1);
    actionsLayout->addLayout(projectRow);

    const auto inFlight = m_store.manualOnlineSuggestionInFlightBlockIds();
    const bool running = std::any_of(
        blocks.begin(), blocks.end(), [&](const TimeBlock& b) { return inFlight.count(b.id) > 0; });
    auto* regenerateRow = new QHBoxLayout;
    auto* regenerate = new InspectorButton(InspectorButtonKind::detailAction,
        m_store.selectedDescriptionRegenerationActionText(), QStringLiteral("arrow.clockwise"), false);
    regenerate->setObjectName(QStringLiteral("regenerateBatch"));
    regenerate->setFramedMark(true);
    regenerate->setBusy(running);
    regenerate->setEnabled(m_store.selectedDescriptionRegenerationCount() > 0 && !running);
    regenerate->setAccessibleName(QStringLiteral("批量重新生成描述"));
    regenerate->setToolTip(QStringLiteral("为选中的时间块分别重新生成描述"));
    connect(regenerate, &QPushButton::clicked, this, [this] { m_store.regenerateSelectedTimeBlockDescriptions(); });
    regenerateRow->addWidget(regenerate);
    regenerateRow->addStretch(1);
    actionsLayout->addLayout(regenerateRow);

    if (const auto result = m_store.selectedDescriptionRegenerationResultText()) {
        const auto batch = m_store.descriptionRegenerationBatchState();
        const bool failures = batch && batch->failureCount > 0;
        auto* text = label(*result, AppUIFontSize::caption, QFont::Normal, failures ? AppColor::warning() : AppColor::textFaint());
        text->setObjectName(QStringLiteral("regenerationResult"));
        actionsLayout->addWidget(text);
    }

    auto* review = new QHBoxLayout;
    review->setSpacing(AppSpacing::x2);
    const int acceptCount = TimeBlockBatchActionEligibility::acceptCount(blocks);
    const int rejectCount = TimeBlockBatchActionEligibility::rejectCount(blocks);
    const bool canMerge = m_store.canMergeSelectedTimeBlocks();
    auto* accept = new InspectorButton(InspectorButtonKind::detailAction,
        QStringLiteral("接受 ") + QString::number(acceptCount), QStringLiteral("checkmark"), true);
    accept->setObjectName(QStringLiteral("acceptBatch"));
    accept->setEnabled(acceptCount > 0);
    accept->setToolTip(QStringLiteral("接受当前选中且待确认的时间块"));
    connect(accept, &QPushButton::clicked, this, [this, accept] {
        const bool byKeyboard = accept->hasFocus();
        std::vector<QUuid> accepted;
        for (const TimeBlock& block : shownBlocks())
            accepted.push_back(block.id);
        InspectorStore* store = &m_store;
        QPointer<QWidget> window = this->window();
        store->acceptSelectedTimeBlocks();
        // Pressed from the keyboard, the batch leaves it on the next block waiting for review,
        // once the accepted batch has left the inspector.
        if (byKeyboard && window)
            QTimer::singleShot(0, window, [window, store, accepted] { handKeyboardToNextPending(window, *store, accepted); });
    });
    auto* reject = new InspectorButton(InspectorButtonKind::detailAction,
        QStringLiteral("拒绝 ") + QString::number(rejectCount), QStringLiteral("xmark"), false);
    reject->setObjectName(QStringLiteral("rejectBatch"));
    reject->setEnabled(rejectCount > 0);
    reject->setToolTip(QStringLiteral("拒绝当前选中且待确认的时间块"));
    connect(reject, &QPushButton::clicked, this, [this] { m_store.rejectSelectedTimeBlocks(); });
    auto* merge = new InspectorButton(
        InspectorButtonKind::detailAction, QStringLiteral("合并"), QStringLiteral("arrow.triangle.merge"), false);
    merge->setObjectName(QStringLiteral("mergeBatch"));
    merge->setEnabled(canMerge);
    merge->setToolTip(canMerge ? QStringLiteral("合并选中的连续时间块") : QStringLiteral("请选择连续且可合并的时间块"));
    connect(merge, &QPushButton::clicked, this, [this] { m_store.mergeSelectedTimeBlocks(); });
    review->addWidget(accept);
    review->addWidget(reject);
    review->addWidget(merge);
    review->addStretch(1);
    actionsLayout->addLayout(review);
    layout->addWidget(actions);
    layout->addStretch(1);

    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = content;
    m_layout->addWidget(content);
}
