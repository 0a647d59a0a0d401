#include "ui/drawer/DrawerButtons.h"
#include "ui/drawer/DrawerSearchField.h"
#include "ui/drawer/LabelPresentation.h"
#include "ui/drawer/ProjectAllocationButtons.h"
#include "ui/drawer/ProjectAllocationRatioBar.h"
#include "ui/drawer/ProjectAndLabelPickers.h"
#include "ui/drawer/ProjectSelectionModal.h"
#include "ui/drawer/ProjectSelectionPresentation.h"
#include "ui/drawer/SavedReviewViews.h"
#include "ui/drawer/SemanticAssignmentPill.h"

#include <QHBoxLayout>
#include "ui/drawer/SemanticChoiceButton.h"
#include "ui/drawer/TimeBlockProjectAllocationModal.h"
#include "ui/style/AppColor.h"
#include "ui/controls/FocusRing.h"

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

Theme theme(const char* name, ThemeColorToken token = ThemeColorToken::focus)
{
    return { QUuid::createUuidV5(QUuid(), QString::fromUtf8(name)), QString::fromUtf8(name), token, false };
}

const Theme writing = theme("Writing");
const Theme reading = theme("Reading", ThemeColorToken::orange);

TimeBlock blockWith(std::optional<Theme> primary, std::optional<Theme> secondary = std::nullopt, double share = 0)
{
    TimeBlock block;
    block.id = QUuid::createUuidV5(QUuid(), QStringLiteral("block"));
    block.startAt = QDateTime::fromString(QStringLiteral("2026-03-05T10:00:00.000Z"), Qt::ISODateWithMs);
    block.endAt = block.startAt.addSecs(3600);
    block.theme = primary;
    if (secondary)
        block.secondaryProjectAllocation = TimeBlockProjectAllocation { *secondary, share };
    return block;
}

// Lets replaced rows go away, as the event loop would.
void settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The visible child of that name (replaced rows may linger hidden until deleted).
template <typename T>
T* child(QWidget* parent, const QString& name)
{
    settle();
    for (T* w : parent->findChildren<T*>(name)) {
        if (!w->isHidden())
            return w;
    }
    return nullptr;
}

struct Confirmed {
    int count = 0;
    ProjectAllocationChoice last;
};

ProjectAllocationModalModel::Callbacks recording(Confirmed& confirmed, int& closes)
{
    ProjectAllocationModalModel::Callbacks c;
    c.onConfirm = [&confirmed](std::optional<QUuid> p, std::optional<QUuid> s, double f) {
        ++confirmed.count;
        confirmed.last = { p, s, f };
    };
    c.close = [&closes] { ++closes; };
    return c;
}

QString percentOf(QWidget* modal, const char* row)
{
    QWidget* button = child<QWidget>(modal, QString::fromLatin1(row));
    return button ? child<QLabel>(button, QStringLiteral("percent"))->text() : QString();
}

TEST(ProjectAllocationModalWidgetTest, RatioBarDragAndKeysMoveTheSplitWithinLimits)
{
    Confirmed confirmed;
    int closes = 0;
    TimeBlockProjectAllocationModal modal(blockWith(writing, reading, 0.3), { writing, reading }, {},
        recording(confirmed, closes));
    modal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
    ProjectAllocationRatioBar* bar = modal.ratioBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(percentOf(&modal, "primaryRow"), QStringLiteral("70%"));
    EXPECT_EQ(percentOf(&modal, "secondaryRow"), QStringLiteral("30%"));
    EXPECT_EQ(bar->height(), ProjectAllocationRatioBar::barHeight);

    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(0, bar->height() / 2));
    EXPECT_DOUBLE_EQ(modal.model().primaryFraction(), 0.01);
    QTest::mouseMove(bar, QPoint(bar->width() + 80, bar->height() / 2));
    QMouseEvent drag(QEvent::MouseMove, QPointF(bar->width() + 80, bar->height() / 2),
        bar->mapToGlobal(QPointF(bar->width() + 80, bar->height() / 2)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(bar, &drag);
    EXPECT_DOUBLE_EQ(modal.model().primaryFraction(), 0.99);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() - 1, bar->height() / 2));
    EXPECT_EQ(percentOf(&modal, "primaryRow"), QStringLiteral("99%"));
    EXPECT_EQ(percentOf(&modal, "secondaryRow"), QStringLiteral("1%"));

    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(modal.model().primaryFraction(), 0.99);
    for (int i = 0; i < 29; ++i)
        QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_NEAR(modal.model().primaryFraction(), 0.70, 1e-9);
    EXPECT_EQ(percentOf(&modal, "primaryRow"), QStringLiteral("70%"));
    EXPECT_EQ(bar->accessibleDescription(), QStringLiteral("70%"));

    child<QAbstractButton>(&modal, QStringLiteral("confirmButton"))->click();
    EXPECT_EQ(confirmed.count, 1);
    EXPECT_EQ(confirmed.last.primaryThemeID, writing.id);
    EXPECT_EQ(confirmed.last.secondaryThemeID, reading.id);
    EXPECT_NEAR(confirmed.last.primaryFraction, 0.70, 1e-9);
    EXPECT_EQ(closes, 0);
}

TEST(ProjectAllocationModalWidgetTest, NonInteractiveBarIgnoresPointerAndKeys)
{
    ProjectAllocationRatioBar bar;
    bar.resize(200, ProjectAllocationRatioBar::barHeight);
    bar.setPrimaryFraction(0.4);
    bar.setInteractive(false);
    QSignalSpy requests(&bar, &ProjectAllocationRatioBar::fractionChangeRequested);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(150, 17));
    QTest::keyClick(&bar, Qt::Key_Right);
    bar.increment();
    bar.decrement();
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(bar.accessibleName(), QStringLiteral("Project 时间分配"));
    EXPECT_EQ(bar.accessibleDescription(), QStringLiteral("40%"));
}

TEST(ProjectAllocationModalWidgetTest, RatioBarIsOneAdjustableAccessibleElement)
{
    ProjectAllocationRatioBar bar;
    bar.resize(200, ProjectAllocationRatioBar::barHeight);
    bar.setPrimaryFraction(0.985);
    QObject::connect(&bar, &ProjectAllocationRatioBar::fractionChangeRequested, &bar, &ProjectAllocationRatioBar::setPrimaryFraction);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Project 时间分配"));
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("99%"));
    QAccessibleActionInterface* actions = element->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_DOUBLE_EQ(bar.primaryFraction(), 0.99);
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_DOUBLE_EQ(bar.primaryFraction(), 0.99);
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_NEAR(bar.primaryFraction(), 0.98, 1e-12);
    ASSERT_NE(element->valueInterface(), nullptr);
    EXPECT_EQ(element->valueInterface()->currentValue().toInt(), 98);
}

// The innermost layout under `layout` that holds both widgets, or none.
QLayout* holding(QLayout* layout, QWidget* a, QWidget* b)
{
    if (!layout)
        return nullptr;
    std::function<bool(QLayout*, QWidget*)> holds = [&](QLayout* l, QWidget* w) {
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem* item = l->itemAt(i);
            if (item->widget() == w || (item->layout() && holds(item->layout(), w)))
                return true;
        }
        return false;
    };
    if (!holds(layout, a) || !holds(layout, b))
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout* inner = holding(layout->itemAt(i)->layout(), a, b))
            return inner;
    }
    return layout;
}

// The room a row leaves between two of its widgets when it is squeezed to its minimum width:
// what its flexible space keeps at the least.
int squeezedGap(QWidget* left, QWidget* right)
{
    QLayout* row = holding(left->parentWidget()->layout(), left, right);
    if (!row)
        return -1;
    const QSize least = row->minimumSize();
    row->setGeometry(QRect(QPoint(0, 0), QSize(least.width(), std::max(least.height(), 48))));
    return right->geometry().left() - left->geometry().right() - 1;
}

QLabel* labelWithText(QWidget* parent, const QString& text)
{
    settle();
    for (QLabel* label : parent->findChildren<QLabel*>())
        if (label->text() == text && !label->isHidden())
            return label;
    return nullptr;
}

// A flexible space in a row keeps the row's spacing on both sides of it (a Qt spacer takes no
// spacing of its own), so the texts of a narrow row stop twice the spacing apart, not once.
TEST(DrawerRowGaps, AFlexibleSpaceKeepsTheRowsSpacingOnBothSides)
{
    DailyHandoffReturnProjection projection;
    projection.sourceCount = 2;
    SavedReviewSection saved(projection, QStringLiteral("21:30"), {});
    saved.show();
    Confirmed confirmed;
    int closes = 0;
    TimeBlockProjectAllocationModal editor(
        blockWith(writing, reading, 0.4), { writing, reading }, {}, recording(confirmed, closes));
    editor.show();
    TimeBlockProjectAllocationModal selector(
        blockWith(writing, reading, 0.4), { writing, reading }, {}, recording(confirmed, closes));
    selector.show();
    child<QAbstractButton>(&selector, QStringLiteral("primaryRow"))->click();
    QAbstractButton* primaryRow = child<QAbstractButton>(&editor, QStringLiteral("primaryRow"));
    ASSERT_NE(primaryRow, nullptr);

    struct Case {
        const char* row;
        QWidget* left;
        QWidget* right;
        int gap;
    };
    QWidget* close = child<QWidget>(&editor, QStringLiteral("closeButton"));
    const int headerSpacing = close ? holding(close->parentWidget()->layout(), close, close)->spacing() : 0;
    EXPECT_GT(headerSpacing, 0) << "the sheet's header keeps the style's spacing";
    const Case cases[] = {
        { "saved review header", labelWithText(&saved, QStringLiteral("这天留下")),
            labelWithText(&saved, QStringLiteral("21:30 保存")), 12 + 12 },
        { "saved review footer", labelWithText(&saved, QStringLiteral("2 条事实来源")), saved.locateButton(), 12 + 12 },
        { "allocation header", labelWithText(&editor, QStringLiteral("一个时间块最多分配给两个 Project")), close,
            2 * headerSpacing },
        { "split headline", labelWithText(&editor, QStringLiteral("时间分配")),
            labelWithText(&editor, QStringLiteral("总和始终为 100%")), 12 + 12 },
        { "project row: name to percentage", labelWithText(primaryRow, QStringLiteral("Writing")),
            child<QLabel>(primaryRow, QStringLiteral("percent")), 12 + 12 },
        { "allocation footer", child<QWidget>(&selector, QStringLiteral("backButton")),
            child<QWidget>(&selector, QStringLiteral("cancelButton")), 8 + 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_NE(c.left, nullptr);
        ASSERT_NE(c.right, nullptr);
        EXPECT_EQ(squeezedGap(c.left, c.right), c.gap);
    }
}

// A list row cuts its title the row's 12 before its flexible space: 24 before the checkmark, and
// 24 from the edge without one; at its own size the title is whole.
TEST(DrawerRowGaps, AChoiceRowCutsItsTitleBeforeTheRowsSpacing)
{
    const QString title = QStringLiteral("日报项目整理与周报复盘 Weekly review of the writing project");
    for (const bool selected : { true, false }) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        SemanticChoiceButton row(title, selected, false);
        row.resize(220, SemanticChoiceButton::minimumRowHeight);
        const QRectF cut = row.titleRect();
        EXPECT_EQ(cut.left(), 12);
        EXPECT_EQ(row.width() - cut.right(), selected ? 12 + 11 + 12 + 12 : 12 + 12);
        row.resize(row.sizeHint());
        EXPECT_GE(row.titleRect().width(), QFontMetricsF(row.font()).horizontalAdvance(title));
        EXPECT_EQ(row.width() - row.titleRect().right(), selected ? 12 + 11 + 12 + 12 : 12 + 12);
    }
}

// A face as wide as its content: its text is whole at its own width and cut one pixel narrower,
// so no slack stands after the text beyond the trailing inset.
TEST(DrawerRowGaps, AFaceIsAsWideAsItsContent)
{
    auto textBand = [](QWidget* face, int width, int right) {
        face->resize(width, face->sizeHint().height());
        const QImage image = face->grab().toImage();
        const qreal dpr = image.devicePixelRatio();
        const int mid = face->height() / 2;
        return image.copy(QRect(0, int((mid - 7) * dpr), int(right * dpr), int(14 * dpr)));
    };
    QWidget window;
    PendingTimeBlockProjectAllocationButton::Inputs inputs;
    inputs.block = blockWith(std::nullopt);
    inputs.themes = { writing, reading };
    inputs.hintedTheme = theme("Research notes, 第二阶段");
    PendingTimeBlockProjectAllocationButton pending(inputs, &window);
    std::unique_ptr<QAbstractButton> hint(pending.hint());
    ASSERT_NE(hint, nullptr);
    hint->setParent(nullptr);
    SemanticAssignmentPill pill(QStringLiteral("添加 Project"), QStringLiteral("cube"), false);
    pill.setValue(QStringLiteral("日报项目 Weekly 70% + Reading 30%"), ThemeColorToken::focus);
    for (QWidget* face : { static_cast<QWidget*>(hint.get()), static_cast<QWidget*>(&pill) }) {
        SCOPED_TRACE(face == &pill ? "pill" : "recommendation hint");
        const int own = face->sizeHint().width();
        const QImage wide = textBand(face, own + 40, own - 12);
        EXPECT_EQ(textBand(face, own, own - 12), wide) << "the text is whole at the face's own width";
        EXPECT_NE(textBand(face, own - 1, own - 13), wide.copy(0, 0, int((own - 13) * wide.devicePixelRatio()), wide.height()))
            << "one pixel less cuts it";
    }
}

TEST(ProjectAllocationModalWidgetTest, PagesFollowTheWorkingState)
{
    Confirmed confirmed;
    int closes = 0;
    TimeBlockProjectAllocationModal modal(blockWith(writing), { writing, reading }, {}, recording(confirmed, closes));
    modal.show();
    // One project: the sheet opens on the list, without "返回" and with the add button.
    ASSERT_NE(modal.searchField(), nullptr);
    EXPECT_EQ(child<QLabel>(&modal, QStringLiteral("sheetTitle"))->text(), QStringLiteral("选择 Project"));
    EXPECT_EQ(child<QWidget>(&modal, QStringLiteral("backButton")), nullptr);
    EXPECT_EQ(child<QWidget>(&modal, QStringLiteral("confirmButton")), nullptr);
    child<QAbstractButton>(&modal, QStringLiteral("addButton"))->click();
    QApplication::processEvents();
    EXPECT_EQ(modal.model().selectionTarget(), ProjectAllocationSelectionTarget::secondary);
    const QString readingRow = QStringLiteral("theme:") + reading.id.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(child<QWidget>(&modal, QStringLiteral("theme:") + writing.id.toString(QUuid::WithoutBraces).toUpper()),
        nullptr);
    child<QAbstractButton>(&modal, readingRow)->click();
    QApplication::processEvents();
    EXPECT_EQ(child<QLabel>(&modal, QStringLiteral("sheetTitle"))->text(), QStringLiteral("Project 分配"));
    EXPECT_EQ(percentOf(&modal, "primaryRow"), QStringLiteral("50%"));
    EXPECT_NE(modal.ratioBar(), nullptr);

    // Typing filters the list and offers a new name; the field keeps its text while the list changes.
    child<QAbstractButton>(&modal, QStringLiteral("secondaryRow"))->click();
    QApplication::processEvents();
    ASSERT_NE(modal.searchField(), nullptr);
    QTest::keyClicks(modal.searchField()->lineEdit(), QStringLiteral("New"));
    EXPECT_EQ(modal.model().query(), QStringLiteral("New"));
    auto* create = child<SemanticChoiceButton>(&modal, QStringLiteral("createChoice"));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->text(), QStringLiteral("新建「New」"));
    child<QAbstractButton>(&modal, QStringLiteral("backButton"))->click();
    QApplication::processEvents();
    EXPECT_TRUE(modal.model().query().isEmpty());
    child<QAbstractButton>(&modal, QStringLiteral("cancelButton"))->click();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(confirmed.count, 0);
}

TEST(ProjectAllocationButtonTest, FaceOpensTheSheetAndConfirmClosesItOnce)
{
    QWidget window;
    int confirms = 0;
    ProjectAllocationChoice last;
    auto* button = new TimeBlockProjectAllocationButton(blockWith(writing, reading, 0.3), { writing, reading }, {},
        [&](std::optional<QUuid> p, std::optional<QUuid> s, double f) {
            ++confirms;
            last = { p, s, f };
        },
        {}, &window);
    window.show();
    EXPECT_EQ(button->face()->displayedText(), QStringLiteral("Writing 70% + Reading 30%"));
    EXPECT_EQ(button->face()->toolTip(), QStringLiteral("更改 Project 分配：Writing 70% + Reading 30%"));
    EXPECT_TRUE(button->face()->showsColorBar());
    button->face()->click();
    ASSERT_TRUE(button->isPresented());
    QPointer<TimeBlockProjectAllocationModal> sheet = button->sheet();
    child<QAbstractButton>(sheet, QStringLiteral("confirmButton"))->click();
    EXPECT_EQ(confirms, 1);
    EXPECT_FALSE(button->isPresented());
    settle();
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());

    // Closing another way reports nothing.
    button->face()->click();
    child<QAbstractButton>(button->sheet(), QStringLiteral("closeButton"))->click();
    EXPECT_FALSE(button->isPresented());
    EXPECT_EQ(confirms, 1);
}

TEST(ProjectAllocationButtonTest, EscapeAndTheWindowCloseOnlyAskThePresenter)
{
    QWidget window;
    int confirms = 0;
    TimeBlockProjectAllocationButton button(blockWith(writing, reading, 0.3), { writing, reading }, {},
        [&](std::optional<QUuid>, std::optional<QUuid>, double) { ++confirms; }, {}, &window);
    window.show();
    button.face()->click();
    QPointer<TimeBlockProjectAllocationModal> sheet = button.sheet();
    ASSERT_TRUE(sheet);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(button.isPresented());
    EXPECT_EQ(confirms, 0);
    settle();
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());

    // A close that does not come from the presenter leaves the sheet to it: no result, closed by the button.
    Confirmed confirmed;
    int closes = 0;
    TimeBlockProjectAllocationModal lone(blockWith(writing), { writing }, {}, recording(confirmed, closes));
    lone.show();
    lone.close();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(lone.isVisible());
    lone.closeSheet();
    EXPECT_FALSE(lone.isVisible());
    EXPECT_EQ(confirmed.count, 0);
}

TEST(ProjectAllocationButtonTest, ConfirmSurvivesTheOwnerDeletingTheButton)
{
    QWidget window;
    QPointer<TimeBlockProjectAllocationButton> button;
    int confirms = 0;
    button = new TimeBlockProjectAllocationButton(blockWith(writing), { writing, reading }, {},
        [&](std::optional<QUuid>, std::optional<QUuid>, double) {
            ++confirms;
            delete button.data(); // the inspector rebuilds its fields in answer to the store
        },
        {}, &window);
    window.show();
    button->face()->click();
    const QString readingRow = QStringLiteral("theme:") + reading.id.toString(QUuid::WithoutBraces).toUpper();
    child<QAbstractButton>(button->sheet(), readingRow)->click();
    EXPECT_EQ(confirms, 1);
    EXPECT_TRUE(button.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ProjectAllocationButtonTest, EmptyFaceAndPendingHint)
{
    QWidget window;
    TimeBlockProjectAllocationButton empty(blockWith(std::nullopt), {}, {}, {}, {}, &window);
    EXPECT_EQ(empty.face()->displayedText(), QStringLiteral("添加 Project"));
    EXPECT_EQ(empty.face()->displayedIcon(), QStringLiteral("plus"));
    EXPECT_EQ(empty.face()->toolTip(), QStringLiteral("添加 Project"));

    std::optional<Theme> adopted;
    PendingTimeBlockProjectAllocationButton::Inputs inputs;
    inputs.block = blockWith(std::nullopt);
    inputs.primaryThemeName = QStringLiteral("Writing");
    inputs.themes = { writing, reading };
    inputs.hintedTheme = reading;
    inputs.onAdoptRecommendation = [&](const Theme& t) { adopted = t; };
    PendingTimeBlockProjectAllocationButton pending(inputs, &window);
    ASSERT_NE(pending.hint(), nullptr);
    EXPECT_EQ(pending.hint()->text(), QStringLiteral("建议：Reading"));
    EXPECT_EQ(pending.hint()->toolTip(), QStringLiteral("采用建议 Project：Reading"));
    pending.hint()->click();
    ASSERT_TRUE(adopted);
    EXPECT_EQ(adopted->id, reading.id);
    EXPECT_EQ(pending.face()->displayedText(), QStringLiteral("Writing"));

    inputs.hintedTheme.reset();
    PendingTimeBlockProjectAllocationButton plain(inputs, &window);
    EXPECT_EQ(plain.hint(), nullptr);
}

TEST(ProjectSelectionTest, ListsRecommendedOnceAndOffersNewNames)
{
    const Theme alpha = theme("Alpha");
    const Theme cafe = theme("Café");
    const std::vector<Theme> themes { alpha, cafe, writing };
    const std::vector<ProjectAffinityRecommendation> recs {
        { writing.id, 0.9, ProjectAffinityRecommendationTier::hint, 1 },
        { theme("Missing").id, 0.8, ProjectAffinityRecommendationTier::hint, 1 },
    };
    auto names = [](const std::vector<Theme>& list) {
        QStringList out;
        for (const Theme& t : list)
            out << t.name;
        return out;
    };
    auto p = ProjectSelectionPresentation::make(themes, recs, {});
    EXPECT_FALSE(p.creationName);
    EXPECT_TRUE(p.showsUnassigned);
    EXPECT_EQ(names(p.recommended), (QStringList { "Writing" }));
    EXPECT_EQ(names(p.others), (QStringList { "Alpha", "Café" }));

    p = ProjectSelectionPresentation::make(themes, recs, QStringLiteral("proj"));
    EXPECT_TRUE(p.showsUnassigned);
    p = ProjectSelectionPresentation::make(themes, recs, QStringLiteral("cafe"));
    EXPECT_EQ(names(p.others), (QStringList { "Café" }));
    EXPECT_FALSE(p.showsUnassigned);
    p = ProjectSelectionPresentation::make(themes, recs, QStringLiteral("  alpha  "));
    EXPECT_FALSE(p.creationName);
    EXPECT_TRUE(p.others.empty());
    p = ProjectSelectionPresentation::make(themes, recs, QStringLiteral("   "));
    EXPECT_FALSE(p.creationName);
    EXPECT_FALSE(p.showsUnassigned);
    p = ProjectSelectionPresentation::make(themes, recs, QStringLiteral(" "));
    EXPECT_TRUE(p.showsUnassigned); // a single blank is part of its label
    p = ProjectSelectionPresentation::make(themes, recs, QStringLiteral("Beta"));
    EXPECT_EQ(p.creationName, QStringLiteral("Beta"));
    p = ProjectSelectionPresentation::make({}, {}, {});
    EXPECT_TRUE(p.showsUnassigned && p.recommended.empty() && p.others.empty());
}

TEST(ProjectPickerTest, ReportsAChoiceAndClosesTheSheet)
{
    QWidget window;
    std::vector<std::optional<QUuid>> selections;
    QStringList created;
    ProjectPickerButton::Inputs inputs;
    inputs.themes = { writing, reading };
    inputs.onSelect = [&](std::optional<QUuid> id) { selections.push_back(id); };
    inputs.onCreate = [&](const QString& name) { created << name; };
    ProjectPickerButton picker(inputs, &window);
    window.show();
    EXPECT_EQ(picker.face()->displayedText(), QStringLiteral("Project"));
    EXPECT_EQ(picker.face()->toolTip(), QStringLiteral("添加 Project"));
    EXPECT_EQ(ProjectPickerButton::toolTipFor(QStringLiteral("Writing")), QStringLiteral("更改 Project：Writing"));

    picker.face()->click();
    ASSERT_TRUE(picker.isPresented());
    auto rows = picker.sheet()->findChildren<SemanticChoiceButton*>();
    auto none = std::find_if(rows.begin(), rows.end(), [](auto* r) { return r->text() == QStringLiteral("不设置 Project"); });
    ASSERT_NE(none, rows.end());
    EXPECT_TRUE((*none)->isSelected());
    (*none)->click();
    EXPECT_FALSE(picker.isPresented());
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_FALSE(selections[0]);

    picker.face()->click();
    picker.sheet()->setQuery(QStringLiteral("Beta"));
    QApplication::processEvents();
    // The clear button is its symbol alone, at the field's symbol size.
    const DrawerSymbolButton* clear = picker.sheet()->shell()->searchField()->clearButton();
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isVisible());
    EXPECT_EQ(clear->size(), QSize(12, 12));
    rows = picker.sheet()->findChildren<SemanticChoiceButton*>();
    auto create = std::find_if(rows.begin(), rows.end(), [](auto* r) { return r->text() == QStringLiteral("新建「Beta」") && r->isVisible(); });
    ASSERT_NE(create, rows.end());
    (*create)->click();
    EXPECT_EQ(created, (QStringList { "Beta" }));
    EXPECT_FALSE(picker.isPresented());

    picker.face()->click();
    picker.sheet()->shell()->findChild<QAbstractButton*>(QStringLiteral("closeButton"))->click();
    EXPECT_FALSE(picker.isPresented());
    EXPECT_EQ(selections.size(), 1u);
}

TEST(LabelPickerTest, FaceTextsAndPopoverRows)
{
    EXPECT_EQ(LabelPresentation::displayText(TimeBlockLabel::unclear), QStringLiteral("未设置"));
    EXPECT_EQ(LabelPresentation::displayText(TimeBlockLabel::breakTime), QStringLiteral("休息"));
    EXPECT_EQ(LabelPresentation::pickerToolTip(TimeBlockLabel::breakTime), QStringLiteral("更改标签：休息"));
    EXPECT_EQ(LabelPresentation::icon(TimeBlockLabel::unclear), QStringLiteral("tag"));
    EXPECT_EQ(LabelPresentation::icon(TimeBlockLabel::coding), QStringLiteral("chevron.left.forwardslash.chevron.right"));

    QWidget window;
    std::vector<TimeBlockLabel> chosen;
    LabelPickerButton unset(TimeBlockLabel::unclear, [&](TimeBlockLabel l) { chosen.push_back(l); }, &window);
    window.show();
    EXPECT_EQ(unset.face()->displayedText(), QStringLiteral("标签"));
    EXPECT_EQ(unset.face()->toolTip(), QStringLiteral("设置标签"));
    EXPECT_EQ(unset.face()->accessibleDescription(), QStringLiteral("未设置"));
    EXPECT_EQ(unset.outlineColor(), AppColor::border());

    unset.toggle();
    ASSERT_TRUE(unset.isPresented());
    EXPECT_EQ(unset.outlineColor(), AppColor::controlFocus());
    const auto& rows = unset.popover()->rows();
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0].first, TimeBlockLabel::unclear);
    EXPECT_TRUE(rows[0].second->isSelected());
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].first, selectableTimeBlockLabels[i - 1]);
        EXPECT_FALSE(rows[i].second->isSelected());
    }
    rows[3].second->click(); // research
    EXPECT_FALSE(unset.isPresented());
    EXPECT_EQ(chosen, (std::vector<TimeBlockLabel> { TimeBlockLabel::research }));
    chosen.clear();

    // The popover hangs from the face with its arrow on the face's bottom edge, over its centre;
    // a face near the screen's bottom gets it above, the arrow on its top edge.
    const QRect screen = window.screen()->availableGeometry();
    for (const bool nearBottom : { false, true }) {
        SCOPED_TRACE(nearBottom ? "near the bottom" : "at the top");
        window.move(screen.left() + 40, nearBottom ? screen.bottom() - 60 : screen.top() + 10);
        QApplication::processEvents();
        unset.toggle();
        ASSERT_TRUE(unset.isPresented());
        QWidget* popover = unset.popover()->window();
        const QPoint faceTop = unset.face()->mapToGlobal(QPoint(unset.face()->width() / 2, 0));
        const int faceBottom = faceTop.y() + unset.face()->height();
        const QImage face = popover->grab().toImage();
        const qreal dpr = face.devicePixelRatio();
        const int tipX = int((faceTop.x() - popover->x()) * dpr);
        int edgeRow = int(std::lround(2 * dpr));
        if (nearBottom) {
            EXPECT_LE(popover->y() + popover->height(), faceTop.y());
            EXPECT_GE(popover->y() + popover->height(), faceTop.y() - 4);
            edgeRow = face.height() - 1 - edgeRow;
        } else {
            EXPECT_GE(popover->y(), faceBottom);
            EXPECT_LE(popover->y(), faceBottom + 4);
        }
        EXPECT_GT(face.pixelColor(tipX, edgeRow).alpha(), 0) << "the arrow over the face's centre";
        EXPECT_EQ(face.pixelColor(tipX - int(30 * dpr), edgeRow).alpha(), 0);
        EXPECT_EQ(face.pixelColor(tipX + int(30 * dpr), edgeRow).alpha(), 0);
        unset.toggle();
        EXPECT_FALSE(unset.isPresented());
    }
    EXPECT_TRUE(chosen.empty());

    // Break time shows its name but no row is marked, since it cannot be picked.
    LabelPickerButton rest(TimeBlockLabel::breakTime, {}, &window);
    EXPECT_EQ(rest.face()->displayedText(), QStringLiteral("休息"));
    rest.toggle();
    for (const auto& [label, row] : rest.popover()->rows())
        EXPECT_FALSE(row->isSelected());
    rest.toggle(); // a second click closes without reporting
    EXPECT_FALSE(rest.isPresented());
}

TEST(SemanticAssignmentPillTest, ValueDecidesTextIconAndBar)
{
    SemanticAssignmentPill pill(QStringLiteral("添加 Project"), QStringLiteral("cube"), false);
    pill.setValue(std::nullopt, ThemeColorToken::focus);
    EXPECT_EQ(pill.displayedIcon(), QStringLiteral("plus"));
    EXPECT_FALSE(pill.showsColorBar());
    pill.setValue(QStringLiteral("Writing"), std::nullopt);
    EXPECT_EQ(pill.displayedIcon(), QStringLiteral("cube"));
    EXPECT_FALSE(pill.showsColorBar());
    pill.setValue(QStringLiteral("Writing"), ThemeColorToken::focus);
    EXPECT_TRUE(pill.showsColorBar());
    EXPECT_EQ(pill.sizeHint().height(), SemanticAssignmentPill::pillHeight);

    // Two projects in a row with room: the whole text shows; in a narrow row it is elided.
    const QString split = QStringLiteral("日报项目整理与周报复盘 70% + 测试项目一期回归验证 30%");
    for (const int room : { 560, 160 }) {
        SCOPED_TRACE(room);
        QWidget row;
        row.setFixedWidth(room);
        auto* line = new QHBoxLayout(&row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* inRow = new SemanticAssignmentPill(QStringLiteral("添加 Project"), QStringLiteral("cube"), false, &row);
        inRow->setValue(split, ThemeColorToken::focus);
        line->addWidget(inRow);
        line->addStretch(1);
        row.show();
        QApplication::processEvents();
        const int text = QFontMetrics(inRow->font()).horizontalAdvance(split);
        const bool fits = inRow->width() >= inRow->sizeHint().width();
        EXPECT_GT(text, 240) << "a text longer than a fixed cap";
        EXPECT_EQ(fits, room == 560) << inRow->width() << " of " << inRow->sizeHint().width();
        EXPECT_GT(inRow->sizeHint().width(), text);
    }
}

// The sheet's controls show the keyboard's ring around them, outside what they draw: none of it
// on the control itself, and enough of it around (the project row's name button drew its ring
// wholly outside its own bounds, where nothing showed it).
TEST(ProjectAllocationModalWidgetTest, TheSheetsControlsShowTheirRingOutsideThem)
{
    Confirmed confirmed;
    int closes = 0;
    TimeBlockProjectAllocationModal modal(blockWith(writing, reading, 0.3), { writing, reading }, {},
        recording(confirmed, closes));
    modal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
    const auto towardsRing = [](QRgb before, QRgb after) {
        const QColor ring = FocusRing::color();
        const auto distance = [&](QRgb p) {
            return std::abs(qRed(p) - ring.red()) + std::abs(qGreen(p) - ring.green()) + std::abs(qBlue(p) - ring.blue());
        };
        return distance(after) + 60 < distance(before);
    };
    for (const char* name : { "primaryRow", "secondaryRow", "removeSecondary", "closeButton", "cancelButton" }) {
        SCOPED_TRACE(name);
        QWidget* control = child<QWidget>(&modal, QString::fromLatin1(name));
        ASSERT_NE(control, nullptr);
        const QRect own(control->mapTo(&modal, QPoint(0, 0)), control->size());
        const QRect around = own.adjusted(-4, -4, 4, 4) & modal.rect();
        control->clearFocus();
        settle();
        const QImage before = modal.grab(around).toImage().convertToFormat(QImage::Format_RGB32);
        control->setFocus(Qt::TabFocusReason);
        settle();
        ASSERT_TRUE(control->hasFocus());
        const QImage after = modal.grab(around).toImage().convertToFormat(QImage::Format_RGB32);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(own.translated(-around.topLeft())), 6, 6);
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < std::min(before.height(), after.height()); ++y)
            for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
                if (!towardsRing(before.pixel(x, y), after.pixel(x, y)))
                    continue;
                ++(shape.contains(QPointF(x + 0.5, y + 0.5)) ? inside : outside);
            }
        EXPECT_EQ(inside, 0) << "ring pixels on the control itself";
        EXPECT_GE(outside, 2 * (control->width() + control->height())) << "no whole ring around it";
    }
}

} // namespace
