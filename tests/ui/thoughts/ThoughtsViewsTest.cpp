#include "../drawer/DrawerStoreFixture.h"

#include "core/planning/ActionFeedbackCalendar.h"
#include "ui/drawer/DrawerRootPanels.h"
#include "ui/thoughts/ThoughtEditorRow.h"
#include "ui/thoughts/ThoughtsDatePresentation.h"
#include "ui/thoughts/ThoughtsExpandedView.h"
#include "ui/thoughts/ThoughtsView.h"
#include "app/thoughts/ThoughtsStore.h"

#include <QApplication>
#include "ui/inspector/InspectorWidgets.h"

#include <QLabel>
#include <QLayout>
#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

// The thoughts panel and expanded view over the real store and a database file.

namespace {

class ThoughtsViews : public ::testing::Test, protected DrawerStoreFixture {
protected:
    void SetUp() override
    {
        store = makeStore();
        loadToday(*store);
        window.resize(1400, 900);
        window.show();
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    QStringList texts(QWidget* w)
    {
        QStringList out;
        for (auto* l : w->findChildren<QLabel*>())
            out << l->text();
        for (auto* l : w->findChildren<ClampedTextLabel*>())
            out << l->text();
        return out;
    }

    // Today's morning thought, the drawer's panel and its expanded sheet.
    ThoughtsExpandedView* expandWith(const QString& morning)
    {
        EXPECT_TRUE(store->thoughts().saveMorningThought(morning, now, now, calendar()));
        panel = new ThoughtsView(*store, [this] { return store->timeline().todayFlow().date; }, &window);
        panel->show();
        panel->expand();
        settle();
        return window.findChild<ThoughtsExpandedView*>();
    }

    std::unique_ptr<AppStore> store;
    QWidget window;
    ThoughtsView* panel = nullptr;
};

} // namespace

TEST(ThoughtsDates, KeysTitlesAndWeekdays)
{
    const Calendar utc(QStringLiteral("UTC"));
    EXPECT_EQ(ThoughtsDatePresentation::title(QStringLiteral("2025-03-07")), QStringLiteral("3 月 7 日"));
    EXPECT_EQ(ThoughtsDatePresentation::title(QStringLiteral("2025-xx-07")), QStringLiteral("0 月 7 日"));
    EXPECT_EQ(ThoughtsDatePresentation::title(QStringLiteral("2025-03")), QStringLiteral("2025-03"));
    EXPECT_EQ(ThoughtsDatePresentation::weekdayTitle(*utc.date(2025, 3, 9), utc), QStringLiteral("周日"));
    EXPECT_EQ(ThoughtsDatePresentation::weekdayTitle(*utc.date(2025, 3, 10), utc), QStringLiteral("周一"));
    EXPECT_EQ(ThoughtsDatePresentation::weekdayTitle(*utc.date(2025, 3, 15), utc), QStringLiteral("周六"));
    ThoughtDay day;
    for (auto kind : { ThoughtSourceKind::todo, ThoughtSourceKind::todo, ThoughtSourceKind::timeBlock }) {
        ThoughtItem item;
        item.kind = kind;
        day.items.push_back(item);
    }
    EXPECT_EQ(ThoughtsPanelPresentation::sourceSummary(day), QStringLiteral("Todo、时间块随手记"));
    EXPECT_EQ(ThoughtsPanelPresentation::countText(day.items.size()), QStringLiteral("3 条"));
}

TEST_F(ThoughtsViews, TheDrawerShowsTheTimelinesDayAndTheRecentDays)
{
    ASSERT_TRUE(store->thoughts().saveMorningThought(QStringLiteral("clear head"), now, now, calendar()));
    QWidget* panel = DrawerRootPanels::make(*store, DayPlanContextSource::thoughts, &window);
    auto* thoughts = qobject_cast<ThoughtsView*>(panel);
    ASSERT_NE(thoughts, nullptr);
    thoughts->show();
    thoughts->flush();
    EXPECT_TRUE(texts(thoughts->readingContent()).contains(QStringLiteral("clear head")));
    thoughts->setMode(ThoughtsPresentationMode::recent);
    thoughts->flush();
    EXPECT_EQ(store->thoughts().thoughtsPresentationState().mode, ThoughtsPresentationMode::recent);
    EXPECT_TRUE(texts(thoughts->readingContent()).contains(QStringLiteral("1 条")));
}

// A thought's text shows at most eight lines; one that goes on ends the eighth in an ellipsis
// (a short one shows whole), and it can still be selected.
TEST_F(ThoughtsViews, AReadingRowsTextEndsItsEighthLineWithAnEllipsis)
{
    QStringList many;
    for (int i = 1; i <= 30; ++i)
        many << QStringLiteral("第 %1 行的想法").arg(i);
    const struct {
        QString text;
        int lines;
        bool elided;
    } cases[] = {
        { QStringLiteral("clear head"), 1, false },
        { many.join(QLatin1Char('\n')), 8, true },
        { QString(400, QChar(0x5199)), 8, true }, // one paragraph wrapped over many lines
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(12).toStdString());
        ASSERT_TRUE(store->thoughts().saveMorningThought(c.text, now, now, calendar()));
        auto* thoughts = new ThoughtsView(*store, [this] { return store->timeline().todayFlow().date; }, &window);
        thoughts->resize(360, 800);
        thoughts->show();
        thoughts->flush();
        settle();
        auto* text = thoughts->readingContent()->findChild<QLabel*>(QStringLiteral("thoughts-primary-text"));
        ASSERT_NE(text, nullptr);
        const QStringList shown = text->text().split(QLatin1Char('\n'));
        EXPECT_EQ(shown.size(), c.lines) << text->text().toStdString();
        EXPECT_EQ(shown.back().endsWith(QChar(0x2026)), c.elided) << shown.back().toStdString();
        EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_EQ(text->accessibleName(), c.text) << "read whole by assistive tools";
        const QFontMetrics metrics(text->font());
        for (const QString& line : shown)
            EXPECT_LE(metrics.horizontalAdvance(line), text->width());
        // Every line it shows has its room (a height cap cut the last ones off), and no more.
        QLabel whole;
        whole.setFont(text->font());
        whole.setTextInteractionFlags(Qt::TextSelectableByMouse);
        whole.setText(text->text() + QStringLiteral("\nx"));
        const int withOneMore = whole.sizeHint().height();
        whole.setText(text->text());
        EXPECT_GE(text->height(), whole.sizeHint().height());
        EXPECT_LT(text->height(), withOneMore);
        delete thoughts;
    }
}

TEST_F(ThoughtsViews, ANoteEditedInTheExpandedViewIsStored)
{
    ThoughtsExpandedView* expanded = expandWith(QStringLiteral("first"));
    ASSERT_NE(expanded, nullptr);
    EXPECT_TRUE(store->thoughts().thoughtsPresentationState().isExpanded);
    // A second request does not stack a second sheet.
    panel->expand();
    settle();
    EXPECT_EQ(window.findChildren<ThoughtsExpandedView*>().size(), 1);
    ASSERT_EQ(expanded->rows().size(), 1u);
    expanded->rows().front()->editor()->setPlainText(QStringLiteral("second thought"));
    expanded->close();
    settle();
    EXPECT_FALSE(store->thoughts().thoughtsPresentationState().isExpanded);
    EXPECT_EQ(window.findChild<ThoughtsExpandedView*>(), nullptr);
    EXPECT_EQ(openRepository()->loadMorningThought(ActionFeedbackCalendar::dayKey(now, calendar()))->text,
        QStringLiteral("second thought"));
}

// The editor keeps its least height for a short thought and grows with a long one, never
// scrolling inside: the reading column scrolls, and keeps the caret in view while typing.
TEST_F(ThoughtsViews, TheEditorGrowsWithItsTextAndTheColumnFollowsTheCaret)
{
    ThoughtsExpandedView* expanded = expandWith(QStringLiteral("short"));
    ASSERT_NE(expanded, nullptr);
    ASSERT_EQ(expanded->rows().size(), 1u);
    QPlainTextEdit* editor = expanded->rows().front()->editor();
    EXPECT_EQ(editor->height(), 140);
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines << QStringLiteral("第 %1 行").arg(i);
    editor->setFocus();
    editor->setPlainText(lines.join(QLatin1Char('\n')));
    settle();
    const int lineHeight = QFontMetrics(editor->font()).lineSpacing();
    EXPECT_GE(editor->height(), 60 * lineHeight);
    EXPECT_EQ(editor->verticalScrollBar()->maximum(), 0) << "the editor scrolls inside";
    // Typing at the end: the caret is on screen inside the reading column.
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("end"));
    settle();
    QWidget* column = editor->parentWidget();
    while (column && !qobject_cast<QScrollArea*>(column))
        column = column->parentWidget();
    ASSERT_NE(column, nullptr);
    auto* area = static_cast<QScrollArea*>(column);
    const QPoint caret = editor->viewport()->mapTo(area->viewport(), editor->cursorRect().center());
    EXPECT_TRUE(area->viewport()->rect().contains(caret)) << caret.y() << " of " << area->viewport()->height();
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
    // Back to a short text, back to the least height.
    editor->setPlainText(QStringLiteral("short"));
    settle();
    EXPECT_EQ(editor->height(), 140);
}

// An editor opens fitted to the text it holds: at the least height for a text of a few lines
// (its size before it is laid out is no part of its frame), taller for a long one.
TEST_F(ThoughtsViews, AnEditorOpensFittedToTheTextItHolds)
{
    QStringList sixty;
    for (int i = 0; i < 60; ++i)
        sixty << QStringLiteral("第 %1 行").arg(i);
    for (const QString& text : { QStringLiteral("one line"), QStringLiteral("two\nlines"),
             QStringLiteral("three\nshort\nlines"), sixty.join(QLatin1Char('\n')) }) {
        const int lines = int(text.count(QLatin1Char('\n'))) + 1;
        SCOPED_TRACE(lines);
        ThoughtsExpandedView* expanded = expandWith(text);
        ASSERT_NE(expanded, nullptr);
        ASSERT_EQ(expanded->rows().size(), 1u);
        const QPlainTextEdit* editor = expanded->rows().front()->editor();
        if (lines < 4)
            EXPECT_EQ(editor->height(), 140);
        else
            EXPECT_GE(editor->height(), lines * QFontMetrics(editor->font()).lineSpacing());
        EXPECT_EQ(editor->verticalScrollBar()->maximum(), 0) << "the editor scrolls inside";
        expanded->close();
        settle();
        delete panel;
        panel = nullptr;
    }
}

TEST_F(ThoughtsViews, ARowHandsOverOnlyAChangedTextAndShowsItsOwnIssue)
{
    TimeBlock block;
    block.id = QUuid::createUuidV5(QUuid(), QStringLiteral("b"));
    block.title = QStringLiteral("work");
    block.startAt = at(9, 0);
    block.endAt = at(10, 0);
    block.userNote = QStringLiteral("row text");
    auto day = store->timeline().todayFlow();
    day.blocks = { block };
    openRepository()->save(day);
    loadToday(*store);
    const ThoughtDay thoughts = store->thoughts().thoughtDay(now, calendar());
    ASSERT_EQ(thoughts.items.size(), 1u);
    ThoughtEditorRow row(store->thoughts(), thoughts.items.front());
    // Someone else writes a newer note; the unedited row must not write its old one back.
    ASSERT_TRUE(store->thoughts().updateThought(thoughts.items.front().id, QStringLiteral("newer")));
    const auto revision = store->thoughts().thoughtsRevision();
    EXPECT_FALSE(row.commit());
    EXPECT_EQ(store->thoughts().thoughtsRevision(), revision);
    EXPECT_EQ(
        openRepository()->loadTimeBlock(block.id)->userNote, std::optional<QString>(QStringLiteral("newer")));
    // An issue of another source is not this row's.
    store->thoughts().saveMorningThought(QStringLiteral("x"), now, now, calendar());
    EXPECT_TRUE(row.issueLabel()->isHidden());
    row.editor()->setPlainText(QStringLiteral("edited"));
    EXPECT_TRUE(row.commit());
    EXPECT_EQ(openRepository()->loadTimeBlock(block.id)->userNote,
        std::optional<QString>(QStringLiteral("edited")));
}

TEST_F(ThoughtsViews, LaterDaysAreBuiltAsTheyScrollIntoView)
{
    for (int d = 0; d < 20; ++d)
        ASSERT_TRUE(store->thoughts().saveMorningThought(
            QStringLiteral("day %1").arg(d), calendar().addingDays(-d, now), now, calendar()));
    ThoughtsExpandedView view(store->thoughts(), *store, now);
    EXPECT_LT(view.rows().size(), 20u);
    EXPECT_EQ(view.totalLabel()->text(), QStringLiteral("20"));
    view.buildAllDays();
    ASSERT_EQ(view.rows().size(), 20u);
    EXPECT_EQ(view.rows().back()->item().primaryText, QStringLiteral("day 19"));
}

// Every day row and the all-days row say what they open; in the expanded sheet Tab leaves a
// thought's editor without typing into it, and Escape closes the sheet after the edit is stored.
TEST_F(ThoughtsViews, DayRowsAreNamedTabLeavesAnEditorAndEscapeClosesTheSheet)
{
    for (int d = 0; d < 2; ++d)
        ASSERT_TRUE(store->thoughts().saveMorningThought(
            QStringLiteral("day %1").arg(d), calendar().addingDays(-d, now), now, calendar()));
    auto* panel = new ThoughtsView(*store, [this] { return store->timeline().todayFlow().date; }, &window);
    panel->show();
    panel->setMode(ThoughtsPresentationMode::recent);
    panel->flush();
    int dayRows = 0;
    for (auto* b : panel->findChildren<QAbstractButton*>()) {
        if (!b->objectName().startsWith(QStringLiteral("thoughts-day-")))
            continue;
        ++dayRows;
        const QString key = b->objectName().mid(QStringLiteral("thoughts-day-").size());
        EXPECT_EQ(b->accessibleName(), ThoughtsDatePresentation::title(key) + QStringLiteral("，1 条"));
        EXPECT_EQ(b->accessibleDescription(), QStringLiteral("早上清空思绪"));
    }
    EXPECT_EQ(dayRows, 2);

    panel->expand();
    settle();
    auto* expanded = window.findChild<ThoughtsExpandedView*>();
    ASSERT_NE(expanded, nullptr);
    auto* all = expanded->findChild<QAbstractButton*>(QStringLiteral("thoughts-all-days"));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->accessibleName(), QStringLiteral("全部，2 条"));
    for (auto* b : expanded->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(expanded))
            EXPECT_FALSE(b->accessibleName().isEmpty()) << b->objectName().toStdString();

    ASSERT_FALSE(expanded->rows().empty());
    QPlainTextEdit* editor = expanded->rows().front()->editor();
    window.activateWindow();
    editor->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(editor->hasFocus());
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral(" more"));
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_FALSE(editor->hasFocus());
    EXPECT_FALSE(editor->toPlainText().contains(QLatin1Char('\t')));
    editor->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    EXPECT_EQ(window.findChild<ThoughtsExpandedView*>(), nullptr);
    EXPECT_FALSE(store->thoughts().thoughtsPresentationState().isExpanded);
    EXPECT_EQ(openRepository()->loadMorningThought(ActionFeedbackCalendar::dayKey(now, calendar()))->text,
        QStringLiteral("day 0 more"));
}

// The all-days row is 40 high, and a day chosen and left again does not change it.
TEST_F(ThoughtsViews, TheAllDaysRowKeepsItsHeightWhateverWasChosen)
{
    for (int d = 0; d < 2; ++d)
        ASSERT_TRUE(store->thoughts().saveMorningThought(
            QStringLiteral("day %1").arg(d), calendar().addingDays(-d, now), now, calendar()));
    ThoughtsExpandedView view(store->thoughts(), *store, now);
    auto* all = view.findChild<QAbstractButton*>(QStringLiteral("thoughts-all-days"));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->maximumHeight(), 40);
    view.selectDay(now);
    EXPECT_EQ(all->maximumHeight(), 40) << "a day chosen";
    view.selectAllDays();
    EXPECT_EQ(all->maximumHeight(), 40) << "all days again";
}

// A day without thoughts says so with 32 below, also once shown: a label drops insets taller
// than the size it is first polished at.
TEST_F(ThoughtsViews, ADayWithoutThoughtsKeepsItsInsetBelow)
{
    ThoughtsExpandedView view(store->thoughts(), *store, now);
    view.resize(1200, 800);
    view.selectDay(calendar().addingDays(-3, now));
    view.show();
    settle();
    QLabel* none = nullptr;
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("这天没有写下内容") && label->isVisible())
            none = label;
    }
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->contentsMargins(), QMargins(0, 0, 0, 32));
}

// A date row squeezed to its least width keeps the stack's spacing on both sides of its
// flexible space: the day title and the count stay 24 apart.
TEST_F(ThoughtsViews, ADateRowKeepsItsTitleAndCountApart)
{
    ASSERT_TRUE(store->thoughts().saveMorningThought(QStringLiteral("day 0"), now, now, calendar()));
    ThoughtsExpandedView view(store->thoughts(), *store, now);
    view.resize(1200, 800);
    view.show();
    settle();
    auto* row = view.findChild<QAbstractButton*>(
        QStringLiteral("thoughts-date-") + ActionFeedbackCalendar::dayKey(now, calendar()));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->layout(), nullptr);
    row->setFixedWidth(row->layout()->minimumSize().width());
    row->layout()->activate();
    const QList<QLabel*> labels = row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(labels.size(), 3) << "weekday, title and count";
    const QRect title = labels.at(1)->geometry();
    const QRect count = labels.at(2)->geometry();
    EXPECT_GE(count.left() - (title.right() + 1), 24);
}
