#include "app/calendar/DayPlanCalendarModel.h"
#include "core/calendar/LocalCalendarEvent.h"
#include "platform/linux/calendar/ICalendarFile.h"
#include "platform/linux/calendar/ICalendarLocalCalendarReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));

QDateTime local(int day, int hour, int minute = 0) { return *shanghai.date(2026, 3, day, hour, minute); }

LocalCalendarEvent event(QString title, QDateTime start, QDateTime end)
{
    return LocalCalendarEvent { title, title, start, end, QStringLiteral("Work"), false, false };
}

std::vector<QString> titles(const std::vector<LocalCalendarEvent>& events)
{
    std::vector<QString> result;
    for (const auto& e : events)
        result.push_back(e.title);
    return result;
}

QByteArray calendarText(const QByteArray& body, const QByteArray& head = {})
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + head + body + "END:VCALENDAR\r\n";
}

// Berlin's rules as a file carries them, so the zone comes from the file.
const QByteArray berlinZone
    = "BEGIN:VTIMEZONE\r\nTZID:Custom/Berlin\r\n"
      "BEGIN:STANDARD\r\nDTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
      "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
      "BEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
      "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

TEST(DayPlanCalendarProjection, KeepsTimedEventsOfTheDayClippedAndOrdered)
{
    const std::vector<LocalCalendarEvent> from {
        event(QStringLiteral("Meeting 10"), local(5, 9), local(5, 10)),
        event(QStringLiteral("Meeting 2"), local(5, 9), local(5, 10)),
        event(QStringLiteral("late"), local(5, 22), local(6, 2)),
        event(QStringLiteral("overnight"), local(4, 23), local(5, 1, 30)),
        event(QStringLiteral("ended at midnight"), local(4, 23), local(5, 0)),
        event(QStringLiteral("starts tomorrow"), local(6, 0), local(6, 1)),
        event(QStringLiteral("empty"), local(5, 12), local(5, 12)),
        LocalCalendarEvent {
            QStringLiteral("a"), QStringLiteral("all day"), local(5, 0), local(6, 0), {}, true, false },
        LocalCalendarEvent {
            QStringLiteral("c"), QStringLiteral("cancelled"), local(5, 8), local(5, 9), {}, false, true },
    };
    const auto shown = DayPlanCalendarProjection::events(from, local(5, 15), shanghai);
    EXPECT_EQ(titles(shown), (std::vector<QString> { "overnight", "Meeting 2", "Meeting 10", "late" }));
    EXPECT_EQ(DayPlanCalendarProjection::timeRange(shown[0], shanghai), QStringLiteral("00:00–01:30"));
    EXPECT_EQ(DayPlanCalendarProjection::timeRange(shown[3], shanghai), QStringLiteral("22:00–00:00"));
}

TEST(DayPlanCalendarProjection, InstanceIdentifiersCountSecondsFrom2001)
{
    EXPECT_EQ(DayPlanCalendarProjection::referenceSecondsText(
                  QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1), Qt::UTC)),
        QStringLiteral("1.0"));
    EXPECT_EQ(DayPlanCalendarProjection::referenceSecondsText(
                  QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC)),
        QStringLiteral("1.5"));
    EXPECT_EQ(DayPlanCalendarProjection::referenceSecondsText(
                  QDateTime(QDate(2000, 12, 31), QTime(23, 59), Qt::UTC)),
        QStringLiteral("-60.0"));
}

TEST(ICalendarFile, ReadsInstancesWithZonesRecurrencesAndMarks)
{
    const QByteArray text = calendarText(
        "BEGIN:VEVENT\r\nUID:weekly\r\nSUMMARY:Standup\r\nDTSTART;TZID=Custom/Berlin:20260105T090000\r\n"
        "DTEND;TZID=Custom/Berlin:20260105T091500\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,TH\r\nEXDATE;TZID=Custom/"
        "Berlin:20260302T090000\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:weekly\r\nRECURRENCE-ID;TZID=Custom/Berlin:20260305T090000\r\nSUMMARY:Standup "
        "moved\r\n"
        "DTSTART;TZID=Custom/Berlin:20260305T110000\r\nDTEND;TZID=Custom/"
        "Berlin:20260305T113000\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:tokyo\r\nSUMMARY:   "
        "\r\nDTSTART;TZID=Asia/Tokyo:20260305T180000\r\nDURATION:PT1H\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:holiday\r\nSUMMARY:Holiday\r\nDTSTART;VALUE=DATE:20260305\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:off\r\nSUMMARY:Off\r\nSTATUS:CANCELLED\r\nDTSTART:20260305T020000Z\r\nDTEND:"
        "20260305T030000Z\r\nEND:VEVENT\r\n",
        berlinZone + "X-WR-CALNAME:Team\r\n");
    const QDateTime from(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC);
    const auto found = ICalendarFile::instances(
        text, QStringLiteral("team"), from, from.addDays(1), Calendar(QStringLiteral("UTC")));
    std::map<QString, LocalCalendarEvent> byID;
    for (const auto& e : found)
        byID[e.id] = e;
    ASSERT_EQ(found.size(), 4U) << "the moved standup replaces Thursday's";
    const auto moved = std::find_if(
        found.begin(), found.end(), [](const auto& e) { return e.title == QStringLiteral("Standup moved"); });
    ASSERT_NE(moved, found.end());
    EXPECT_EQ(moved->startDate,
        QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC)); // 11:00 in Berlin, winter time
    EXPECT_EQ(moved->calendarTitle, QStringLiteral("Team"));
    const auto tokyo = std::find_if(
        found.begin(), found.end(), [](const auto& e) { return e.id.startsWith(QStringLiteral("tokyo|")); });
    ASSERT_NE(tokyo, found.end());
    EXPECT_EQ(tokyo->title, QStringLiteral("无标题事件"));
    EXPECT_EQ(tokyo->startDate, QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC));
    EXPECT_EQ(tokyo->endDate, tokyo->startDate.addSecs(3600));
    EXPECT_EQ(tokyo->id,
        QStringLiteral("tokyo|") + DayPlanCalendarProjection::referenceSecondsText(tokyo->startDate));
    for (const auto& e : found) {
        EXPECT_EQ(e.isAllDay, e.title == QStringLiteral("Holiday"));
        EXPECT_EQ(e.isCancelled, e.title == QStringLiteral("Off"));
    }

    // Monday 2 March is excluded; Monday 9 March is an ordinary instance at 08:00 UTC.
    const QDateTime monday(QDate(2026, 3, 2), QTime(0, 0), Qt::UTC);
    EXPECT_TRUE(ICalendarFile::instances(text, {}, monday, monday.addDays(1), Calendar(QStringLiteral("UTC")))
                    .empty());
    const auto next = ICalendarFile::instances(
        text, {}, monday.addDays(7), monday.addDays(8), Calendar(QStringLiteral("UTC")));
    ASSERT_EQ(next.size(), 1U);
    EXPECT_EQ(next[0].startDate, QDateTime(QDate(2026, 3, 9), QTime(8, 0), Qt::UTC));
    EXPECT_NE(next[0].id, moved->id);
}

TEST(ICalendarFile, RefusesWhatIsNotACalendar)
{
    const QDateTime from(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC);
    for (const QByteArray& bad : { QByteArray("hello"), QByteArray("BEGIN:VEVENT\r\nEND:VEVENT\r\n"),
             QByteArray(), QByteArray("BEGIN:VCALENDAR\r\n\x01garbage") })
        EXPECT_THROW(
            ICalendarFile::instances(bad, {}, from, from.addDays(1), Calendar(QStringLiteral("UTC"))),
            ICalendarFormatError)
            << bad.constData();
}

// A deadline hook whose first call (the first listing or read started) hangs until the test lets
// it go, as a read from a stalled mount would.
struct Stall {
    std::mutex mutex;
    std::condition_variable released;
    bool hangs = true;
    bool returned = false;
    std::atomic_int reads { 0 };

    QDeadlineTimer deadline(int milliseconds)
    {
        if (reads.fetch_add(1) == 0) {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return !hangs; });
            returned = true;
        }
        return QDeadlineTimer(qint64(milliseconds));
    }
    void release()
    {
        {
            const std::lock_guard lock(mutex);
            hangs = false;
        }
        released.notify_all();
    }
    bool hasReturned()
    {
        const std::lock_guard lock(mutex);
        return returned;
    }
};

// Waits until the model's read (if any) has ended and its answer arrived.
bool settled(const DayPlanCalendarModel& model)
{
    return QTest::qWaitFor([&] { return !model.isReading(); }, 30000);
}

class LocalCalendarReaderTest : public ::testing::Test {
public:
    void write(const QString& name, const QByteArray& data)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    std::shared_ptr<ICalendarLocalCalendarReader> reader()
    {
        ICalendarLocalCalendarReader::Hooks hooks;
        hooks.sources = [this] { return sources; };
        hooks.keepSources = [this](const QStringList& chosen) { sources = chosen; };
        hooks.choose = [this](std::function<void(std::optional<QStringList>)> answer) { answer(choice); };
        return std::make_shared<ICalendarLocalCalendarReader>(hooks);
    }

    QTemporaryDir dir;
    QStringList sources;
    std::optional<QStringList> choice;
    QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(8, 0), Qt::UTC);
    Calendar utc { QStringLiteral("UTC") };
};

TEST_F(LocalCalendarReaderTest, ConnectingChoosesSourcesAndRefreshFollowsTheFiles)
{
    write(QStringLiteral("work.ics"),
        calendarText("BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Review\r\nDTSTART:20260305T100000Z\r\nDTEND:"
                     "20260305T110000Z\r\nEND:VEVENT\r\n"));
    DayPlanCalendarModel model(
        reader(), [this] { return now; }, utc, [this] { return sources; });
    EXPECT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::notConnected);
    model.refresh();
    EXPECT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::notConnected);

    // Closing the chooser keeps the calendar unconnected.
    model.connectCalendar();
    EXPECT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::notConnected);

    choice = QStringList { dir.path() };
    model.connectCalendar();
    ASSERT_TRUE(settled(model));
    ASSERT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::events);
    ASSERT_EQ(model.state().events.size(), 1U);
    EXPECT_EQ(model.state().events[0].calendarTitle, QStringLiteral("work"));

    // A malformed file beside it is said, and hides nothing; removing it and refreshing reads again.
    write(QStringLiteral("broken.ics"), "BEGIN:VCALENDAR\r\n\x01garbage");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.state().notes.empty(); }, 10000))
        << "the folder watch refreshes the model";
    EXPECT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::events);
    EXPECT_EQ(model.state().events.size(), 1U);
    EXPECT_EQ(model.state().notes, std::vector<QString> { QStringLiteral("“broken.ics”不是有效的日历文件，没有读取。") });
    QFile::remove(dir.filePath(QStringLiteral("broken.ics")));
    model.refresh();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::events);
    EXPECT_TRUE(model.state().notes.empty());

    // A chosen file that vanished fails; a day without timed events is empty.
    sources = QStringList { dir.filePath(QStringLiteral("gone.ics")) };
    model.refresh();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::failed);
    sources = QStringList { dir.path() };
    now = now.addDays(1);
    model.refresh();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::empty);
}

TEST_F(LocalCalendarReaderTest, AnUnreadableSourceMeansNoAccess)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    write(QStringLiteral("private.ics"), calendarText(""));
    QFile::setPermissions(dir.filePath(QStringLiteral("private.ics")), QFileDevice::WriteOwner);
    sources = QStringList { dir.filePath(QStringLiteral("private.ics")) };
    DayPlanCalendarModel model(
        reader(), [this] { return now; }, utc);
    model.refresh();
    EXPECT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::unavailable);
}

// Sources that must be refused with a plain sentence, never read or waited on.
TEST_F(LocalCalendarReaderTest, SourcesPastABoundAreRefusedInPlainWords)
{
    const QString fifo = dir.filePath(QStringLiteral("pipe.ics"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray big = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    while (big.size() < 2 * 1024 * 1024)
        big += "X-FILL:" + QByteArray(200, 'x') + "\r\n";
    big += "END:VCALENDAR\r\n";
    write(QStringLiteral("big.ics"), big);
    // Every second of the day since 2020: the rule skips ahead, the day still has 86400.
    write(QStringLiteral("seconds.ics"),
        calendarText("BEGIN:VEVENT\r\nUID:s\r\nSUMMARY:tick\r\nDTSTART:20200101T000000Z\r\nDURATION:PT1S\r\n"
                     "RRULE:FREQ=SECONDLY\r\nEND:VEVENT\r\n"));
    // Counted rules must be walked from their start: many of them run past the time bound.
    QByteArray counted;
    for (int i = 0; i < 300; ++i)
        counted += "BEGIN:VEVENT\r\nUID:c" + QByteArray::number(i)
            + "\r\nSUMMARY:c\r\nDTSTART:19700101T000000Z\r\nDURATION:PT1S\r\nRRULE:FREQ=SECONDLY;COUNT=100000000\r\n"
              "END:VEVENT\r\n";
    write(QStringLiteral("counted.ics"), calendarText(counted));

    struct Case {
        QString file;
        ICalendarLocalCalendarReader::Bounds bounds;
        QString sentence;
    };
    ICalendarLocalCalendarReader::Bounds small;
    small.fileBytes = 1024 * 1024;
    ICalendarLocalCalendarReader::Bounds quick;
    quick.timeMilliseconds = 200;
    const std::vector<Case> cases {
        { QStringLiteral("pipe.ics"), {}, QStringLiteral("“pipe.ics”不是普通的日历文件，没有读取。") },
        { QStringLiteral("big.ics"), small, QStringLiteral("日历文件“big.ics”超过 1 MB，没有读取。") },
        { QStringLiteral("seconds.ics"), {}, QStringLiteral("日历今天的事件超过 200 个（“seconds.ics”），没有读取。") },
        { QStringLiteral("counted.ics"), quick, QStringLiteral("日历文件“counted.ics”的重复规则展开太久，没有读取。") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        ICalendarLocalCalendarReader::Hooks hooks;
        const QStringList chosen { dir.filePath(c.file) };
        hooks.sources = [chosen] { return chosen; };
        DayPlanCalendarModel model(std::make_shared<ICalendarLocalCalendarReader>(hooks, c.bounds),
            [this] { return now; }, utc);
        model.refresh();
        ASSERT_TRUE(settled(model));
        EXPECT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::failed);
        EXPECT_EQ(model.state().failedMessage(), c.sentence);
    }

    // A folder lists the regular files only: the FIFO beside a good file is left out.
    QFile::remove(dir.filePath(QStringLiteral("big.ics")));
    QFile::remove(dir.filePath(QStringLiteral("seconds.ics")));
    QFile::remove(dir.filePath(QStringLiteral("counted.ics")));
    write(QStringLiteral("work.ics"),
        calendarText("BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Review\r\nDTSTART:20260305T100000Z\r\nDTEND:"
                     "20260305T110000Z\r\nEND:VEVENT\r\n"));
    sources = QStringList { dir.path() };
    DayPlanCalendarModel folder(reader(), [this] { return now; }, utc);
    folder.refresh();
    ASSERT_TRUE(settled(folder));
    EXPECT_EQ(folder.state().kind, DayPlanCalendarPanelState::Kind::events);
}

// The read runs beside the event loop: the window's thread keeps turning while a slow file is
// expanded, and dropping the model (as quitting does) stops the read instead of waiting it out.
TEST_F(LocalCalendarReaderTest, ASlowCalendarNeverHoldsTheEventLoopAndQuitStopsIt)
{
    QByteArray counted;
    for (int i = 0; i < 300; ++i)
        counted += "BEGIN:VEVENT\r\nUID:c" + QByteArray::number(i)
            + "\r\nSUMMARY:c\r\nDTSTART:19700101T000000Z\r\nDURATION:PT1S\r\nRRULE:FREQ=SECONDLY;COUNT=100000000\r\n"
              "END:VEVENT\r\n";
    write(QStringLiteral("counted.ics"), calendarText(counted));
    ICalendarLocalCalendarReader::Hooks hooks;
    const QStringList chosen { dir.filePath(QStringLiteral("counted.ics")) };
    hooks.sources = [chosen] { return chosen; };
    ICalendarLocalCalendarReader::Bounds patient;
    patient.timeMilliseconds = 24 * 3600 * 1000; // only cancelling can end this read
    auto model = std::make_unique<DayPlanCalendarModel>(
        std::make_shared<ICalendarLocalCalendarReader>(hooks, patient), [this] { return now; }, utc);
    model->refresh();
    EXPECT_EQ(model->state().kind, DayPlanCalendarPanelState::Kind::loading);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 5; }, 10000));
    EXPECT_TRUE(model->isReading());
    model.reset(); // returns once the worker saw the flag
}

// One source that cannot be read (or not wholly) is said beside the others' events, each with
// its own sentence; only when no source can be read does the read fail, saying every one.
TEST_F(LocalCalendarReaderTest, EachSourcesFailureIsItsOwn)
{
    const QByteArray review = "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Review\r\nDTSTART:20260305T100000Z\r\nDTEND:"
                              "20260305T110000Z\r\nEND:VEVENT\r\n";
    write(QStringLiteral("work.ics"), calendarText(review));
    write(QStringLiteral("broken.ics"), "BEGIN:VCALENDAR\r\n\x01garbage");
    QByteArray big = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    while (big.size() < 2 * 1024 * 1024)
        big += "X-FILL:" + QByteArray(200, 'x') + "\r\n";
    write(QStringLiteral("big.ics"), big + "END:VCALENDAR\r\n");
    // Eight events whose start cannot be read, beside one that can.
    QByteArray dates = "BEGIN:VEVENT\r\nUID:good\r\nSUMMARY:Lunch\r\nDTSTART:20260305T120000Z\r\nDTEND:"
                       "20260305T130000Z\r\nEND:VEVENT\r\n";
    for (int i = 0; i < 8; ++i)
        dates += "BEGIN:VEVENT\r\nUID:d" + QByteArray::number(i) + "\r\nSUMMARY:lost\r\nEND:VEVENT\r\n";
    write(QStringLiteral("dates.ics"), calendarText(dates));

    ICalendarLocalCalendarReader::Bounds small;
    small.fileBytes = 1024 * 1024;
    ICalendarLocalCalendarReader::Hooks hooks;
    hooks.sources = [this] { return sources; };
    sources = QStringList { dir.path() };
    DayPlanCalendarModel model(std::make_shared<ICalendarLocalCalendarReader>(hooks, small), [this] { return now; }, utc);
    model.refresh();
    ASSERT_TRUE(settled(model));
    ASSERT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::events);
    EXPECT_EQ(titles(model.state().events), (std::vector<QString> { QStringLiteral("Review"), QStringLiteral("Lunch") }));
    EXPECT_EQ(model.state().notes,
        (std::vector<QString> {
            QStringLiteral("日历文件“big.ics”超过 1 MB，没有读取。"),
            QStringLiteral("“broken.ics”不是有效的日历文件，没有读取。"),
            QStringLiteral("日历文件“dates.ics”中有 8 个事件的时间无法读取，没有显示。"),
        }));

    sources = QStringList { dir.filePath(QStringLiteral("big.ics")), dir.filePath(QStringLiteral("broken.ics")) };
    model.refresh();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::failed);
    EXPECT_EQ(model.state().failedMessage(),
        QStringLiteral("日历文件“big.ics”超过 1 MB，没有读取。\n“broken.ics”不是有效的日历文件，没有读取。"));
}

// A refused file is not read again until it changes: the same size, time and inode keep the
// refusal (here even though its bytes were mended behind the reader's back); a new time reads it.
TEST_F(LocalCalendarReaderTest, ARefusalIsKeptUntilTheFileChanges)
{
    const QByteArray good = calendarText("BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Review\r\nDTSTART:20260305T100000Z\r\nDTEND:"
                                         "20260305T110000Z\r\nEND:VEVENT\r\n");
    const QString path = dir.filePath(QStringLiteral("work.ics"));
    write(QStringLiteral("work.ics"), QByteArray(good.size(), 'x'));
    // A whole second, which the file keeps exactly.
    const QDateTime stamped = QDateTime(QDate(2026, 3, 4), QTime(9, 0), Qt::UTC);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamped, QFileDevice::FileModificationTime));
    }
    sources = QStringList { path };
    DayPlanCalendarModel model(reader(), [this] { return now; }, utc);
    model.refresh();
    ASSERT_TRUE(settled(model));
    ASSERT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::failed);
    EXPECT_EQ(model.state().failedMessage(), QStringLiteral("“work.ics”不是有效的日历文件，没有读取。"));

    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(good), good.size());
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamped, QFileDevice::FileModificationTime));
    }
    model.refresh();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::failed) << "not read again";

    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamped.addSecs(5), QFileDevice::FileModificationTime));
    }
    model.refresh();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::events) << "a changed file is read";
}

// The bound holds for the parse itself: a large file that cannot be parsed in time is refused
// for that, rather than parsed to its end first.
TEST_F(LocalCalendarReaderTest, TheParseItselfIsBounded)
{
    QByteArray many;
    for (int i = 0; i < 40000; ++i)
        many += "BEGIN:VEVENT\r\nUID:m" + QByteArray::number(i)
            + "\r\nSUMMARY:m\r\nDTSTART:20200101T000000Z\r\nDTEND:20200101T000100Z\r\nEND:VEVENT\r\n";
    write(QStringLiteral("many.ics"), calendarText(many));
    ICalendarLocalCalendarReader::Bounds quick;
    quick.timeMilliseconds = 1;
    ICalendarLocalCalendarReader::Hooks hooks;
    const QStringList chosen { dir.filePath(QStringLiteral("many.ics")) };
    hooks.sources = [chosen] { return chosen; };
    DayPlanCalendarModel model(std::make_shared<ICalendarLocalCalendarReader>(hooks, quick), [this] { return now; }, utc);
    model.refresh();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::failed);
    EXPECT_EQ(model.state().failedMessage(), QStringLiteral("日历文件“many.ics”这次没能在 0.001\u00A0秒内读完，没有读取；稍后会再试。"));

    // Cancelled during the parse (as quitting does), the read stops there.
    const std::atomic_bool cancelled { true };
    EXPECT_THROW(ICalendarFile::Parsed(calendarText(many), QStringLiteral("many"), ICalendarFile::Limits { 1, QDeadlineTimer::Forever, &cancelled }),
        ICalendarBoundError);
}

// A read that ran out of time says the file was slow and reads it again at a later refresh:
// after a minute, then after a wait that doubles up to an hour. The deadline of each read is
// the test's, so a slow read is one whose deadline has passed; no time is waited.
TEST_F(LocalCalendarReaderTest, ASlowReadIsTriedAgainAtALaterRefresh)
{
    // More lines than the parse reads between two looks at its deadline.
    QByteArray body = "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Review\r\nDTSTART:20260305T100000Z\r\nDTEND:"
                      "20260305T110000Z\r\nEND:VEVENT\r\n";
    for (int i = 0; i < 100; ++i)
        body += "BEGIN:VEVENT\r\nUID:old" + QByteArray::number(i)
            + "\r\nSUMMARY:old\r\nDTSTART:20200101T000000Z\r\nDTEND:20200101T000100Z\r\nEND:VEVENT\r\n";
    write(QStringLiteral("work.ics"), calendarText(body));
    std::atomic_bool slow { true };
    ICalendarLocalCalendarReader::Hooks hooks;
    const QStringList chosen { dir.filePath(QStringLiteral("work.ics")) };
    hooks.sources = [chosen] { return chosen; };
    hooks.deadline = [&slow](int milliseconds) {
        return slow.load() ? QDeadlineTimer(0) : QDeadlineTimer(qint64(milliseconds));
    };
    DayPlanCalendarModel model(std::make_shared<ICalendarLocalCalendarReader>(hooks), [this] { return now; }, utc);
    const QString slowSentence = QStringLiteral("日历文件“work.ics”这次没能在 5\u00A0秒内读完，没有读取；稍后会再试。");
    // Refreshes at `at`, with the read's deadline passed or not; answers whether events show.
    const auto refreshAt = [&](const QDateTime& at, bool passed) {
        now = at;
        slow = passed;
        model.refresh();
        EXPECT_TRUE(settled(model));
        if (model.state().kind == DayPlanCalendarPanelState::Kind::events)
            return true;
        EXPECT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::failed);
        EXPECT_EQ(model.state().failedMessage(), slowSentence);
        return false;
    };

    const QDateTime start = now;
    EXPECT_FALSE(refreshAt(start, true));
    // Within the wait the file is not read again (a read now would have had time)...
    QDateTime last = start;
    for (const qint64 wait : { 60, 120, 240, 480, 960, 1920, 3600, 3600 }) {
        SCOPED_TRACE(wait);
        EXPECT_FALSE(refreshAt(last.addSecs(wait - 1), false)) << "still waiting";
        // ...and once it is over it is, and this read is slow again.
        last = last.addSecs(wait);
        EXPECT_FALSE(refreshAt(last, true));
    }
    EXPECT_FALSE(refreshAt(last.addSecs(3599), false)) << "an hour at most";
    EXPECT_TRUE(refreshAt(last.addSecs(3600), false)) << "a read with time shows the calendar";
    EXPECT_EQ(titles(model.state().events), std::vector<QString> { QStringLiteral("Review") });

    // A file that changed is read at the next refresh, whatever the wait; its wait starts over.
    write(QStringLiteral("work.ics"), calendarText(body + "BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:Lunch\r\n"
                                                          "DTSTART:20260305T120000Z\r\nEND:VEVENT\r\n"));
    EXPECT_FALSE(refreshAt(now.addSecs(1), true));
    EXPECT_FALSE(refreshAt(now.addSecs(59), false));
    write(QStringLiteral("work.ics"), calendarText(body));
    EXPECT_TRUE(refreshAt(now, false)) << "changed within its wait";
}

// Each file has its own bound, on a thread of its own: a read that hangs where no bound reaches
// it (here the deadline asked as the read starts does not return, as a read from a stalled mount
// would not) is given up on alone once its bound has passed; the other file is read and shown in
// the same refresh. While it still hangs no read of it is started beside it; once it returned and
// its wait is over, it is read again.
TEST_F(LocalCalendarReaderTest, AFileThatHangsIsGivenUpOnAloneAndTheOthersAreShown)
{
    write(QStringLiteral("a-stalled.ics"),
        calendarText("BEGIN:VEVENT\r\nUID:s\r\nSUMMARY:Standup\r\nDTSTART:20260305T090000Z\r\nDTEND:"
                     "20260305T091500Z\r\nEND:VEVENT\r\n"));
    write(QStringLiteral("b-work.ics"),
        calendarText("BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Review\r\nDTSTART:20260305T100000Z\r\nDTEND:"
                     "20260305T110000Z\r\nEND:VEVENT\r\n"));
    auto stall = std::make_shared<Stall>();
    ICalendarLocalCalendarReader::Hooks hooks;
    const QStringList chosen { dir.filePath(QStringLiteral("a-stalled.ics")), dir.filePath(QStringLiteral("b-work.ics")) };
    hooks.sources = [chosen] { return chosen; };
    hooks.deadline = [stall](int milliseconds) { return stall->deadline(milliseconds); };
    ICalendarReadBounds bounds;
    bounds.timeMilliseconds = 300;
    DayPlanCalendarModel model(std::make_shared<ICalendarLocalCalendarReader>(hooks, bounds), [this] { return now; }, utc);
    const QString slowSentence = QStringLiteral("日历文件“a-stalled.ics”这次没能在 0.3\u00A0秒内读完，没有读取；稍后会再试。");

    model.refresh();
    ASSERT_TRUE(settled(model));
    ASSERT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::events);
    EXPECT_EQ(titles(model.state().events), std::vector<QString> { QStringLiteral("Review") });
    EXPECT_EQ(model.state().notes, std::vector<QString> { slowSentence });

    // Still hanging: the other file is read again, the hanging one is not started again.
    now = now.addSecs(61);
    model.refresh();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(titles(model.state().events), std::vector<QString> { QStringLiteral("Review") });
    EXPECT_EQ(model.state().notes, std::vector<QString> { slowSentence });
    EXPECT_EQ(stall->reads.load(), 3);

    stall->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stall->hasReturned(); }, 30000));
    // Its wait (from the refresh that found it still hanging) is over: it is read, and shown.
    now = now.addSecs(121);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            model.refresh();
            return settled(model) && model.state().notes.empty();
        },
        30000));
    EXPECT_EQ(titles(model.state().events), (std::vector<QString> { QStringLiteral("Standup"), QStringLiteral("Review") }));
}

// A folder is listed on a thread of its own within the same bound as a file: a listing that hangs
// (a stalled mount) is given up on alone and said slow, the other source is read and shown; while
// it still hangs it is not listed again, and once it returned and its wait is over the open panel
// lists and shows it by itself.
TEST_F(LocalCalendarReaderTest, AFolderWhoseListingHangsIsGivenUpOnAloneAndTheOthersAreShown)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("stalled/team")));
    write(QStringLiteral("stalled/team/standup.ics"),
        calendarText("BEGIN:VEVENT\r\nUID:s\r\nSUMMARY:Standup\r\nDTSTART:20260305T090000Z\r\nDTEND:"
                     "20260305T091500Z\r\nEND:VEVENT\r\n"));
    write(QStringLiteral("work.ics"),
        calendarText("BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Review\r\nDTSTART:20260305T100000Z\r\nDTEND:"
                     "20260305T110000Z\r\nEND:VEVENT\r\n"));
    auto stall = std::make_shared<Stall>();
    ICalendarLocalCalendarReader::Hooks hooks;
    const QStringList chosen { dir.filePath(QStringLiteral("stalled")), dir.filePath(QStringLiteral("work.ics")) };
    hooks.sources = [chosen] { return chosen; };
    hooks.deadline = [stall](int milliseconds) { return stall->deadline(milliseconds); };
    ICalendarReadBounds bounds;
    bounds.timeMilliseconds = 300;
    auto reader = std::make_shared<ICalendarLocalCalendarReader>(hooks, bounds);
    DayPlanCalendarModel model(reader, [this] { return now; }, utc);
    const QString slowSentence = QStringLiteral("日历文件夹“stalled”这次没能在 0.3\u00A0秒内读完，没有读取；稍后会再试。");
    const QDateTime start = now;

    model.refresh();
    ASSERT_TRUE(settled(model));
    ASSERT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::events);
    EXPECT_EQ(titles(model.state().events), std::vector<QString> { QStringLiteral("Review") });
    EXPECT_EQ(model.state().notes, std::vector<QString> { slowSentence });
    EXPECT_EQ(stall->reads.load(), 2) << "the folder's listing, then the file's read";

    // Within its wait the folder is not listed again; the day says when it will be.
    const std::atomic_bool never { false };
    const LocalCalendarDay day = reader->dayRead(now, utc)(never);
    EXPECT_EQ(day.notes, std::vector<QString> { slowSentence });
    EXPECT_EQ(day.readAgainAt, start.addSecs(60));
    EXPECT_EQ(stall->reads.load(), 3);

    // Past its wait but still hanging: no listing beside it; the wait doubles.
    now = start.addSecs(61);
    model.refresh();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(titles(model.state().events), std::vector<QString> { QStringLiteral("Review") });
    EXPECT_EQ(model.state().notes, std::vector<QString> { slowSentence });
    EXPECT_EQ(stall->reads.load(), 4);

    stall->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stall->hasReturned(); }, 30000));
    // A refresh within the wait still says it slow; by the time its answer lands the wait is
    // over, and the panel reads again on its own.
    now = start.addSecs(100);
    model.refresh();
    now = start.addSecs(181);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().notes.empty() && !model.isReading(); }, 30000))
        << "read again by itself";
    EXPECT_EQ(titles(model.state().events), (std::vector<QString> { QStringLiteral("Standup"), QStringLiteral("Review") }));
}

// A listing that runs past its bound (a huge tree) stops there and is said slow; as the only
// source it fails the read. It is listed again once its wait is over.
TEST_F(LocalCalendarReaderTest, AFolderListedPastItsBoundIsSaidSlowAndListedAgainAfterItsWait)
{
    write(QStringLiteral("work.ics"),
        calendarText("BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Review\r\nDTSTART:20260305T100000Z\r\nDTEND:"
                     "20260305T110000Z\r\nEND:VEVENT\r\n"));
    std::atomic_bool slow { true };
    ICalendarLocalCalendarReader::Hooks hooks;
    const QStringList chosen { dir.path() };
    hooks.sources = [chosen] { return chosen; };
    hooks.deadline = [&slow](int milliseconds) {
        return slow.load() ? QDeadlineTimer(0) : QDeadlineTimer(qint64(milliseconds));
    };
    DayPlanCalendarModel model(std::make_shared<ICalendarLocalCalendarReader>(hooks), [this] { return now; }, utc);
    const QString slowSentence
        = QStringLiteral("日历文件夹“%1”这次没能在 5\u00A0秒内读完，没有读取；稍后会再试。").arg(QFileInfo(dir.path()).fileName());
    const QDateTime start = now;

    model.refresh();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::failed);
    EXPECT_EQ(model.state().failedMessage(), slowSentence);

    slow = false;
    now = start.addSecs(59);
    model.refresh();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.state().failedMessage(), slowSentence) << "still waiting";

    now = start.addSecs(60);
    model.refresh();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::events);
    EXPECT_EQ(titles(model.state().events), std::vector<QString> { QStringLiteral("Review") });
}

// Dropping the model (as quitting does) while a folder's listing hangs returns at once.
TEST_F(LocalCalendarReaderTest, QuitNeverWaitsForAFolderListingThatHangs)
{
    auto stall = std::make_shared<Stall>();
    ICalendarLocalCalendarReader::Hooks hooks;
    const QStringList chosen { dir.path() };
    hooks.sources = [chosen] { return chosen; };
    hooks.deadline = [stall](int milliseconds) { return stall->deadline(milliseconds); };
    ICalendarReadBounds patient;
    patient.timeMilliseconds = 24 * 3600 * 1000; // only cancelling can end this read
    auto model = std::make_unique<DayPlanCalendarModel>(
        std::make_shared<ICalendarLocalCalendarReader>(hooks, patient), [this] { return now; }, utc);
    model->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stall->reads.load() == 1; }, 30000)) << "the listing started";
    EXPECT_TRUE(model->isReading());
    model.reset(); // returns once the worker saw the flag
    stall->release();
}

// A reader that gives one file up on for time says when to read again: the open panel's model
// reads the day again then by itself, without a refresh from outside.
TEST_F(LocalCalendarReaderTest, TheOpenPanelReadsAgainWhenASlowFilesWaitIsOver)
{
    class Reader : public LocalCalendarReading {
    public:
        std::atomic_int reads { 0 };
        QDateTime again;
        LocalCalendarAuthorization authorization() const override { return LocalCalendarAuthorization::fullAccess; }
        void requestAccess(std::function<void(bool, bool)> done) override { done(true, false); }
        DayRead dayRead(const QDateTime& on, const Calendar&) override
        {
            return [this, on](const std::atomic_bool&) {
                LocalCalendarDay day;
                if (reads.fetch_add(1) == 0) {
                    day.notes.push_back(QStringLiteral("slow"));
                    day.readAgainAt = on.addMSecs(200);
                    throw [&] {
                        LocalCalendarRefusal refusal(QStringLiteral("slow"));
                        refusal.readAgainAt = day.readAgainAt;
                        return refusal;
                    }();
                }
                day.events.push_back(event(QStringLiteral("Review"), on.addSecs(3600), on.addSecs(7200)));
                return day;
            };
        }
    };
    auto reader = std::make_shared<Reader>();
    DayPlanCalendarModel model(reader, [this] { return now; }, utc);
    model.refresh();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.state().kind, DayPlanCalendarPanelState::Kind::failed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.state().kind == DayPlanCalendarPanelState::Kind::events; }, 30000))
        << "read again by itself";
    EXPECT_EQ(reader->reads.load(), 2);
}

} // namespace
