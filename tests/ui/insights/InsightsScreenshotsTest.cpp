#include "ui/drawer/DrawerScreenshotSupport.h"
#include "ui/drawer/DrawerStoreFixture.h"

#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/controls/ClampedTextLabel.h"
#include "ui/insights/InsightsView.h"
#include "ui/style/AppColor.h"

#include <QAbstractButton>
#include <QLabel>
#include <QCalendarWidget>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Answers as told: never (loading), with an answer, or with a failure.
class ScriptedClient final : public OnlineInsightAnswerClient {
public:
    std::optional<Result> result;
    void answer(const OnlineInsightAnswerRequest&, Callback done) override
    {
        if (result)
            done(*result);
    }
};

// The 洞察 page's screens over a real store with a seeded day, each checked for what it must
// show; the pictures are written when PALLAMO_SCREENSHOT_DIR is set (scripts/screenshot-insights).
class InsightsScreenshotsTest : public ::testing::Test, public DrawerStoreFixture {
public:
    std::unique_ptr<AppStore> store;
    std::shared_ptr<ScriptedClient> client = std::make_shared<ScriptedClient>();
    bool hasHost = true;
    InsightsView* page = nullptr;
    QUuid writing;
    QUuid health;

    void SetUp() override
    {
        DrawerScreenshotSupport::prepareApplication();
        ReducedMotion::setOverride(true);
        now = at(17, 30);
        store = makeStore();
        writing = *store->projects().addDirection(QStringLiteral("写书"), ThemeColorToken::research, DirectionKind::invest);
        store->projects().updateDirectionExpectation(writing, ExpectationPeriod::daily, 4, ExpectationUnit::hour);
        health = *store->projects().addDirection(QStringLiteral("健康"), ThemeColorToken::focus, DirectionKind::life);
        seed(0, true);
        seed(2, false);
        seed(3, true);
    }
    void TearDown() override
    {
        delete page;
        ReducedMotion::setOverride(std::nullopt);
    }

    TimeBlock block(int n, const QDateTime& from, int minutes, TimeBlockLabel label, const QUuid& theme,
        const QString& title, TimeBlockState state = TimeBlockState::confirmed)
    {
        TimeBlock b;
        b.id = QUuid(QStringLiteral("40000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
        b.startAt = from;
        b.endAt = from.addSecs(minutes * 60);
        b.title = title;
        b.label = label;
        b.state = state;
        b.theme = Theme { theme, theme == writing ? QStringLiteral("写书") : QStringLiteral("健康"),
            theme == writing ? ThemeColorToken::research : ThemeColorToken::focus, false };
        return b;
    }

    // A working day `daysBack` before today; `full` adds an afternoon and a pending block.
    void seed(int daysBack, bool full)
    {
        const QDateTime d = calendar().addingDays(-daysBack, at(0, 0));
        const int base = daysBack * 10;
        TodayZedeRiviViewState state;
        state.date = d;
        state.now = now;
        state.blocks = { block(base + 1, d.addSecs(9 * 3600), 110, TimeBlockLabel::writing, writing, QStringLiteral("第三章初稿")),
            block(base + 2, d.addSecs(11 * 3600), 40, TimeBlockLabel::research, writing, QStringLiteral("查资料")) };
        if (full) {
            state.blocks.push_back(
                block(base + 3, d.addSecs(13 * 3600), 90, TimeBlockLabel::writing, writing, QStringLiteral("第三章修改")));
            state.blocks.push_back(
                block(base + 4, d.addSecs(15 * 3600), 45, TimeBlockLabel::personal, health, QStringLiteral("跑步")));
            state.blocks.push_back(block(base + 5, d.addSecs(16 * 3600), 30, TimeBlockLabel::communication, writing,
                QStringLiteral("回编辑邮件"), TimeBlockState::needsConfirmation));
        }
        openRepository()->save(state);
    }

    void open()
    {
        InsightsView::Options options;
        options.clients = [this]() -> OnlineInsightAnswerClients::Made {
            if (!hasHost)
                return OnlineInsightUnavailability::noHost;
            return std::shared_ptr<OnlineInsightAnswerClient>(client);
        };
        options.context = InsightAskSession::Context { QStringLiteral("0.1.0"), QStringLiteral("zh-Hans"), QStringLiteral("Asia/Shanghai") };
        page = new InsightsView(*store, options);
        // The shell's canvas behind the page, as in the window.
        QPalette backdrop = page->palette();
        backdrop.setColor(QPalette::Window, AppColor::canvas());
        page->setPalette(backdrop);
        page->setAutoFillBackground(true);
        page->resize(1180, 780);
        page->show();
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    void ask(const QString& text)
    {
        auto* field = page->findChild<QLineEdit*>(QStringLiteral("insightAskText"));
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }

    void shoot(QWidget* widget, const QString& name, const QString& expected)
    {
        const auto shot = DrawerScreenshotSupport::take(widget, name, false);
        EXPECT_GT(shot.colours, 1) << name.toStdString();
        EXPECT_TRUE(shot.clipped.isEmpty()) << name.toStdString() << ": " << shot.clipped.join(", ").toStdString();
        EXPECT_TRUE(DrawerScreenshotSupport::shows(shot, expected)) << name.toStdString();
    }
};

} // namespace

TEST_F(InsightsScreenshotsTest, Ranges)
{
    open();
    shoot(page, QStringLiteral("day-ready.png"), QStringLiteral("概览"));
    // The bar's title and its subtitle stand 5 apart as one block centred in the bar's height.
    auto* bar = page->findChild<QWidget*>(QStringLiteral("insightsTopBar"));
    auto* title = page->findChild<QWidget*>(QStringLiteral("insightsTitle"));
    auto* subtitle = page->findChild<QWidget*>(QStringLiteral("insightsSubtitle"));
    ASSERT_TRUE(bar && title && subtitle);
    EXPECT_EQ(title->height(), title->sizeHint().height()) << "room above and below the title's text";
    EXPECT_EQ(subtitle->height(), subtitle->sizeHint().height()) << "room above and below the subtitle's text";
    EXPECT_EQ(subtitle->geometry().top() - title->geometry().bottom() - 1, 5);
    EXPECT_NEAR(title->geometry().top(), bar->height() - 1 - subtitle->geometry().bottom(), 2);
    // However narrow the bar, the titles and the range switch stand 16 + 16 + 16 apart at least.
    {
        auto* kinds = page->findChild<QWidget*>(QStringLiteral("insightDay"))->parentWidget();
        QLayout* row = bar->layout();
        row->setGeometry(QRect(0, 0, row->minimumSize().width(), bar->height()));
        const int titlesRight = std::max(title->geometry().right(), subtitle->geometry().right());
        EXPECT_EQ(kinds->geometry().left() - titlesRight - 1, 48);
        row->setGeometry(bar->rect());
    }
    page->selectRangeKind(InsightRange::week);
    settle();
    shoot(page, QStringLiteral("week.png"), QStringLiteral("3月2日 - 3月8日"));
    // A finding's dimension label sits on its title's first baseline, with a title of one line
    // and of two.
    {
        auto* dimension = page->findChild<QLabel*>(QStringLiteral("insightFindingDimension"));
        auto* title = page->findChild<ClampedTextLabel*>(QStringLiteral("insightFindingTitle"));
        ASSERT_TRUE(dimension && title);
        const auto baseline = [](QWidget* label) {
            return label->mapTo(label->window(), QPoint(0, 0)).y() + label->contentsRect().top()
                + QFontMetrics(label->font()).ascent();
        };
        for (const int lines : { 1, 2 }) {
            if (lines == 2)
                title->setText(title->text().repeated(12));
            settle();
            EXPECT_EQ(title->height() / QFontMetrics(title->font()).height(), lines);
            EXPECT_NEAR(baseline(dimension), baseline(title), 1) << lines << " lines";
        }
    }
    page->selectRangeKind(InsightRange::day);
    page->moveRange(-1);
    settle();
    shoot(page, QStringLiteral("day-insufficient.png"), QStringLiteral("3月4日"));
    // A day row's date and duration stand 3 apart, centred in the row, clear of its top edge.
    auto* date = page->findChild<QWidget*>(QStringLiteral("insightDayDate"));
    auto* duration = page->findChild<QWidget*>(QStringLiteral("insightDayDuration"));
    ASSERT_TRUE(date && duration);
    QWidget* dayRow = date->parentWidget()->parentWidget();
    const QRect dateInRow(date->mapTo(dayRow, QPoint(0, 0)), date->size());
    const QRect durationInRow(duration->mapTo(dayRow, QPoint(0, 0)), duration->size());
    EXPECT_EQ(date->height(), date->sizeHint().height()) << "room above and below the date's text";
    EXPECT_EQ(duration->height(), duration->sizeHint().height()) << "room above and below the duration";
    EXPECT_EQ(durationInRow.top() - dateInRow.bottom() - 1, 3);
    EXPECT_NEAR(dateInRow.top(), dayRow->height() - 1 - durationInRow.bottom(), 2);
    page->moveRange(1);
    store->insights().setInsightRangeLoadError(QStringLiteral("disk"));
    settle();
    shoot(page, QStringLiteral("load-error.png"), QStringLiteral("重试"));
}

TEST_F(InsightsScreenshotsTest, Drawer)
{
    open();
    page->toggleDrawer();
    settle();
    shoot(page, QStringLiteral("drawer-idle.png"), QStringLiteral("可以从这里开始"));
    // The header's title and range label stand 3 apart as one block centred in its height.
    {
        auto* title = page->findChild<QWidget*>(QStringLiteral("insightDrawerTitle"));
        auto* range = page->findChild<QWidget*>(QStringLiteral("insightDrawerRange"));
        ASSERT_TRUE(title && range);
        QWidget* header = title->parentWidget();
        EXPECT_EQ(title->height(), title->sizeHint().height()) << "room above and below the title's text";
        EXPECT_EQ(range->height(), range->sizeHint().height()) << "room above and below the range label";
        EXPECT_EQ(range->geometry().top() - title->geometry().bottom() - 1, 3);
        EXPECT_NEAR(title->geometry().top(), header->height() - 1 - range->geometry().bottom(), 2);
    }
    ask(QStringLiteral("总结今天"));
    shoot(page, QStringLiteral("drawer-loading.png"), QStringLiteral("正在整理"));
    // That request never answers: a new page asks afresh.
    delete page;
    open();
    page->toggleDrawer();
    settle();
    client->result = OnlineInsightAnswer { QStringLiteral("今天的时间主要在写书：上午和下午各有一段较长的写作，傍晚还有一段待确认。"),
        { QStringLiteral("写书 4h 0m"), QStringLiteral("健康 45m"), QStringLiteral("待确认 30m") },
        QStringLiteral("direction:0"), QStringLiteral("insights-answers-v3"), QStringLiteral("m"), std::nullopt };
    ask(QStringLiteral("总结今天"));
    shoot(page, QStringLiteral("drawer-online.png"), QStringLiteral("查看来源"));
    client->result = OnlineInsightAnswerError::http(500);
    ask(QStringLiteral("哪段最稳定"));
    shoot(page, QStringLiteral("drawer-failed.png"), QStringLiteral("暂时无法获得在线回答"));
    hasHost = false;
    ask(QStringLiteral("总结今天"));
    shoot(page, QStringLiteral("drawer-no-host.png"), QStringLiteral("此版本未配置在线服务"));
    page->chooseQuestion(InsightQuestion::openSettings);
    settle();
    shoot(page, QStringLiteral("drawer-settings.png"), QStringLiteral("去设置"));
    // A build without a service, before anything is asked: no questions that could not answer.
    delete page;
    open();
    page->toggleDrawer();
    settle();
    shoot(page, QStringLiteral("drawer-offline.png"), QStringLiteral("此版本未配置在线服务"));
    EXPECT_EQ(page->findChild<QAbstractButton*>(QStringLiteral("insightChip")), nullptr);
}

TEST_F(InsightsScreenshotsTest, CalendarPopover)
{
    open();
    auto* date = page->findChild<QAbstractButton*>(QStringLiteral("insightDate"));
    ASSERT_NE(date, nullptr);
    date->click();
    settle();
    ASSERT_NE(page->calendarPopup(), nullptr);
    const auto popup = DrawerScreenshotSupport::take(page->calendarPopup(), QStringLiteral("calendar.png"), false);
    EXPECT_GT(popup.colours, 1) << "the calendar is painted";
    auto* picker = page->calendarPopup()->findChild<QCalendarWidget*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisibleTo(page->calendarPopup()));
    EXPECT_EQ(picker->selectedDate(), picker->maximumDate()) << "today is picked and nothing after it";
    EXPECT_TRUE(popup.clipped.isEmpty()) << popup.clipped.join(u',').toStdString();
    shoot(page, QStringLiteral("calendar-page.png"), QStringLiteral("概览"));
}
