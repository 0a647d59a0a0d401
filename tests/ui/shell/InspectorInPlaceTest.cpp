// The inspector follows the store in place: while a sample moves the recording block on, its
// sections and the control that has the keyboard stay the same widgets; after an action in it
// the keyboard stays in it.
#include "ShellSettle.h"
#include "ShellStoreFixture.h"

#include "app/inspector/AppStoreInspectorSession.h"
#include "app/inspector/TimeBlockDetailPresentation.h"
#include "app/inspector/TimeBlockInspectorState.h"
#include "core/BackgroundPool.h"
#include "core/DefaultTodayData.h"
#include "ui/drawer/DetailDrawerView.h"
#include "ui/drawer/ProjectAllocationButtons.h"
#include "ui/drawer/ProjectAndLabelPickers.h"
#include "ui/drawer/ProjectSelectionModal.h"
#include "ui/drawer/SemanticAssignmentPill.h"
#include "ui/drawer/TimeBlockProjectAllocationModal.h"
#include "ui/inspector/TimeBlockDetailView.h"
#include "ui/inspector/TimeBlockEvidenceRows.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>


namespace {

const QStringList sections { QStringLiteral("header"), QStringLiteral("semantic"), QStringLiteral("note"),
    QStringLiteral("feedback"), QStringLiteral("actions"), QStringLiteral("structure"), QStringLiteral("evidence") };

// A sampler that finds one editor window in front.
ActivityCaptureService::SampleFunction editorSampler()
{
    return [](const QDateTime& at, double, bool) -> ActivitySample {
        ActivitySnapshot s;
        s.identity = ActivityIdentity { CapturedActivityEventType::appActive, QStringLiteral("Code"),
            QStringLiteral("code"), QStringLiteral("parser.cpp — Pallamo"), std::nullopt, std::nullopt };
        s.suggestedStartAt = at;
        s.appName = QStringLiteral("Code");
        s.bundleId = QStringLiteral("code");
        s.windowTitle = QStringLiteral("parser.cpp — Pallamo");
        s.access = ActivityCaptureAccess::available;
        return s;
    };
}

// The real window over the store, shown on the time flow and active, so the keyboard is real.
struct ShownShell {
    MainWindow window;
    explicit ShownShell(AppStore& store)
    {
        window.setShell(new AppShellView(store, ShellPages::standard(), nullptr, &window));
        window.resize(1280, 800);
        window.show();
        store.setSelectedSection(ShellSection::zedeRivi);
        window.activateWindow();
        QTest::qWaitForWindowActive(&window);
    }
    DetailDrawerView* drawer() const { return window.findChild<DetailDrawerView*>(); }
    // The inspector the drawer shows now (the old one may wait for its deletion).
    TimeBlockDetailView* inspector() const
    {
        for (auto* view : window.findChildren<TimeBlockDetailView*>()) {
            if (view->isVisible())
                return view;
        }
        return nullptr;
    }
};

void settle() { settleShell(); }

std::string describe(const QWidget* w)
{
    if (!w)
        return "nothing";
    return (QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() + QStringLiteral(" \"")
        + w->accessibleName() + QLatin1Char('"'))
        .toStdString();
}

} // namespace

TEST(InspectorInPlace, SamplesOfTheRecordingBlockKeepItsSectionsAndTheKeyboard)
{
    ShellStoreFixture f(editorSampler());
    ShownShell shell(*f.store);
    auto* capture = f.store->timeline().activityCaptureService();
    ASSERT_NE(capture, nullptr);
    takeSamples(f, *capture, 3, 5);
    const auto recording = f.store->timeline().currentRecordingBlock();
    ASSERT_TRUE(recording.has_value());
    f.store->timeline().selectBlock(recording->id);
    settle();
    TimeBlockDetailView* view = shell.inspector();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->findChild<TitleEvidenceRow*>() != nullptr; }, 10000));

    std::map<QString, QPointer<QWidget>> before;
    for (const QString& name : sections)
        before[name] = view->section(name);
    const QPointer<TitleEvidenceRow> row = view->findChild<TitleEvidenceRow*>();
    auto* note = view->section(QStringLiteral("note"));
    note->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), note);
    auto* duration = view->findChild<QLabel*>(QStringLiteral("duration"));
    ASSERT_NE(duration, nullptr);
    const QString firstDuration = duration->text();
    const auto& state = AppStoreInspectorSession::of(*f.store).state();

    // Two minutes of samples: light updates, a full refresh each minute, the evidence reloaded.
    for (int sample = 0; sample < 8; ++sample) {
        SCOPED_TRACE(sample);
        f.now = f.now.addSecs(15);
        capture->captureNow();
        settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.evidenceLoadState().projection(recording->id) != nullptr; }, 10000));
        settle();
        ASSERT_EQ(shell.inspector(), view) << "the same inspector follows the block";
        for (const QString& name : sections)
            EXPECT_EQ(view->section(name), before[name].data()) << name.toStdString() << " was rebuilt";
        EXPECT_TRUE(row) << "the title row was rebuilt";
        EXPECT_EQ(QApplication::focusWidget(), note) << describe(QApplication::focusWidget());
    }
    EXPECT_EQ(f.store->timeline().todayFlow().selectedBlockId, recording->id);
    // The header's duration followed the block's growing end in place.
    EXPECT_NE(duration->text(), firstDuration);
    EXPECT_EQ(duration->text(), TimeBlockDetailPresentation::durationText(
                                    *f.store->timeline().currentRecordingBlock(), f.store->timeline().todayFlow().now));
}

namespace {

TimeBlockSuggestion pendingDescription(const QDateTime& now, const QString& text)
{
    TimeBlockSuggestion s;
    s.id = QUuid::createUuid();
    s.status = TimeBlockSuggestionStatus::pending;
    s.source = TimeBlockSuggestionSource::onlineAI;
    s.createdAt = now;
    s.expiresAt = now.addDays(1);
    s.proposedDescription = text;
    s.routeVersion = QStringLiteral("time-block-descriptions-v2");
    return s;
}

} // namespace

// After a project or a label chosen by keyboard, the keyboard is on the same control of the
// inspector, shown for the next pending block; after 接受 on one that changes nothing, never on
// the next block's 接受, which one more Space would press.
TEST(InspectorInPlace, AfterAnActionTheKeyboardStaysOnTheInspectorsControl)
{
    struct Case {
        const char* name;
        bool pending; // the blocks wait with a proposal
        QString control; // the control acted on, by its object name
        std::function<void(QWidget* control, TimeBlockDetailView& view)> act;
        // The control that has the keyboard after it, in the inspector shown then.
        QString expected;
    };
    const auto faceOf = [](QWidget* control) { return control->findChild<SemanticAssignmentPill*>(); };
    const std::vector<Case> cases {
        { "accept", true, QStringLiteral("accept"),
            [](QWidget* control, TimeBlockDetailView&) { QTest::keyClick(control, Qt::Key_Space); },
            QStringLiteral("closeDetail") },
        { "project", false, QStringLiteral("projectControl"),
            [faceOf](QWidget* control, TimeBlockDetailView&) {
                QTest::keyClick(faceOf(control), Qt::Key_Space);
                auto* button = qobject_cast<TimeBlockProjectAllocationButton*>(control);
                ASSERT_TRUE(button && button->isPresented());
                const Theme first = DefaultTodayData::themes().front();
                QAbstractButton* row = button->sheet()->findChild<QAbstractButton*>(
                    QStringLiteral("theme:") + first.id.toString(QUuid::WithoutBraces).toUpper());
                ASSERT_NE(row, nullptr);
                QTest::keyClick(row, Qt::Key_Space);
            },
            QStringLiteral("projectControl") },
        { "label", false, QStringLiteral("labelControl"),
            [faceOf](QWidget* control, TimeBlockDetailView&) {
                QTest::keyClick(faceOf(control), Qt::Key_Space);
                auto* picker = qobject_cast<LabelPickerButton*>(control);
                ASSERT_TRUE(picker && picker->popover());
                for (const auto& [label, row] : picker->popover()->rows()) {
                    if (label == TimeBlockLabel::writing) {
                        QTest::keyClick(row, Qt::Key_Space);
                        return;
                    }
                }
                FAIL() << "no writing label";
            },
            QStringLiteral("labelControl") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellStoreFixture f;
        TodayZedeRiviViewState day = f.store->timeline().todayFlow();
        day.themes = DefaultTodayData::themes();
        f.store->timeline().setTodayFlow(day);
        TimeBlock first = f.addBlock(f.now.addSecs(-7200), f.now.addSecs(-5400), TimeBlockState::needsConfirmation);
        TimeBlock second = f.addBlock(f.now.addSecs(-5400), f.now.addSecs(-3600), TimeBlockState::needsConfirmation);
        if (c.pending) {
            day = f.store->timeline().todayFlow();
            for (TimeBlock& b : day.blocks)
                b.suggestion = pendingDescription(f.now, QStringLiteral("整理解析器 ") + b.id.toString());
            f.store->timeline().setTodayFlow(day);
            ASSERT_TRUE(f.store->timeline().persistTodayFlow());
        }
        ShownShell shell(*f.store);
        f.store->timeline().selectBlock(first.id);
        settle();
        // The split check answers after its delay, as it has long done when a user acts.
        const auto& state = AppStoreInspectorSession::of(*f.store).state();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state.automaticSplitAvailability().isChecking(first.id); }, 10000));
        settle();
        TimeBlockDetailView* view = shell.inspector();
        ASSERT_NE(view, nullptr);
        QWidget* control = nullptr;
        for (auto* w : view->findChildren<QWidget*>(c.control)) {
            if (w->isVisible())
                control = w;
        }
        ASSERT_NE(control, nullptr);
        QWidget* keyed = faceOf(control) ? static_cast<QWidget*>(faceOf(control)) : control;
        keyed->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), keyed);

        c.act(control, *view);
        settle();
        // A closed popup leaves no window active on this platform; a desktop's window manager
        // gives the activation back to the main window.
        if (!shell.window.isActiveWindow()) {
            shell.window.activateWindow();
            QTest::qWaitForWindowActive(&shell.window);
        }

        EXPECT_EQ(f.store->timeline().todayFlow().selectedBlockId, second.id) << "the next pending block";
        if (!c.pending) {
            const auto changed = f.store->timeline().todayFlow().blocks.front();
            EXPECT_TRUE(c.control == QStringLiteral("labelControl") ? changed.label == TimeBlockLabel::writing
                                                                    : changed.theme.has_value());
        }
        TimeBlockDetailView* shown = shell.inspector();
        ASSERT_NE(shown, nullptr);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(shown->isAncestorOf(focus)) << describe(focus);
        QWidget* expected = nullptr;
        for (auto* w : shown->findChildren<QWidget*>(c.expected)) {
            if (w->isVisible())
                expected = faceOf(w) ? static_cast<QWidget*>(faceOf(w)) : w;
        }
        EXPECT_EQ(focus, expected) << describe(focus);
        // A named control: its accessible name, or a button's own text.
        const auto* button = qobject_cast<QAbstractButton*>(focus);
        EXPECT_FALSE(focus->accessibleName().isEmpty() && !(button && !button->text().isEmpty())) << describe(focus);
    }
}
