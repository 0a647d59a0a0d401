#include "ui/inspector/TimeBlockDetailView.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/controls/PopupAnchor.h"

#include "ui/icons/AppIcons.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/EdgeLine.h"

#include "app/inspector/AppStoreInspectorSession.h"
#include "app/inspector/TimeBlockDetailPresentation.h"
#include "app/today/ProjectColorPresentation.h"
#include "timeline/TimeBlockSuggestionApplicator.h"
#include "ui/controls/AppLoadingIndicator.h"
#include "ui/drawer/ProjectAllocationButtons.h"
#include "ui/drawer/ProjectAndLabelPickers.h"
#include "ui/drawer/ProjectSelectionModal.h"
#include "ui/drawer/TimeBlockProjectAllocationModal.h"
#include "ui/inspector/InspectorButtonStyle.h"
#include "ui/inspector/InspectorFocus.h"
#include "ui/inspector/InspectorTextEditor.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/inspector/TimeBlockEvidenceSurface.h"
#include "ui/inspector/TimeBlockInspectorPresentation.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppMenuStyle.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

using namespace InspectorWidgets;

namespace {

const QStringList sectionOrder { QStringLiteral("header"), QStringLiteral("semantic"), QStringLiteral("note"),
    QStringLiteral("feedback"), QStringLiteral("actions"), QStringLiteral("structure"), QStringLiteral("evidence") };

// A section that shows nothing takes no room.
QWidget* emptySection()
{
    auto* empty = new QWidget;
    empty->setFixedHeight(0);
    empty->hide();
    return empty;
}

// The whole note row is one flat button on a tinted rounded rectangle.
class NoteRowButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), AppRadius::small, AppRadius::small);
        // A plain button on its tinted rectangle: the press changes nothing.
        painter.fillPath(shape, AppColor::tint2());
        FocusRing::paint(painter, this, QRectF(rect()), AppRadius::small);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
};

QWidget* loadingRow(const QString& text, const QString& name)
{
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* layout = hbox(row, AppSpacing::x2, { 0, AppSpacing::x3, 0, AppSpacing::x3 });
    layout->addWidget(new AppLoadingIndicator(AppControlSize::small));
    layout->addWidget(label(text, AppUIFontSize::meta, QFont::Normal, AppColor::textMuted()));
    layout->addStretch(1);
    row->setAccessibleName(text);
    return row;
}


} // namespace

namespace {

bool hasOpenMenu(const QWidget* section)
{
    if (!section)
        return false;
    for (const auto* menu : section->findChildren<QMenu*>()) {
        if (menu->isVisible())
            return true;
    }
    return false;
}

bool hasOpenAllocationSheet(const QWidget* row)
{
    for (const auto* button : row->findChildren<TimeBlockProjectAllocationButton*>()) {
        if (button->isPresented())
            return true;
    }
    for (const auto* button : row->findChildren<PendingTimeBlockProjectAllocationButton*>()) {
        if (button->isPresented())
            return true;
    }
    return false;
}

} // namespace

TimeBlockDetailView::TimeBlockDetailView(AppStore& store, const TimeBlock& block, QWidget* parent)
    : TimeBlockDetailView(AppStoreInspectorSession::of(store).bridge(), &AppStoreInspectorSession::of(store).state(),
          block, parent)
{
}

TimeBlockDetailView::TimeBlockDetailView(InspectorStore& store, const TimeBlock& block, QWidget* parent)
    : TimeBlockDetailView(store, nullptr, block, parent)
{
}

TimeBlockDetailView::TimeBlockDetailView(
    InspectorStore& store, TimeBlockInspectorState* sharedState, const TimeBlock& block, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_ownedState(sharedState ? nullptr : std::make_unique<TimeBlockInspectorState>(store))
    , m_state(sharedState ? sharedState : m_ownedState.get())
    , m_block(block)
{
    setObjectName(QStringLiteral("timeBlockDetail"));
    m_layout = vbox(this, AppSpacing::x4, { AppSpacing::x5, AppSpacing::x4, AppSpacing::x5, AppSpacing::x4 });
    for (const QString& name : sectionOrder) {
        QWidget* placeholder = emptySection();
        m_layout->addWidget(placeholder);
        m_sections.insert(name, placeholder);
    }
    m_layout->addStretch(1);
    connect(m_state, &TimeBlockInspectorState::changed, this, &TimeBlockDetailView::rebuild);
    // An open block's duration follows every sample, the lane's beside it too.
    connect(&m_store, &InspectorStore::presentNowChanged, this, [this] {
        if (!m_rebuilding && !m_block.endAt)
            updateHeaderTimes(m_block);
    });
    m_state->refresh();
}

TimeBlockDetailView::~TimeBlockDetailView()
{
    disconnect(m_state, nullptr, this, nullptr);
    // An own state listens to the store; it goes first.
    m_ownedState.reset();
}

void TimeBlockDetailView::setAllowsEditing(bool allowsEditing)
{
    if (m_allowsEditing == allowsEditing)
        return;
    m_allowsEditing = allowsEditing;
    m_semanticForm.clear();
    m_evidenceKey.reset();
    rebuild();
}

void TimeBlockDetailView::setBlock(const TimeBlock& block)
{
    m_block = block;
    rebuild();
}

TimeBlock TimeBlockDetailView::shownBlock() const
{
    if (auto selected = m_store.selectedBlock())
        return *selected;
    if (auto current = m_store.block(m_block.id))
        return *current;
    return m_block;
}

QWidget* TimeBlockDetailView::section(const QString& name) const
{
    return m_sections.value(name);
}

void TimeBlockDetailView::swapKeepingFocus(QLayout* layout, QWidget* old, QWidget* replacement, const QString& section)
{
    const auto focus = InspectorFocus::capture(old);
    const auto wanted = focus ? keyboardPath() : std::nullopt;
    const bool onStandIn = focus && m_lostFocusStandIn && InspectorFocus::windowFocus(this) == m_lostFocusStandIn;
    auto* box = static_cast<QBoxLayout*>(layout);
    const int index = old ? box->indexOf(old) : static_cast<int>(sectionOrder.indexOf(section));
    box->insertWidget(index, replacement);
    // Shown at once, not at the layout's next turn: a paint in between (a scroll) would find
    // the section missing and draw the view blank.
    if (!replacement->testAttribute(Qt::WA_WState_ExplicitShowHide))
        replacement->show();
    // The keyboard moves before the old part hides: hiding it would hand the keyboard to
    // whatever comes next in the window.
    if (focus && !InspectorFocus::restore(replacement, *focus)) {
        // Nothing of it is left: the next control of the inspector, else the one before.
        QWidget* target = nullptr;
        const int at = static_cast<int>(sectionOrder.indexOf(section));
        for (int i = at + 1; !target && i < sectionOrder.size(); ++i)
            target = InspectorFocus::firstControl(m_sections.value(sectionOrder[i]));
        for (int i = at - 1; !target && i >= 0; --i)
            target = InspectorFocus::firstControl(m_sections.value(sectionOrder[i]));
        InspectorFocus::give(target);
        m_lostFocusPath = wanted;
        m_lostFocusStandIn = target;
    } else if (onStandIn) {
        // The stand-in's own section was rebuilt too (its split check began anew): its equivalent
        // stands in, so the keyboard still returns to the lost control.
        m_lostFocusStandIn = InspectorFocus::windowFocus(this);
    }
    if (old) {
        layout->removeWidget(old);
        old->hide();
        // A button may be replaced from its own click: out of the view at once, deleted
        // once the event is done.
        old->setParent(nullptr);
        old->deleteLater();
    }
}

std::optional<InspectorFocus::Path> TimeBlockDetailView::keyboardPath() const
{
    if (m_lostFocusPath && m_lostFocusStandIn && InspectorFocus::windowFocus(this) == m_lostFocusStandIn)
        return m_lostFocusPath;
    return InspectorFocus::capture(this);
}

void TimeBlockDetailView::replaceSection(const QString& name, QWidget* replacement)
{
    QPointer<QWidget> old = m_sections.value(name);
    if (replacement->objectName().isEmpty())
        replacement->setObjectName(name);
    m_sections.insert(name, replacement);
    swapKeepingFocus(m_layout, old, replacement, name);
}

void TimeBlockDetailView::rebuild()
{
    if (m_rebuilding)
        return;
    m_rebuilding = true;
    const TimeBlock block = shownBlock();
    m_block = block;
    bool replaced = false;

    const auto resolved = ProjectColorPresentation::resolvedTokens(m_store.todayFlow().themes);
    const HeaderKey headerKey { AppColor::projectColor(ProjectColorPresentation::token(block.theme, resolved)),
        block.state };
    if (headerKey != m_headerKey || !m_spanLabel || !m_durationLabel) {
        m_headerKey = headerKey;
        replaceSection(QStringLiteral("header"), header(block));
        replaced = true;
    }
    // A live block's growing end changes only these texts.
    updateHeaderTimes(block);

    rebuildSemanticFields(block);

    const NoteKey noteKey { block.id, block.userNote };
    if (noteKey != m_noteKey) {
        m_noteKey = noteKey;
        replaceSection(QStringLiteral("note"), userNote(block));
        replaced = true;
    }

    const auto request = m_store.suggestionRequestState(block.id);
    const bool online = m_store.canRequestOnlineDescriptions();
    const auto feedbackKey = TimeBlockReviewPresentation::stateFeedback(block, request, online);
    if (feedbackKey != m_feedbackKey) {
        m_feedbackKey = feedbackKey;
        replaceSection(QStringLiteral("feedback"), stateFeedback(block));
        replaced = true;
    }

    ActionsKey actionsKey { block.id };
    actionsKey.pending = TimeBlockReviewPresentation::hasPendingSuggestion(block);
    if (actionsKey.pending) {
        actionsKey.regeneration = TimeBlockReviewPresentation::showsRegenerationButton(request);
        actionsKey.loading = request && request->phase == TimeBlockSuggestionRequestState::Phase::loading;
    } else if (TimeBlockReviewPresentation::hasSettledActions(block, request, online)) {
        actionsKey.row = TimeBlockReviewPresentation::actionRow(block, request, online);
    }
    if (actionsKey != m_actionsKey) {
        m_actionsKey = actionsKey;
        replaceSection(QStringLiteral("actions"), detailActions(block));
        replaced = true;
    }

    StructureKey structureKey { block.id };
    structureKey.shows = TimeBlockStructurePresentation::showsStructureRow(block.state);
    if (structureKey.shows) {
        structureKey.previous = m_store.mergeablePreviousBlock(block).has_value();
        structureKey.next = m_store.mergeableNextBlock(block).has_value();
        const auto& availability = m_state->automaticSplitAvailability();
        structureKey.splitAvailable = availability.isAvailable(block.id);
        structureKey.splitChecking = availability.isChecking(block.id);
    }
    // An open merge menu keeps its section: replacing it would close the menu under the pointer.
    if (structureKey != m_structureKey && !hasOpenMenu(m_sections.value(QStringLiteral("structure")))) {
        m_structureKey = structureKey;
        replaceSection(QStringLiteral("structure"), structuralActions(block));
        replaced = true;
    }

    // A new load of the evidence of the block already shown (the live block's end moved on)
    // keeps the rows on screen until it lands: the view keeps its height, so the drawer's
    // scroll position stays and nothing below is painted blank meanwhile.
    const TimeBlockEvidenceProjection* projection = m_state->evidenceLoadState().projection(block.id);
    const bool reloadingShownEvidence
        = m_evidenceShownFor == block.id && !projection && !m_state->evidenceFailed(block.id);
    if (!reloadingShownEvidence) {
        EvidenceKey evidenceKey { block.id };
        if (projection) {
            evidenceKey.loaded = true;
            evidenceKey.tab = m_state->selectedTab;
            evidenceKey.visual = TimeBlockVisualEvidenceEmptyState::choose(m_store.settings());
            evidenceKey.calendar = m_store.calendar();
            evidenceKey.allowsEditing = m_allowsEditing;
        }
        auto* surface = qobject_cast<TimeBlockEvidenceSurface*>(m_sections.value(QStringLiteral("evidence")));
        const bool inPlace = evidenceKey == m_evidenceKey
            && (!projection || (surface && surface->takeInPlace(block, *projection, m_store.calendar())));
        if (!inPlace) {
            m_evidenceKey = std::move(evidenceKey);
            replaceSection(QStringLiteral("evidence"), evidence(block));
            replaced = true;
        }
        m_evidenceShownFor = projection ? std::optional<QUuid>(block.id) : std::nullopt;
    }
    for (const QString& name : { QStringLiteral("semantic"), QStringLiteral("note"), QStringLiteral("feedback"),
             QStringLiteral("actions"), QStringLiteral("structure") }) {
        if (QWidget* w = m_sections.value(name))
            w->setEnabled(m_allowsEditing);
    }
    // The new sections get their places now, before anything paints.
    if (replaced)
        m_layout->activate();
    m_rebuilding = false;
}

void TimeBlockDetailView::updateHeaderTimes(const TimeBlock& block)
{
    const QString span = TimeBlockDetailPresentation::timeSpanText(block, m_store.calendar());
    const QString duration = TimeBlockDetailPresentation::durationText(block, m_store.presentNow());
    if (m_spanLabel && m_spanLabel->text() != span)
        m_spanLabel->setText(span);
    if (m_durationLabel && m_durationLabel->text() != duration)
        m_durationLabel->setText(duration);
}

// --- header ---

QWidget* TimeBlockDetailView::header(const TimeBlock& block)
{
    auto* header = new EdgeLine(false);
    auto* layout = hbox(header, AppSpacing::x3, { 0, 0, 0, AppSpacing::x3 });
    const auto resolved = ProjectColorPresentation::resolvedTokens(m_store.todayFlow().themes);
    auto* bar = new ColorBar(AppColor::projectColor(ProjectColorPresentation::token(block.theme, resolved)), 3, 34);
    bar->setObjectName(QStringLiteral("colorBar"));
    layout->addWidget(bar, 0, Qt::AlignTop);

    auto* times = new QWidget;
    auto* timesLayout = vbox(times, AppSpacing::x1);
    auto* span = label(TimeBlockDetailPresentation::timeSpanText(block, m_store.calendar()), AppUIFontSize::title,
        QFont::DemiBold, AppColor::textPrimary(), true);
    span->setObjectName(QStringLiteral("timeSpan"));
    m_spanLabel = span;
    timesLayout->addWidget(span);
    auto* duration = label(TimeBlockDetailPresentation::durationText(block, m_store.presentNow()),
        AppUIFontSize::caption, QFont::Normal, AppColor::textMuted(), true);
    duration->setObjectName(QStringLiteral("duration"));
    m_durationLabel = duration;
    timesLayout->addWidget(duration);
    layout->addWidget(times, 0, Qt::AlignTop);
    layout->addStretch(1);
    // The header's spacing on both sides of a gap of at least x2 (a spacer takes none of its own).
    layout->addSpacing(AppSpacing::x2 + AppSpacing::x3);

    auto* trailing = new QWidget;
    auto* trailingLayout = hbox(trailing, AppSpacing::x2);
    auto* badge = new QWidget;
    auto* badgeLayout = hbox(badge, AppSpacing::x1, { 0, AppSpacing::x1, 0, 0 });
    auto* dot = new StatusDot(TimeBlockStatePresentation::statusColor(block.state), 5);
    dot->setObjectName(QStringLiteral("statusDot"));
    badgeLayout->addWidget(dot, 0, Qt::AlignVCenter);
    auto* tag = label(TimeBlockStatePresentation::stateTag(block.state), AppUIFontSize::micro, QFont::Medium,
        AppColor::textMuted());
    tag->setObjectName(QStringLiteral("stateTag"));
    badgeLayout->addWidget(tag, 0, Qt::AlignVCenter);
    trailingLayout->addWidget(badge, 0, Qt::AlignTop);

    auto* close = new InspectorButton(InspectorButtonKind::close, {}, QStringLiteral("xmark"));
    close->setObjectName(QStringLiteral("closeDetail"));
    close->setFixedSquare(26);
    close->setToolTip(QStringLiteral("关闭详情"));
    close->setAccessibleName(QStringLiteral("关闭详情"));
    connect(close, &QPushButton::clicked, this, [this] { m_store.clearZedeRiviSelection(); });
    trailingLayout->addWidget(close, 0, Qt::AlignTop);
    layout->addWidget(trailing, 0, Qt::AlignTop);
    return header;
}

// --- semantic fields ---

QString TimeBlockDetailView::generatedDescription(const TimeBlock& block) const
{
    const auto request = m_store.suggestionRequestState(block.id);
    const bool suppress = request && request->phase == TimeBlockSuggestionRequestState::Phase::failed
        && !request->isRegeneration && !block.isUserEdited;
    if (suppress)
        return {};
    return TimeBlockDetailPresentation::description(block.title, block.state, block.suggestion).value_or(QString());
}

void TimeBlockDetailView::rebuildSemanticFields(const TimeBlock& block)
{
    const auto semantic = TimeBlockSuggestionApplicator::semanticSuggestion(block.suggestion);
    const bool pending = semantic && semantic->status == TimeBlockSuggestionStatus::pending;
    const QString form = (pending ? QStringLiteral("pending:") + semantic->id.toString() : QStringLiteral("settled:"))
        + block.id.toString();
    if (form != m_semanticForm || !m_sections.value(QStringLiteral("semantic"))) {
        m_semanticForm = form;
        m_controlRowKey.reset();
        m_editorSuggestion.reset();
        replaceSection(QStringLiteral("semantic"), pending ? pendingFields(block, *semantic) : settledFields(block));
        return;
    }
    if (pending) {
        // A changed suggestion refills the editor (the project too, unless decided by hand).
        if (m_editorSuggestion != *semantic) {
            m_editorSuggestion = *semantic;
            m_state->prepareSuggestionEditor(block, *semantic, true);
            if (m_suggestionEditor)
                m_suggestionEditor->setTextKeepingCursor(m_state->suggestionDescription);
        }
        if (m_recommendationProgress) {
            const bool showing = m_state->semanticLoadingBlockID() == block.id && m_store.canUseProjectLearning()
                && !m_state->pendingProjectRecommendation().hasExplicitPrimaryDecision;
            m_recommendationProgress->setVisible(showing);
        }
    } else {
        const QString generated = generatedDescription(block);
        if (generated != m_settledGenerated) {
            const bool untouched = m_state->descriptionDraft.trimmed() == m_settledGenerated.trimmed();
            m_settledGenerated = generated;
            if (untouched) {
                m_state->descriptionDraft = generated;
                if (m_descriptionEditor)
                    m_descriptionEditor->setPlainText(generated);
            }
        }
        updateSettledButtons(block);
    }
    // The project and label controls follow their inputs; rebuilt only when these change.
    QWidget* semanticSection = m_sections.value(QStringLiteral("semantic"));
    // A project made in the open allocation sheet changes the themes: the sheet stays open
    // (so the new project lands in its slot) and the row follows once it closes.
    if (m_controlRow && semanticSection && !hasOpenAllocationSheet(m_controlRow)) {
        QWidget* row = projectAndLabelRow(block, pending);
        if (row) {
            QPointer<QWidget> old = m_controlRow;
            m_controlRow = row;
            swapKeepingFocus(semanticSection->layout(), old, row, QStringLiteral("semantic"));
        }
    }
}

QWidget* TimeBlockDetailView::settledFields(const TimeBlock& block)
{
    auto* fields = new QWidget;
    auto* layout = vbox(fields, AppSpacing::x3);

    auto* description = new QWidget;
    auto* descriptionLayout = vbox(description, AppSpacing::x2);
    descriptionLayout->addWidget(
        label(QStringLiteral("Description"), AppUIFontSize::micro, QFont::Medium, AppColor::textFaint()));
    auto* editor = new InspectorTextEditor(AppUIFontSize::meta, QFont::Normal, AppColor::tint2(), 88, 2);
    editor->setObjectName(QStringLiteral("descriptionEditor"));
    editor->setPlaceholderText(QStringLiteral("这段时间做了什么？"));
    editor->setAccessibleName(QStringLiteral("Description")); // its visible label
    m_state->descriptionDraft = generatedDescription(block);
    m_settledGenerated = m_state->descriptionDraft;
    editor->setPlainText(m_state->descriptionDraft);
    m_descriptionEditor = editor;
    descriptionLayout->addWidget(editor);

    auto* buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("descriptionButtons"));
    auto* buttonsLayout = hbox(buttons, AppSpacing::x2);
    auto* save = new InspectorButton(InspectorButtonKind::detailAction, QStringLiteral("保存"), QStringLiteral("checkmark"), true);
    save->setObjectName(QStringLiteral("saveDescription"));
    auto* revert = new InspectorButton(
        InspectorButtonKind::detailAction, QStringLiteral("还原"), QStringLiteral("arrow.uturn.backward"), false);
    revert->setObjectName(QStringLiteral("revertDescription"));
    buttonsLayout->addWidget(save);
    buttonsLayout->addWidget(revert);
    buttonsLayout->addStretch(1);
    descriptionLayout->addWidget(buttons);
    m_settledButtons = buttons;
    layout->addWidget(description);

    connect(editor, &InspectorTextEditor::textChanged, this, [this, editor] {
        m_state->descriptionDraft = editor->toPlainText();
        updateSettledButtons(shownBlock());
    });
    connect(save, &QPushButton::clicked, this, &TimeBlockDetailView::commitDescription);
    connect(revert, &QPushButton::clicked, this, [this] {
        m_state->descriptionDraft = generatedDescription(shownBlock());
        if (m_descriptionEditor)
            m_descriptionEditor->setPlainText(m_state->descriptionDraft);
    });
    updateSettledButtons(block);

    layout->addWidget(rule(AppColor::borderSoft()));
    m_controlRow = projectAndLabelRow(block, false);
    layout->addWidget(m_controlRow);

    // A block just drawn by hand opens with the cursor in its description.
    if (block.isUserEdited && block.state == TimeBlockState::needsConfirmation && !block.suggestion
        && block.evidence.empty() && m_state->descriptionDraft.isEmpty()) {
        QPointer<InspectorTextEditor> target = editor;
        QTimer::singleShot(0, this, [target] {
            if (target)
                target->setFocus(Qt::OtherFocusReason);
        });
    }
    return fields;
}

void TimeBlockDetailView::updateSettledButtons(const TimeBlock& block)
{
    if (!m_settledButtons)
        return;
    const bool unsaved = m_state->descriptionDraft.trimmed() != generatedDescription(block).trimmed();
    m_settledButtons->setVisible(unsaved);
}

void TimeBlockDetailView::commitDescription()
{
    const TimeBlock block = shownBlock();
    const QString draft = m_state->descriptionDraft;
    m_state->descriptionDraft = draft.trimmed();
    m_store.updateBlockDescription(block.id, draft, m_store.now());
    if (m_descriptionEditor && m_descriptionEditor->toPlainText() != m_state->descriptionDraft)
        m_descriptionEditor->setPlainText(m_state->descriptionDraft);
    updateSettledButtons(shownBlock());
}

QWidget* TimeBlockDetailView::pendingFields(const TimeBlock& block, const TimeBlockSuggestion& suggestion)
{
    m_state->prepareSuggestionEditor(block, suggestion, false);
    m_editorSuggestion = suggestion;

    auto* fields = new QWidget;
    auto* layout = vbox(fields, AppSpacing::x3);
    auto* description = new QWidget;
    auto* descriptionLayout = vbox(description, AppSpacing::x2);
    descriptionLayout->addWidget(
        label(QStringLiteral("Description"), AppUIFontSize::micro, QFont::Medium, AppColor::textFaint()));
    auto* editor = new InspectorTextEditor(AppUIFontSize::body, QFont::Medium, AppColor::tint3(), 82, 3);
    editor->setObjectName(QStringLiteral("suggestionEditor"));
    editor->setAccessibleName(QStringLiteral("Description")); // its visible label
    editor->setPlainText(m_state->suggestionDescription);
    m_suggestionEditor = editor;
    descriptionLayout->addWidget(editor);
    layout->addWidget(description);
    connect(editor, &InspectorTextEditor::textChanged, this,
        [this, editor] { m_state->suggestionDescription = editor->toPlainText(); });
    connect(editor, &InspectorTextEditor::commandReturn, this, [this] { acceptPendingSuggestion(); });

    layout->addWidget(rule(AppColor::borderSoft()));
    m_controlRow = projectAndLabelRow(block, true);
    layout->addWidget(m_controlRow);

    QWidget* progress = loadingRow(QStringLiteral("本机推荐计算中…"), QStringLiteral("recommendationProgress"));
    m_recommendationProgress = progress;
    progress->setVisible(m_state->semanticLoadingBlockID() == block.id && m_store.canUseProjectLearning()
        && !m_state->pendingProjectRecommendation().hasExplicitPrimaryDecision);
    layout->addWidget(progress);
    return fields;
}

QWidget* TimeBlockDetailView::projectAndLabelRow(const TimeBlock& block, bool pending)
{
    const auto editable = TimeBlockDetailPresentation::editableThemes(m_store.todayFlow().themes);
    std::optional<Theme> hinted;
    const auto& recommendation = m_state->pendingProjectRecommendation();
    if (pending && recommendation.isHintVisible
        && recommendation.presentation.kind == PendingProjectRecommendationPresentation::Case::hint) {
        for (const Theme& theme : editable) {
            if (theme.id == recommendation.presentation.projectID)
                hinted = theme;
        }
    }
    // Rebuild only when what the controls show changes, so an open picker stays open.
    ControlRowKey key { block.id, block.theme, block.secondaryProjectAllocation, block.label, editable, pending };
    if (pending) {
        key.primaryName = m_state->suggestionThemeName;
        key.secondaryName = m_state->suggestionSecondaryThemeName;
        key.fraction = m_state->suggestionPrimaryFraction;
        key.draftLabel = m_state->suggestionLabel;
        key.hinted = hinted ? std::optional<QUuid>(hinted->id) : std::nullopt;
    }
    const auto recommendations = m_store.projectRecommendations(block);
    if (key == m_controlRowKey && m_controlRow) {
        // The row stays (an open picker with it); its next sheet ranks by the answer now in the store.
        if (auto* settled = m_controlRow->findChild<TimeBlockProjectAllocationButton*>())
            settled->setRecommendations(recommendations);
        if (auto* pendingButton = m_controlRow->findChild<PendingTimeBlockProjectAllocationButton*>())
            pendingButton->setRecommendations(recommendations);
        return nullptr;
    }
    m_controlRowKey = std::move(key);

    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("controlRow"));
    auto* layout = hbox(row, AppSpacing::x3);
    auto create = [this](const QString& name) { return m_store.createProject(name, m_store.suggestedProjectColor()); };
    const QUuid blockID = block.id;
    if (pending) {
        PendingTimeBlockProjectAllocationButton::Inputs inputs;
        inputs.block = block;
        inputs.primaryThemeName = m_state->suggestionThemeName;
        inputs.secondaryThemeName = m_state->suggestionSecondaryThemeName;
        inputs.primaryFraction = m_state->suggestionPrimaryFraction;
        inputs.themes = editable;
        inputs.recommendations = recommendations;
        inputs.hintedTheme = hinted;
        inputs.onAdoptRecommendation = [this](const Theme& theme) { m_state->adoptRecommendation(theme); };
        inputs.onConfirm = [this](std::optional<QUuid> primary, std::optional<QUuid> secondary, double fraction) {
            m_state->confirmSuggestionAllocation(primary, secondary, fraction);
        };
        inputs.onExplicitPrimaryDecision
            = [this](std::optional<QUuid> primary) { m_state->recordExplicitPrimaryDecision(primary); };
        inputs.onCreate = create;
        auto* project = new PendingTimeBlockProjectAllocationButton(std::move(inputs));
        project->setObjectName(QStringLiteral("projectControl"));
        connect(project, &PendingTimeBlockProjectAllocationButton::sheetClosed, this, &TimeBlockDetailView::rebuild,
            Qt::QueuedConnection);
        layout->addWidget(project, 0, Qt::AlignBottom);
        auto* labelPicker = new LabelPickerButton(m_state->suggestionLabel, [this](TimeBlockLabel label) {
            m_state->suggestionLabel = label;
            Q_EMIT m_state->changed();
        });
        labelPicker->setObjectName(QStringLiteral("labelControl"));
        layout->addWidget(labelPicker, 0, Qt::AlignBottom);
    } else {
        auto* project = new TimeBlockProjectAllocationButton(block, editable, recommendations,
            [this, blockID](std::optional<QUuid> primary, std::optional<QUuid> secondary, double fraction) {
                m_store.updateBlockProjectAllocation(blockID, primary, secondary, fraction);
            },
            create);
        project->setObjectName(QStringLiteral("projectControl"));
        connect(project, &TimeBlockProjectAllocationButton::sheetClosed, this, &TimeBlockDetailView::rebuild,
            Qt::QueuedConnection);
        layout->addWidget(project, 0, Qt::AlignVCenter);
        auto* labelPicker = new LabelPickerButton(
            block.label, [this, blockID](TimeBlockLabel label) { m_store.updateBlockLabel(blockID, label); });
        labelPicker->setObjectName(QStringLiteral("labelControl"));
        layout->addWidget(labelPicker, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    return row;
}

bool TimeBlockDetailView::acceptPendingSuggestion()
{
    return m_state->acceptPendingSuggestion(shownBlock());
}

// --- user note ---

QWidget* TimeBlockDetailView::userNote(const TimeBlock& block)
{
    auto* button = new NoteRowButton;
    const bool present = block.userNote.has_value();
    button->setToolTip(present ? QStringLiteral("编辑随手记") : QStringLiteral("添加随手记"));
    button->setAccessibleName(button->toolTip());
    auto* layout = hbox(button, AppSpacing::x3, { AppSpacing::x3, AppSpacing::x3, AppSpacing::x3, AppSpacing::x3 });
    const QString iconName = present ? QStringLiteral("note.text") : QStringLiteral("square.and.pencil");
    auto* icon = new SymbolMark(iconName, AppUIFontSize::meta, AppColor::textMuted());
    icon->setFixedSize(20, 20);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QWidget;
    auto* columnLayout = vbox(column, AppSpacing::x1);
    columnLayout->addWidget(label(QStringLiteral("随手记"), AppUIFontSize::micro, QFont::Medium, AppColor::textFaint()));
    auto* text = new ClampedTextLabel(present ? *block.userNote : QStringLiteral("记录这段时间里的想法"),
        InspectorWidgets::font(AppUIFontSize::meta), present ? AppColor::textSecondary() : AppColor::textMuted(), 4,
        ClampedTextLabel::Elide::end, 3);
    text->setObjectName(QStringLiteral("noteText"));
    columnLayout->addWidget(text);
    layout->addWidget(column, 1);
    // The row's spacing on both sides of a gap of at least x2.
    layout->addSpacing(AppSpacing::x2 + AppSpacing::x3);
    auto* chevron = new SymbolMark(QStringLiteral("chevron.right"), AppUIFontSize::micro, AppColor::textFaint());
    chevron->setContentsMargins(0, 3, 0, 0);
    layout->addWidget(chevron, 0, Qt::AlignTop);
    const QUuid blockID = block.id;
    connect(button, &QPushButton::clicked, this, [this, blockID] { m_store.requestTimeBlockNote(blockID); });
    return button;
}

// --- state feedback and actions ---

QWidget* TimeBlockDetailView::stateFeedback(const TimeBlock& block)
{
    using Kind = TimeBlockReviewPresentation::StateFeedback::Kind;
    const auto feedback = TimeBlockReviewPresentation::stateFeedback(
        block, m_store.suggestionRequestState(block.id), m_store.canRequestOnlineDescriptions());
    switch (feedback.kind) {
    case Kind::none:
        return emptySection();
    case Kind::loading: {
        auto* row = new QWidget;
        auto* layout = hbox(row, AppSpacing::x2);
        layout->addWidget(new AppLoadingIndicator(AppControlSize::small));
        auto* text = label(feedback.text, AppUIFontSize::caption, QFont::Normal, AppColor::textMuted());
        text->setObjectName(QStringLiteral("feedbackText"));
        layout->addWidget(text);
        layout->addStretch(1);
        return row;
    }
    case Kind::failure: {
        auto* row = new QWidget;
        auto* layout = hbox(row, AppSpacing::x2);
        auto* icon = new SymbolMark(QStringLiteral("exclamationmark.circle"), AppUIFontSize::meta, AppColor::warning());
        icon->setContentsMargins(0, 1, 0, 0);
        layout->addWidget(icon, 0, Qt::AlignTop);
        auto* column = new QWidget;
        auto* columnLayout = vbox(column, AppSpacing::x1);
        auto* title = label(feedback.failure.title, AppUIFontSize::caption, QFont::Medium, AppColor::textSecondary());
        title->setObjectName(QStringLiteral("feedbackTitle"));
        auto* detail = label(feedback.failure.detail, AppUIFontSize::micro, QFont::Normal, AppColor::textFaint());
        detail->setObjectName(QStringLiteral("feedbackDetail"));
        detail->setWordWrap(true);
        columnLayout->addWidget(title);
        columnLayout->addWidget(detail);
        layout->addWidget(column, 1);
        return row;
    }
    case Kind::note: {
        auto* text = label(feedback.text, AppUIFontSize::caption, QFont::Normal, AppColor::textMuted());
        text->setObjectName(QStringLiteral("feedbackText"));
        text->setWordWrap(true);
        return text;
    }
    }
    return emptySection();
}

QWidget* TimeBlockDetailView::detailActions(const TimeBlock& block)
{
    const auto request = m_store.suggestionRequestState(block.id);
    const QUuid blockID = block.id;
    if (TimeBlockReviewPresentation::hasPendingSuggestion(block)) {
        auto* bar = new QWidget;
        bar->setObjectName(QStringLiteral("pendingBar"));
        auto* layout = hbox(bar, AppSpacing::x2);
        auto* accept = new InspectorButton(
            InspectorButtonKind::detailAction, QStringLiteral("接受"), QStringLiteral("checkmark"), true);
        accept->setObjectName(QStringLiteral("accept"));
        accept->setKeyCaps({ QStringLiteral("Ctrl"), QStringLiteral("↵") });
        connect(accept, &QPushButton::clicked, this, [this] { acceptPendingSuggestion(); });
        KeyboardKeeper::markItemPart(accept, blockID.toString(), accept->objectName(), KeyboardKeeper::Part::changes);
        layout->addWidget(accept);
        auto* reject = new InspectorButton(
            InspectorButtonKind::detailAction, QStringLiteral("拒绝"), QStringLiteral("xmark"), false);
        reject->setObjectName(QStringLiteral("reject"));
        connect(reject, &QPushButton::clicked, this, [this] { m_state->rejectBlock(shownBlock()); });
        KeyboardKeeper::markItemPart(reject, blockID.toString(), reject->objectName(), KeyboardKeeper::Part::changes);
        layout->addWidget(reject);
        if (TimeBlockReviewPresentation::showsRegenerationButton(request)) {
            const bool loading = request && request->phase == TimeBlockSuggestionRequestState::Phase::loading;
            auto* regenerate = new InspectorButton(
                InspectorButtonKind::detailAction, {}, QStringLiteral("arrow.clockwise"), false);
            regenerate->setObjectName(QStringLiteral("regenerate"));
            regenerate->setBusy(loading);
            regenerate->setEnabled(!loading);
            regenerate->setToolTip(QStringLiteral("重新生成"));
            regenerate->setAccessibleName(QStringLiteral("重新生成"));
            connect(regenerate, &QPushButton::clicked, this, [this, blockID] { m_store.regenerateSuggestion(blockID); });
            KeyboardKeeper::markItemPart(regenerate, blockID.toString(), regenerate->objectName(), KeyboardKeeper::Part::changes);
            layout->addWidget(regenerate);
        }
        layout->addStretch(1);
        return bar;
    }
    const bool online = m_store.canRequestOnlineDescriptions();
    if (!TimeBlockReviewPresentation::hasSettledActions(block, request, online))
        return emptySection();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("actionRow"));
    auto* layout = hbox(row, AppSpacing::x2);
    using Action = TimeBlockReviewPresentation::ActionButton::Action;
    for (const auto& spec : TimeBlockReviewPresentation::actionRow(block, request, online)) {
        auto* button = new InspectorButton(InspectorButtonKind::detailAction, spec.title, spec.systemImage, spec.isPrimary);
        button->setObjectName(QStringLiteral("action:") + spec.title);
        const QString option = spec.option;
        switch (spec.action) {
        case Action::regenerate:
            connect(button, &QPushButton::clicked, this, [this, blockID] { m_store.regenerateSuggestion(blockID); });
            break;
        case Action::confirm:
            connect(button, &QPushButton::clicked, this, [this, blockID] { m_store.confirmBlock(blockID); });
            break;
        case Action::reject:
            connect(button, &QPushButton::clicked, this, [this] { m_state->rejectBlock(shownBlock()); });
            break;
        case Action::keepSeparate:
            connect(button, &QPushButton::clicked, this, [this, blockID] { m_store.keepMergeSeparate(blockID); });
            break;
        case Action::classifyIdle:
            connect(button, &QPushButton::clicked, this,
                [this, blockID, option] { m_store.classifyIdleBlock(blockID, option); });
            break;
        case Action::requestDescription:
            connect(button, &QPushButton::clicked, this,
                [this, blockID] { m_store.requestManualSuggestion(blockID, false, std::nullopt); });
            break;
        }
        KeyboardKeeper::markItemPart(button, blockID.toString(), button->objectName(), KeyboardKeeper::Part::changes);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return row;
}

// --- structure ---

QWidget* TimeBlockDetailView::structuralActions(const TimeBlock& block)
{
    if (!TimeBlockStructurePresentation::showsStructureRow(block.state))
        return emptySection();
    const bool canPrevious = m_store.mergeablePreviousBlock(block).has_value();
    const bool canNext = m_store.mergeableNextBlock(block).has_value();
    const auto& availability = m_state->automaticSplitAvailability();
    const bool splitAvailable = availability.isAvailable(block.id);
    const bool splitChecking = availability.isChecking(block.id);

    auto* row = new EdgeLine(true);
    auto* layout = hbox(row, AppSpacing::x2, { 0, AppSpacing::x3, 0, 0 });
    layout->addWidget(
        label(QStringLiteral("时间块结构"), AppUIFontSize::caption, QFont::Medium, AppColor::textFaint()), 0, Qt::AlignVCenter);
    layout->addStretch(1);
    // The row's spacing on both sides of a gap of at least x3.
    layout->addSpacing(AppSpacing::x3 + AppSpacing::x2);

    auto* merge = new InspectorButton(
        InspectorButtonKind::structuralControl, QStringLiteral("合并"), QStringLiteral("arrow.triangle.merge"));
    merge->setObjectName(QStringLiteral("mergeMenu"));
    merge->setFixedHeight(28);
    merge->setAccessibleName(QStringLiteral("合并"));
    merge->setToolTip(TimeBlockStructurePresentation::mergeTooltip(canPrevious, canNext));
    merge->setEnabled(canPrevious || canNext);
    auto* menu = new QMenu(merge);
    menu->setObjectName(QStringLiteral("mergeItems"));
    AppMenuStyle::apply(*menu);
    PopupAnchor::closingPressStaysOff(menu, merge);
    PopupAnchor::startOnChosenEntry(menu);
    // Changes that came while the menu was open (it kept the section) show once it closes.
    connect(menu, &QMenu::aboutToHide, this, &TimeBlockDetailView::rebuild, Qt::QueuedConnection);
    QAction* previous = menu->addAction(
        AppIcons::symbolIcon(QStringLiteral("arrow.up"), AppColor::textSecondary(), 14), QStringLiteral("与上一个合并"));
    previous->setObjectName(QStringLiteral("mergePrevious"));
    previous->setEnabled(canPrevious);
    QAction* next = menu->addAction(
        AppIcons::symbolIcon(QStringLiteral("arrow.down"), AppColor::textSecondary(), 14), QStringLiteral("与下一个合并"));
    next->setObjectName(QStringLiteral("mergeNext"));
    next->setEnabled(canNext);
    connect(previous, &QAction::triggered, this, [this] { m_store.mergeBlockWithPrevious(shownBlock()); });
    connect(next, &QAction::triggered, this, [this] { m_store.mergeBlockWithNext(shownBlock()); });
    connect(merge, &QPushButton::clicked, this, [merge, menu] { menu->popup(merge->mapToGlobal(QPoint(0, merge->height() + 2))); });
    layout->addWidget(merge, 0, Qt::AlignVCenter);

    auto* split = new InspectorButton(InspectorButtonKind::structuralIcon, {}, QStringLiteral("scissors"));
    split->setObjectName(QStringLiteral("splitButton"));
    split->setFixedSquare(28);
    split->setAccessibleName(QStringLiteral("自动拆分时间块"));
    split->setToolTip(TimeBlockStructurePresentation::splitTooltip(splitChecking, splitAvailable));
    split->setEnabled(splitAvailable);
    connect(split, &QPushButton::clicked, this, [this] { m_store.automaticallySplitBlock(shownBlock()); });
    layout->addWidget(split, 0, Qt::AlignVCenter);
    return row;
}

// --- evidence ---

QWidget* TimeBlockDetailView::evidence(const TimeBlock& block)
{
    const TimeBlockEvidenceProjection* projection = m_state->evidenceLoadState().projection(block.id);
    if (!projection) {
        // A failed projection writes nothing: the placeholder stays, with no message.
        return loadingRow(QStringLiteral("正在加载证据信息"), QStringLiteral("evidenceLoading"));
    }
    TimeBlockEvidenceSurface::Actions actions;
    // A replaced surface may wait for its deferred deletion after this view is gone, and still
    // hear the application's activation then: its actions reach only a living view.
    const QPointer<TimeBlockDetailView> self(this);
    actions.selectTab = [self](const QString& tab) {
        if (!self)
            return;
        self->m_state->selectedTab = tab;
        Q_EMIT self->m_state->changed();
    };
    actions.openVisualContextSettings = [self] {
        if (self)
            self->m_store.openVisualContextSettings();
    };
    actions.recheckPermissions = [self] {
        if (self)
            self->m_store.recheckPermissions();
    };
    return new TimeBlockEvidenceSurface(block, *projection, m_state->selectedTab, m_store.settings(),
        m_store.calendar(), m_allowsEditing, std::move(actions));
}
