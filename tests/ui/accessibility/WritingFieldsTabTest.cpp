// Tab is navigation in every writing field, over the real shell, store and database file: it
// leaves the field for the next control and never types a tab character, so nothing of it is
// stored; and the export sheet's date field lets Tab go on once past its parts.
#include "../shell/ShellStoreFixture.h"
#include "ShellKeyboard.h"
#include "app/settings/SettingsStore.h"
#include "app/thoughts/ThoughtsStore.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/dayplan/DayPlanBoardView.h"
#include "ui/dayplan/DayPlanReminderEditing.h"
#include "ui/dayplan/DayPlanView.h"
#include "ui/dayplan/DayPlanWeeklyTodoComposer.h"
#include "ui/settings/DiagnosticBundleExportSheet.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/GlobalCaptureNoteEditor.h"
#include "ui/shell/GlobalCapturePanelController.h"
#include "ui/shell/GlobalCapturePanelView.h"
#include "ui/shell/ShellPages.h"
#include "ui/shell/SidebarView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Types text a key at a time, as an input method hands over characters without key codes.
void typeText(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

QString textOf(QWidget* field)
{
    if (auto* rich = qobject_cast<QTextEdit*>(field))
        return rich->toPlainText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        return plain->toPlainText();
    return {};
}

void focus(QWidget* field)
{
    field->window()->activateWindow();
    field->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); })) << field->objectName().toStdString();
}

class WritingFieldsTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ShellKeyboard::showActive(shell));
    }

    void show(ShellSection section) { ShellKeyboard::showSection(shell, section); }

    SQLiteZedeRiviRepository repository() const
    {
        return SQLiteZedeRiviRepository(f.folder.filePath(QStringLiteral("pallamo.sqlite")));
    }

    ShellStoreFixture f;
    AppShellView shell { *f.store, ShellPages::standard() };
};

// Each field, opened where the user meets it: typed into, then left by Tab, Ctrl+Tab, Shift+Tab
// and Ctrl+Shift+Tab; none of them types into it, so the text keeps only what was typed, in the
// field and in the file.
TEST_F(WritingFieldsTabTest, TabLeavesEveryWritingFieldWithoutTypingATab)
{
    const TimeBlock recording = f.addBlock(f.now.addSecs(-20 * 60), std::nullopt, TimeBlockState::recording);
    GlobalCapturePanelController capture(*f.store, f.store->userDefaults());
    DayPlanWeeklyTodoComposer weekly(*f.store);

    struct Case {
        const char* name;
        std::function<QWidget*()> open;
        // What the file holds of the field once it is left, where it is stored at once.
        std::function<std::optional<QString>()> stored;
    };
    const std::vector<Case> cases {
        { "早上清空思绪",
            [&]() -> QWidget* {
                show(ShellSection::dayPlan);
                auto* page = shell.findChild<DayPlanView*>();
                return page ? page->board()->morningEditor() : nullptr;
            },
            [&]() -> std::optional<QString> {
                const auto thought
                    = repository().loadMorningThought(ActionFeedbackCalendar::dayKey(f.now, f.calendar));
                return thought ? std::optional<QString>(thought->text) : std::nullopt;
            } },
        { "每日提醒内容",
            [&]() -> QWidget* {
                show(ShellSection::dayPlan);
                auto* page = shell.findChild<DayPlanView*>();
                if (!page)
                    return nullptr;
                page->board()->reminderEditButton()->click();
                QApplication::processEvents();
                return page->board()->reminderTextEditor();
            },
            {} },
        { "添加本周行动",
            [&]() -> QWidget* {
                weekly.show();
                return weekly.findChild<QPlainTextEdit*>(QStringLiteral("weeklyTodoTitle"));
            },
            {} },
        { "随手记内容",
            [&]() -> QWidget* {
                f.store->setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(recording.id, f.now));
                return capture.content() ? capture.content()->editor() : nullptr;
            },
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* field = c.open();
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->isVisible(); }));
        ASSERT_NO_FATAL_FAILURE(focus(field));
        typeText(field, QStringLiteral("写"));
        for (const auto& [key, modifiers] : { std::pair { Qt::Key_Tab, Qt::KeyboardModifiers(Qt::NoModifier) },
                 std::pair { Qt::Key_Tab, Qt::KeyboardModifiers(Qt::ControlModifier) },
                 std::pair { Qt::Key_Backtab, Qt::KeyboardModifiers(Qt::ShiftModifier) },
                 std::pair { Qt::Key_Backtab, Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) } }) {
            SCOPED_TRACE(QKeySequence(int(key) | int(modifiers)).toString().toStdString());
            ASSERT_NO_FATAL_FAILURE(focus(field));
            QTest::keyClick(field, key, modifiers);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !field->hasFocus(); })) << "the key stayed in the field";
        }
        EXPECT_EQ(textOf(field), QStringLiteral("写"));
        if (c.stored) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return c.stored() == QStringLiteral("写"); }))
                << (c.stored() ? c.stored()->toStdString() : std::string("nothing stored"));
        }
    }
    // The note left by Tab is stored as typed when Escape closes the panel.
    ASSERT_NE(capture.content(), nullptr);
    QTest::keyClick(capture.content()->editor(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const std::optional<TimeBlock> noted = repository().loadTimeBlock(recording.id);
        return noted && noted->userNote == QStringLiteral("写");
    })) << "the note in the file is not the typed text";
}

// The export sheet's date field: Tab walks its year, month and day, then goes on to the sheet's
// next control instead of starting the field over; Shift+Tab comes back to it.
TEST_F(WritingFieldsTabTest, TheExportSheetsDateFieldLetsTabGoOn)
{
    f.store->settings().openSettings(SettingsCategory::dataStorage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.isShowingSettings(); }));
    QApplication::processEvents();
    SettingsButton* open = nullptr;
    for (auto* b : shell.findChildren<SettingsButton*>()) {
        if (b->isVisible() && (b->text() == QStringLiteral("生成排查包…") || b->accessibleName() == QStringLiteral("生成排查包…")))
            open = b;
    }
    ASSERT_NE(open, nullptr);
    open->setFocus(Qt::TabFocusReason);
    QTest::keyClick(open, Qt::Key_Space);
    DiagnosticBundleExportSheet* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = shell.findChild<DiagnosticBundleExportSheet*>()) && sheet->isVisible(); }));
    QDateEdit* date = sheet->findChild<QDateEdit*>();
    ASSERT_NE(date, nullptr);

    sheet->completeToggle()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), date);
    int presses = 0;
    while (QApplication::focusWidget() == date && presses < 6) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ++presses;
    }
    EXPECT_EQ(presses, date->sectionCount()) << "Tab went round the date field's parts without leaving";
    EXPECT_EQ(QApplication::focusWidget(), sheet->cancelButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), date);
    // Back on its last part, the day, which the arrows still change.
    QTest::keyClick(date, Qt::Key_Down);
    EXPECT_EQ(sheet->rangeText(), QStringLiteral("3月4日 03:00 – 3月5日 03:00"));
}

} // namespace
