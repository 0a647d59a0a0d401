#pragma once

// A top panel surface over the real store (a database file in a temporary folder), drawn
// offscreen: the root view, its display profile, the reminder controller with a silent
// source, and helpers that bring the store into each surface state.
#include "../shell/ShellStoreFixture.h"
#include "NotchTestSupport.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/agent/CodexCompletionController.h"
#include "app/focus/FocusStore.h"
#include "app/notch/NativeNotchView.h"
#include "app/notch/NotchShellMotion.h"
#include "app/preferences/PreferenceStore.h"
#include "app/shortcuts/GlobalShortcutRegistry.h"
#include "ui/controls/ButtonReturnKey.h"
#include "ui/notch/NotchSurfaceWidget.h"

#include <QApplication>
#include <QImage>

class NotchSilentCodexSource : public CodexEventSource {
public:
    bool start(Handler h) override
    {
        handler = std::move(h);
        return true;
    }
    void stop() override { handler = {}; }
    Handler handler;
};

struct NotchSurfaceFixture : ShellStoreFixture {
    ManualNotchTimers timers;
    NotchDisplayProfile profile;
    std::unique_ptr<CodexCompletionController> reminders;
    std::unique_ptr<NativeNotchView> view;
    std::unique_ptr<NotchSurfaceWidget> widget;
    std::vector<QUrl> opened;
    bool openSucceeds = true;
    bool reduceMotion = false;
    int activations = 0;

    // `sampler`: capture runs and samples through it (the test takes each sample).
    explicit NotchSurfaceFixture(bool hardware = true, std::function<void(NativeNotchView::Options&)> adjust = {},
        ActivityCaptureService::SampleFunction sampler = {})
        : ShellStoreFixture(std::move(sampler))
    {
        // The program's window installs the Return rule for the whole process; installed here
        // too, a surface's keys take the same road whichever test ran before.
        ButtonReturnKey::install();
        CodexCompletionController::Dependencies deps;
        deps.source = std::make_unique<NotchSilentCodexSource>();
        deps.now = [this] { return now; };
        reminders = std::make_unique<CodexCompletionController>(std::move(deps));
        reminders->setEnabled(true, [] {}, [] {});
        place(hardware);
        NativeNotchView::Options o;
        o.timers = &timers;
        o.reduceMotion = [this] { return reduceMotion; };
        o.shortcuts = [] { return static_cast<GlobalShortcutRegistry*>(nullptr); };
        o.openURL = [this](const QUrl& url) {
            opened.push_back(url);
            return openSucceeds;
        };
        if (adjust)
            adjust(o);
        NativeNotchView::Callbacks callbacks;
        callbacks.activateMainWindow = [this] { ++activations; };
        view = std::make_unique<NativeNotchView>(*store, profile, *reminders, callbacks, o);
        widget = std::make_unique<NotchSurfaceWidget>(*view, store->focus());
        widget->setAttribute(Qt::WA_DontShowOnScreen);
        widget->resize(684, 520);
        widget->show();
        view->appear();
        settle();
    }

    void place(bool hardware)
    {
        if (hardware)
            profile.update(NotchPlacementMode::hardwareNotch, 37.2, 190, QStringLiteral("内建屏幕"));
        else
            profile.update(NotchPlacementMode::topBarFallback, 24, 0, QStringLiteral("外接屏幕"));
    }

    // Queued work, then what is due on the test's clock.
    void settle(qint64 ms = 0)
    {
        QApplication::processEvents();
        timers.advance(ms);
        QApplication::processEvents();
    }
    void hover(bool on = true)
    {
        profile.updateHoveringSurface(on);
        settle(100);
        settle(400);
    }

    TimeBlock addIdleBlock(const QDateTime& start, std::optional<QDateTime> end)
    {
        TimeBlock block;
        block.id = QUuid::createUuid();
        block.startAt = start;
        block.endAt = end;
        block.title = QStringLiteral("离开电脑");
        block.state = TimeBlockState::idle;
        block.confirmationOptions = { QStringLiteral("吃饭"), QStringLiteral("健身"), QStringLiteral("休息"),
            QStringLiteral("跳过") };
        TodayZedeRiviViewState day = store->timeline().todayFlow();
        day.blocks.push_back(block);
        store->timeline().setTodayFlow(day);
        store->repository()->save(store->timeline().todayFlow());
        return block;
    }
    QUuid addTodo(const QString& title, DayPlanDestination destination)
    {
        return *store->dayPlan().createDayPlanTodo(title, std::nullopt, destination, std::nullopt, now, calendar);
    }
    void startPlainFocus() { store->focus().startFocus(now, FocusLaunchContext { QStringLiteral("整理发布说明"), std::nullopt }); }
    void receiveCodex(CodexCompletionEvent::Kind kind, int index = 0)
    {
        CodexCompletionEvent event;
        event.threadID = QUuid::fromString(QStringLiteral("{5e7a0000-0000-0000-0000-0000000000a%1}").arg(index));
        event.turnID = QUuid::createUuid();
        event.receivedAt = now;
        event.kind = kind;
        event.workspace = QStringLiteral("pallamo-desktop");
        event.request = QStringLiteral("把通知面板的动画改成缓出");
        event.reply = QStringLiteral("已把面板动画改为 0.18 秒的缓出，并补了两条测试。<b>不是粗体</b>");
        event.toolName = QStringLiteral("Bash");
        reminders->receive(event);
    }
    FocusAttentionReminder remind()
    {
        FocusAttentionReminder reminder;
        reminder.id = QUuid::createUuid();
        reminder.focusSessionID = store->focus().focus().activeSession->id;
        reminder.itemKey = QStringLiteral("app:哔哩哔哩");
        reminder.itemName = QStringLiteral("哔哩哔哩");
        reminder.detail = QStringLiteral("  视频播放页  ");
        store->focus().setPendingFocusAttentionReminder(reminder);
        return reminder;
    }

    // The widget over a plain desktop colour, cut to the surface with a margin.
    QImage render() const
    {
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x3b, 0x42, 0x4a));
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRect surface = widget->surfaceRect().toAlignedRect().adjusted(-24, 0, 24, 24);
        return image.copy(surface.intersected(image.rect()));
    }
};
