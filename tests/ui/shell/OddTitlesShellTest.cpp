// Window titles gone wrong (102 KB, bytes that are not UTF-8, controls and bidirectional
// overrides), captured into a real database file and shown through the real store and shell:
// every place that shows them shows a bounded, harmless line that reads as the title's start,
// and the file keeps what was captured. How long they take is ui_bench's OddTitles figures.
#include "../../support/OddTitles.h"
#include "../../support/ShellOverFile.h"

#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "app/timeline/TimelineStore.h"
#include "core/text/ShownText.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/inspector/InspectorButtonStyle.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/inspector/TimeBlockEvidenceSurface.h"
#include "ui/records/RecordsEventModel.h"
#include "ui/records/RecordsView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ShellPages.h"
#include "ui/today/NativeActivityLayer.h"
#include "ui/today/NativeTimelineDocumentView.h"
#include "ui/today/NativeTimelineScrollView.h"

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QChar ellipsis(0x2026);

// Nothing a line shows may break it or turn the text around it.
bool harmless(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 || (u >= 0x202A && u <= 0x202E)
            || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F)
            return false;
    }
    return true;
}

// Whether `shown` is what a row draws of `title`: its start as a line shows it, cut with "…"
// where the room ends (or its two ends around the "…" where the middle goes).
// Rows may show the title without the spaces at its ends.
bool showsOf(const QString& shown, const QString& title)
{
    for (const QString& line : { ShownText::line(title), ShownText::line(title).trimmed() }) {
        const qsizetype cut = shown.indexOf(ellipsis);
        if (cut < 0) {
            if (shown == line)
                return true;
            continue;
        }
        const QString head = shown.left(cut);
        const QString tail = shown.mid(cut + 1);
        if (!head.isEmpty() && line.startsWith(head) && line.endsWith(tail) && head.size() + tail.size() < line.size())
            return true;
    }
    return false;
}

void expectShown(const QString& shown, const QString& title, qsizetype longest)
{
    EXPECT_TRUE(harmless(shown)) << shown.left(80).toStdString();
    EXPECT_LE(shown.size(), longest) << shown.size();
    EXPECT_TRUE(showsOf(shown, title)) << shown.left(80).toStdString();
}

struct OddDay {
    QTemporaryDir folder;
    Calendar calendar { QStringLiteral("Asia/Shanghai") };
    QDateTime now = *calendar.date(2025, 3, 5, 11, 0);
    QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
    QString huge = OddTitles::huge();
    QString controls = OddTitles::controls();
    QString hugeApp = QStringLiteral("Editor ") + OddTitles::huge();
    std::unique_ptr<AppStore> store;
    std::unique_ptr<MainWindow> window;

    OddDay()
    {
        {
            SQLiteZedeRiviRepository repository(path, { [this] { return now; }, [this] { return calendar; }, nullptr, true });
            // An application whose name went wrong, then the browser window since 10:30.
            append(repository, 0, *calendar.date(2025, 3, 5, 9, 0), *calendar.date(2025, 3, 5, 10, 0), hugeApp,
                QStringLiteral("notes.txt"));
            const QString titles[] = { huge, QStringLiteral("invalid-utf8-marker"), controls };
            QDateTime at = *calendar.date(2025, 3, 5, 10, 30);
            for (int i = 0; at < now; ++i) {
                append(repository, i + 1, at, at.addSecs(300), QStringLiteral("Firefox"), titles[i % 3]);
                at = at.addSecs(300);
            }
        }
        OddTitles::storeRawTitle(path, QStringLiteral("invalid-utf8-marker"), OddTitles::invalidUtf8());
        store = std::make_unique<AppStore>(ShellOverFile::environment(path, folder.filePath(QStringLiteral("learning")),
            [this] { return now; }, [this] { return calendar; }));
        store->timeline().reloadCapturedActivityEvents(now);
        window = ShellOverFile::window(*store);
        settle();
    }

    ~OddDay()
    {
        window.reset();
        store.reset();
    }

    void append(SQLiteZedeRiviRepository& repository, int n, const QDateTime& start, const QDateTime& end,
        const QString& app, const QString& title)
    {
        CapturedActivityEvent e;
        e.id = QUuid::createUuidV5(QUuid(), QStringLiteral("odd %1").arg(n));
        e.startedAt = start;
        e.endedAt = end;
        e.appName = app;
        e.bundleId = app.left(16).toLower();
        e.windowTitle = title;
        repository.appendActivityEvent(e);
    }

    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The shown evidence rows' labels of that name, once the projection has come.
    std::vector<ClampedTextLabel*> rowLabels(const QString& tab, const QString& name)
    {
        std::vector<ClampedTextLabel*> found;
        QTest::qWaitFor([&] {
            settle();
            found.clear();
            auto* surface = window->findChild<TimeBlockEvidenceSurface*>(QStringLiteral("evidenceSurface"));
            if (!surface || !surface->isVisible() || surface->shownContent() != tab)
                return false;
            for (auto* label : surface->findChildren<ClampedTextLabel*>(name)) {
                if (label->isVisible())
                    found.push_back(label);
            }
            return !found.empty();
        }, 10000);
        return found;
    }
};

TEST(OddTitlesShell, EveryViewShowsABoundedHarmlessStartAndTheFileKeepsTheTitle)
{
    OddDay day;
    const auto recording = day.store->timeline().currentRecordingBlock();
    ASSERT_TRUE(recording);
    const QString invalid = QString::fromUtf8(OddTitles::invalidUtf8());
    const QString titles[] = { day.huge, invalid, day.controls };
    const auto titleOf = [&](const QString& shown) -> QString {
        for (const QString& title : titles) {
            if (showsOf(shown, title))
                return title;
        }
        return {};
    };

    // The time flow: the application's name in its lane item.
    auto* timeline = day.window->findChild<NativeTimelineScrollView*>();
    ASSERT_NE(timeline, nullptr);
    bool sawApp = false;
    for (const ActivityEvent& event : day.store->timeline().todayFlow().activityEvents) {
        const NativeActivityLayer* layer = timeline->timelineDocument()->activityLayer(event.id);
        if (!layer || !event.appName.startsWith(QStringLiteral("Editor ")))
            continue;
        sawApp = true;
        EXPECT_LE(layer->title().text().size(), ShownText::lineLimit + 1);
        if (!layer->title().displayedText().isEmpty())
            expectShown(layer->title().displayedText(), event.appName, 400);
    }
    EXPECT_TRUE(sawApp);

    // The inspector's titles, and its events.
    day.store->timeline().selectBlock(recording->id);
    // A title row holds the title over two lines; an event row the application, and under it
    // the title with its middle left out.
    struct Tab {
        QString name;
        QString row;
        int lines;
    };
    for (const Tab& tab : { Tab { QStringLiteral("窗口标题"), QStringLiteral("title"), 2 },
             Tab { QStringLiteral("事件"), QStringLiteral("detail"), 1 } }) {
        SCOPED_TRACE(tab.name.toStdString());
        if (auto* surface = day.window->findChild<TimeBlockEvidenceSurface*>(QStringLiteral("evidenceSurface"))) {
            if (auto* button = surface->tabBar()->button(tab.name); button && surface->shownContent() != tab.name)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        const auto labels = day.rowLabels(tab.name, tab.row);
        ASSERT_FALSE(labels.empty());
        QStringList matched;
        for (ClampedTextLabel* label : labels) {
            const QStringList lines = label->visibleLines(label->width());
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_LE(lines.size(), tab.lines);
            const QString shown = lines.join(QString());
            const QString title = titleOf(shown);
            EXPECT_FALSE(title.isEmpty()) << shown.left(80).toStdString();
            expectShown(shown, title, 600);
            // A wrapped line's trailing space hangs past the edge, as a text layout places it.
            for (QString line : lines) {
                while (line.endsWith(QLatin1Char(' ')))
                    line.chop(1);
                EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(line), label->width()) << line.toStdString();
            }
            matched << shown.left(10);
        }
        EXPECT_GE(matched.size(), 3) << matched.join(u'|').toStdString();
    }

    // The records list: name and detail as its rows draw them, and as they are read out.
    day.store->timeline().clearZedeRiviSelection();
    day.store->setSelectedSection(ShellSection::records);
    day.settle();
    auto* records = day.window->findChild<RecordsView*>();
    ASSERT_NE(records, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { day.settle(); return records->model()->rowCount() > 3; }, 10000));
    int oddRows = 0;
    for (int row = 0; row < records->model()->rowCount(); ++row) {
        const RecordsListItem* item = records->model()->item(row);
        if (!item)
            continue;
        const QString spoken = records->model()->data(records->model()->index(row, 0), Qt::AccessibleTextRole).toString();
        EXPECT_TRUE(harmless(spoken));
        EXPECT_LE(spoken.size(), 3 * (ShownText::lineLimit + 1));
        EXPECT_LE(item->appName.size(), ShownText::lineLimit + 1);
        if (const auto title = item->title) {
            EXPECT_TRUE(harmless(*title));
            EXPECT_LE(title->size(), ShownText::lineLimit + 1);
            if (!titleOf(*title).isEmpty())
                ++oddRows;
        }
    }
    EXPECT_GE(oddRows, 6);

    // The file keeps every title as it was captured, bytes that are not UTF-8 included.
    day.window.reset();
    day.store.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(day.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT window_title FROM activity_events", -1, &statement, nullptr);
    int hugeKept = 0, invalidKept = 0, controlsKept = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const QByteArray bytes(reinterpret_cast<const char*>(sqlite3_column_blob(statement, 0)), sqlite3_column_bytes(statement, 0));
        hugeKept += bytes == day.huge.toUtf8();
        invalidKept += bytes == OddTitles::invalidUtf8();
        controlsKept += bytes == day.controls.toUtf8();
    }
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    EXPECT_GE(hugeKept, 2);
    EXPECT_GE(invalidKept, 2);
    EXPECT_GE(controlsKept, 2);
}

} // namespace
