// The inspector's symbols are ours: each control, found by its accessible name, shows our SVG
// at its size and in its colour (a text glyph or another size fails), and so do the merge
// menu's entries and the evidence rows. Through the real shell over a real store and database file.
#include "../accessibility/ShellKeyboard.h"
#include "../shell/ShellSettle.h"
#include "../shell/ShellStoreFixture.h"

#include "app/online/suggestions/OnlineTimeBlockDescriptionClient.h"
#include "support/LoopbackHttpServer.h"
#include "ui/icons/AppIcons.h"
#include "ui/drawer/DetailDrawerView.h"
#include "ui/inspector/InspectorButtonStyle.h"
#include "ui/inspector/TimeBlockDetailView.h"
#include "ui/inspector/TimeBlockEvidenceRows.h"
#include "ui/inspector/TimeBlockEvidenceSurface.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellPages.h"
#include "ui/style/AppColor.h"

#include <QAbstractButton>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

enum class Scene {
    review, // a block waiting for review after a confirmed one it can merge with, with events of every kind
    noted, // a confirmed block with a note
    pending, // a block with a description waiting to be accepted
    offline, // the open block with no description service
    recording, // the open block with a description service
    failed, // the open block after the service failed to describe it
    batch, // both blocks of the review scene selected
};

enum class Where { button, mergeMenu, evidenceTab, mark };

struct Row {
    Scene scene;
    Where where;
    const char* name; // the button's accessible name (else its text), the evidence tab, or the mark's symbol
    const char* symbol;
    int size;
    const QColor& (*color)();
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name << " " << row.symbol << " " << row.size; }

const Row rows[] = {
    { Scene::review, Where::button, "关闭详情", "xmark", 11, AppColor::textMuted },
    { Scene::review, Where::button, "添加随手记", "square.and.pencil", 12, AppColor::textMuted },
    { Scene::review, Where::button, "添加随手记", "chevron.right", 10, AppColor::textFaint },
    { Scene::noted, Where::button, "编辑随手记", "note.text", 12, AppColor::textMuted },
    { Scene::review, Where::button, "接受", "checkmark", 13, AppColor::onAction },
    { Scene::review, Where::button, "拒绝", "xmark", 13, AppColor::textMuted },
    { Scene::review, Where::button, "合并", "arrow.triangle.merge", 10, AppColor::textSecondary },
    { Scene::review, Where::button, "自动拆分时间块", "scissors", 11, AppColor::textFaint },
    { Scene::review, Where::mergeMenu, "合并", "arrow.up", 14, AppColor::textSecondary },
    { Scene::pending, Where::button, "接受", "checkmark", 13, AppColor::onAction },
    { Scene::pending, Where::button, "拒绝", "xmark", 13, AppColor::textMuted },
    { Scene::pending, Where::button, "重新生成", "arrow.clockwise", 13, AppColor::textMuted },
    { Scene::offline, Where::mark, "exclamationmark.circle", "exclamationmark.circle", 12, AppColor::warning },
    { Scene::recording, Where::button, "生成 Description", "text.badge.plus", 13, AppColor::onAction },
    { Scene::failed, Where::button, "重试", "arrow.clockwise", 13, AppColor::onAction },
    { Scene::batch, Where::button, "关闭详情", "xmark", 11, AppColor::textMuted },
    { Scene::batch, Where::button, "批量重新生成描述", "arrow.clockwise", 13, AppColor::textFaint }, // none to regenerate
    { Scene::batch, Where::button, "接受 1", "checkmark", 13, AppColor::onAction },
    { Scene::batch, Where::button, "拒绝 1", "xmark", 13, AppColor::textMuted },
    { Scene::batch, Where::button, "合并", "arrow.triangle.merge", 13, AppColor::textMuted },
    { Scene::review, Where::evidenceTab, "App", "app", 11, AppColor::textFaint },
    { Scene::review, Where::evidenceTab, "事件", "app", 11, AppColor::textFaint },
    { Scene::review, Where::evidenceTab, "事件", "globe", 11, AppColor::textFaint },
    { Scene::review, Where::evidenceTab, "事件", "moon", 11, AppColor::textFaint },
    { Scene::review, Where::evidenceTab, "事件", "powersleep", 11, AppColor::textFaint },
    { Scene::review, Where::evidenceTab, "事件", "lock", 11, AppColor::textFaint },
};

// Whether `symbol` stands somewhere in `picture` as drawn over a plain ground: every pixel
// within 3 of the symbol composed over the ground found under its first clear pixel.
bool shows(const QImage& picture, const QImage& symbol)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage mark = symbol.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPoint clear(-1, -1);
    for (int y = 0; y < mark.height() && clear.x() < 0; ++y) {
        for (int x = 0; x < mark.width(); ++x) {
            if (qAlpha(mark.pixel(x, y)) == 0) {
                clear = { x, y };
                break;
            }
        }
    }
    if (clear.x() < 0)
        return false;
    const auto close = [](int a, int b) { return std::abs(a - b) <= 3; };
    for (int top = 0; top + mark.height() <= image.height(); ++top) {
        for (int left = 0; left + mark.width() <= image.width(); ++left) {
            const QRgb ground = image.pixel(left + clear.x(), top + clear.y());
            bool same = true;
            for (int y = 0; y < mark.height() && same; ++y) {
                for (int x = 0; x < mark.width() && same; ++x) {
                    const QRgb s = mark.pixel(x, y);
                    const int keep = 255 - qAlpha(s);
                    const QRgb p = image.pixel(left + x, top + y);
                    same = close(qRed(p), qRed(s) + qRed(ground) * keep / 255)
                        && close(qGreen(p), qGreen(s) + qGreen(ground) * keep / 255)
                        && close(qBlue(p), qBlue(s) + qBlue(ground) * keep / 255);
                }
            }
            if (same)
                return true;
        }
    }
    return false;
}

CapturedActivityEvent event(CapturedActivityEventType type, const QDateTime& start, int minutes)
{
    CapturedActivityEvent e;
    e.id = QUuid::createUuid();
    e.eventType = type;
    e.startedAt = start;
    e.endedAt = start.addSecs(minutes * 60);
    e.appName = QStringLiteral("Code");
    e.bundleId = QStringLiteral("code");
    e.windowTitle = QStringLiteral("parser.cpp — Pallamo");
    if (type == CapturedActivityEventType::urlActive)
        e.url = QUrl(QStringLiteral("https://example.org"));
    return e;
}

class InspectorSymbols : public ::testing::TestWithParam<Row> {
protected:
    // The shell over the store; with `online`, the store asks a description service that
    // fails every request.
    void start(bool online)
    {
        if (online) {
            server.setAnswer("POST", QStringLiteral("/v2/time-block-descriptions"),
                LoopbackHttpServer::Answer::json(503, "{}"));
            AppStore::Environment e = f.environment();
            e.onlineSuggestionClient = [this]() -> std::shared_ptr<OnlineTimeBlockDescriptionClient> {
                return std::make_shared<OnlineTimeBlockDescriptionClient>(
                    OnlineClientConfiguration { server.url(QStringLiteral("/v1/time-block-suggestions")), std::nullopt, 150, false },
                    &network, OnlineTimeBlockSuggestionRetryPolicy { {} }, nullptr,
                    OnlineTimeBlockDescriptionClient::defaultSleep(),
                    OnlineTimeBlockDescriptionRequest::Client { QStringLiteral("zh-Hans"), QStringLiteral("UTC") });
            };
            f.store.reset();
            f.store = std::make_unique<AppStore>(e);
        }
        shell = std::make_unique<AppShellView>(*f.store, ShellPages::standard());
        ASSERT_TRUE(ShellKeyboard::showActive(*shell));
        ShellKeyboard::showSection(*shell, ShellSection::zedeRivi);
    }

    // Puts the scene's day in the store and file and selects its block (or blocks).
    void enter(Scene scene)
    {
        const QDateTime nine = f.local(2025, 3, 5, 9, 0);
        std::vector<QUuid> selected;
        if (scene == Scene::review || scene == Scene::batch) {
            const TimeBlock before = f.addBlock(nine, nine.addSecs(20 * 60), TimeBlockState::confirmed);
            const TimeBlock block = f.addBlock(nine.addSecs(20 * 60), nine.addSecs(60 * 60), TimeBlockState::needsConfirmation);
            const QDateTime start = block.startAt;
            f.store->timeline().setCapturedActivityEvents({
                event(CapturedActivityEventType::appActive, start, 8),
                event(CapturedActivityEventType::urlActive, start.addSecs(8 * 60), 8),
                event(CapturedActivityEventType::idle, start.addSecs(16 * 60), 8),
                event(CapturedActivityEventType::sleep, start.addSecs(24 * 60), 8),
                event(CapturedActivityEventType::lockScreen, start.addSecs(32 * 60), 8),
            });
            if (scene == Scene::batch)
                selected.push_back(before.id);
            selected.push_back(block.id);
        } else if (scene == Scene::noted || scene == Scene::pending) {
            const bool pending = scene == Scene::pending;
            const TimeBlock block
                = f.addBlock(nine, nine.addSecs(30 * 60), pending ? TimeBlockState::needsConfirmation : TimeBlockState::confirmed);
            TodayZedeRiviViewState day = f.store->timeline().todayFlow();
            if (pending) {
                TimeBlockSuggestion answer;
                answer.id = QUuid::createUuid();
                answer.status = TimeBlockSuggestionStatus::pending;
                answer.source = TimeBlockSuggestionSource::onlineAI;
                answer.createdAt = f.now;
                answer.expiresAt = f.now.addDays(1);
                answer.proposedDescription = QStringLiteral("整理周报");
                answer.routeVersion = QStringLiteral("time-block-descriptions-v2");
                day.blocks.back().suggestion = answer;
            } else {
                day.blocks.back().userNote = QStringLiteral("先把解析器写完");
            }
            f.store->timeline().setTodayFlow(day);
            f.store->repository()->save(day);
            selected.push_back(block.id);
        } else {
            selected.push_back(f.addBlock(f.now.addSecs(-10 * 60), std::nullopt, TimeBlockState::recording).id);
        }
        if (selected.size() == 1) {
            f.store->timeline().selectBlock(selected.front());
        } else {
            f.store->timeline().setSelectedTimeBlockIDs({ selected.begin(), selected.end() });
        }
        settleShell();
        if (scene == Scene::failed) {
            QAbstractButton* generate = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (generate = button(QStringLiteral("生成 Description"))); }));
            generate->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return button(QStringLiteral("重试")) != nullptr; }, 10000));
        }
    }

    // The first shown button of that name in the drawer.
    QAbstractButton* button(const QString& name) const
    {
        auto* drawer = shell->findChild<DetailDrawerView*>();
        if (!drawer)
            return nullptr;
        for (QAbstractButton* b : drawer->findChildren<QAbstractButton*>()) {
            const QString shown = b->accessibleName().isEmpty() ? b->text() : b->accessibleName();
            if (shown == name && b->isVisible())
                return b;
        }
        return nullptr;
    }

    TimeBlockDetailView* inspector() const
    {
        for (auto* view : shell->findChildren<TimeBlockDetailView*>()) {
            if (view->isVisible())
                return view;
        }
        return nullptr;
    }

    // The evidence surface showing `tab`, once it is there.
    TimeBlockEvidenceSurface* surface(const QString& tab) const
    {
        TimeBlockDetailView* view = inspector();
        if (!view)
            return nullptr;
        for (auto* s : view->findChildren<TimeBlockEvidenceSurface*>()) {
            if (s->isVisible() && s->shownContent() == tab)
                return s;
        }
        return nullptr;
    }

    ShellStoreFixture f;
    LoopbackHttpServer server;
    QNetworkAccessManager network;
    std::unique_ptr<AppShellView> shell;
};

TEST_P(InspectorSymbols, DrawOurSymbolAtItsSizeAndColour)
{
    const Row row = GetParam();
    const QString name = QString::fromUtf8(row.name);
    start(row.scene == Scene::recording || row.scene == Scene::failed);
    if (testing::Test::HasFatalFailure())
        return;
    enter(row.scene);
    if (testing::Test::HasFatalFailure())
        return;
    const QImage symbol
        = AppIcons::symbol(QString::fromUtf8(row.symbol), row.color(), row.size, shell->devicePixelRatioF()).toImage();
    ASSERT_FALSE(symbol.isNull());

    QImage picture;
    switch (row.where) {
    case Where::button: {
        QAbstractButton* b = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (b = button(name)) != nullptr; })) << "no button";
        picture = b->grab().toImage();
        break;
    }
    case Where::mergeMenu: {
        QAbstractButton* merge = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (merge = button(name)) != nullptr && merge->isEnabled(); }));
        merge->click();
        QMenu* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = merge->findChild<QMenu*>()) && menu->isVisible(); }));
        QApplication::processEvents();
        picture = menu->grab().toImage();
        menu->close();
        break;
    }
    case Where::mark: {
        QWidget* mark = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return inspector() && (mark = inspector()->findChild<QWidget*>(QStringLiteral("icon:") + name)) != nullptr;
        })) << "no mark";
        picture = mark->grab().toImage();
        break;
    }
    case Where::evidenceTab: {
        const QString first = TimeBlockDetailEvidenceTabs::all().front();
        ASSERT_TRUE(QTest::qWaitFor([&] { return surface(first) != nullptr; }, 10000)) << "no evidence";
        if (name != first) {
            surface(first)->tabBar()->button(name)->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return surface(name) != nullptr; }));
        }
        settleShell();
        picture = surface(name)->grab().toImage();
        break;
    }
    }
    EXPECT_TRUE(shows(picture, symbol)) << "the picture shows no " << row.symbol << " at " << row.size;
}

INSTANTIATE_TEST_SUITE_P(Inspector, InspectorSymbols, ::testing::ValuesIn(rows),
    [](const ::testing::TestParamInfo<InspectorSymbols::ParamType>& info) { return "row" + std::to_string(info.index); });

} // namespace
