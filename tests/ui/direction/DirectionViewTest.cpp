#include "app/focus/FocusStoreFixture.h"

#include "core/TimeBlockLabel.h"
#include "persistence/SQLiteRow.h"
#include "ui/controls/AppSwitch.h"
#include "ui/direction/DirectionControls.h"
#include "ui/direction/DirectionEditDrawer.h"
#include "ui/direction/DirectionSheets.h"
#include "ui/direction/DirectionView.h"
#include "ui/projects/ProjectView.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPages.h"
#include "ui/focus/FocusView.h"
#include "ui/shell/WindowSheetHost.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cmath>

#include "ui/OutlinePixels.h"
#include "ui/TypingSupport.h"

// The directions page, its drawer and sheets over the real store and a database file.

namespace {

class DirectionPage : public FocusStoreTest {
protected:
    QWidget window;
    DirectionView* page = nullptr;
    QUuid reading, boundary, pending;

    void SetUp() override
    {
        start();
        reading = *store->projects().addDirection(QStringLiteral("阅读"), ThemeColorToken::research, DirectionKind::invest);
        boundary = *store->projects().addDirection(QStringLiteral("娱乐"), ThemeColorToken::deviate, DirectionKind::boundary);
        pending = *store->projects().addDirection(QStringLiteral("未归类"), ThemeColorToken::unconfirmed, DirectionKind::pending);
        store->projects().setDirectionExpectationEnabled(reading, false);
        show();
    }

    void show()
    {
        delete page;
        window.resize(1100, 760);
        page = new DirectionView(store->projects(), &window);
        page->resize(window.size());
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        settle();
    }

    // The drawer's entrance has ended: its slot reaches the full width a moment before its fade is
    // done and taken off.
    bool drawerAtRest() const
    {
        return page->drawer()->parentWidget()->width() == DirectionEditDrawer::drawerWidth && !page->drawer()->graphicsEffect();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    const Direction& stored(const QUuid& id) const
    {
        for (const Direction& d : store->projects().direction().directions) {
            if (d.id == id)
                return d;
        }
        throw std::runtime_error("no direction");
    }

    DirectionQuietRow* row(const QUuid& id) const
    {
        for (auto* r : page->rows()) {
            if (r->direction().id == id)
                return r;
        }
        return nullptr;
    }

    void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    void open(const QUuid& id)
    {
        click(row(id));
        ASSERT_TRUE(page->isDrawerShown());
    }

    DirectionEditDrawer& drawer() { return *page->drawer(); }

    std::optional<double> storedTargetSeconds(const QUuid& directionID)
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        std::optional<double> value;
        db.query(QStringLiteral("SELECT target_seconds FROM intentions WHERE project_id = ?"),
            { Json::uuidText(directionID) }, [&](const SQLiteRow& r) { value = r.real(0); });
        return value;
    }
};

} // namespace

TEST_F(DirectionPage, RowsListEveryDirectionButThePendingOnesAndOpenTheDrawer)
{
    ASSERT_EQ(page->rows().size(), 2u);
    EXPECT_EQ(page->rows()[0]->direction().id, reading);
    EXPECT_EQ(row(reading)->expectationText(), QStringLiteral("未设置预期"));
    EXPECT_EQ(row(boundary)->expectationText(), QStringLiteral("每天上限 1h"));
    EXPECT_FALSE(page->isDrawerShown());

    open(reading);
    EXPECT_TRUE(row(reading)->isSelected());
    EXPECT_EQ(store->projects().direction().selectedDirectionId, reading);
    EXPECT_EQ(drawer().nameField()->text(), QStringLiteral("阅读"));
    open(boundary);
    EXPECT_FALSE(row(reading)->isSelected());
    EXPECT_TRUE(row(boundary)->isSelected());
    EXPECT_EQ(drawer().direction().id, boundary);

    click(drawer().doneButton());
    EXPECT_FALSE(page->isDrawerShown());
    EXPECT_FALSE(row(boundary)->isSelected());
    EXPECT_EQ(store->projects().direction().selectedDirectionId, boundary);
    open(reading);
    click(drawer().closeButton());
    EXPECT_FALSE(page->drawerDirectionId());
}

// The header's and the footer's lines are drawn over their edges: each bar's content stays
// centred in its whole 56, and the line lies on the bar's outer row.
TEST_F(DirectionPage, TheDrawersBarsCentreTheirContentUnderTheirLines)
{
    open(reading);
    struct Bar {
        QWidget* content;
        int lineRow;
    };
    for (const Bar& bar : { Bar { drawer().closeButton(), 55 }, Bar { drawer().doneButton(), 0 } }) {
        QWidget* frame = bar.content->parentWidget();
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->height(), 56) << bar.content->objectName().toStdString();
        EXPECT_EQ(bar.content->mapTo(frame, QPoint(0, 0)).y(), (56 - bar.content->height()) / 2)
            << bar.content->objectName().toStdString();
        // The light line over the dark panel, on the outer row and not the one inside it.
        const QImage shown = frame->grab().toImage();
        const int inner = bar.lineRow == 0 ? 1 : 54;
        EXPECT_GT(shown.pixelColor(2, bar.lineRow).lightness(), shown.pixelColor(2, inner).lightness())
            << bar.content->objectName().toStdString();
    }
}

// The period choice's track strokes its outline on its edge, as every 1-point outline does
// (half of it beside the track at a scale of 2, where a style-sheet border would lie inside),
// and the footer's plain text button is its label alone.
TEST_F(DirectionPage, ThePeriodTrackIsOutlinedOnItsEdgeAndTheTextButtonIsItsLabel)
{
    open(boundary);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawerAtRest(); }));
    settle();
    auto* track = drawer().findChild<QWidget*>(QStringLiteral("direction-period"));
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(track->isVisible());
    const QImage shot = renderedAt(&window, 2);
    const QPoint edge = track->mapTo(&window, QPoint(0, track->height() / 2)) * 2;
    EXPECT_NE(shot.pixelColor(edge.x() - 1, edge.y()), shot.pixelColor(edge.x() - 2, edge.y()))
        << "no outer half beside the track's edge";
    EXPECT_EQ(shot.pixelColor(edge.x() - 2, edge.y()), shot.pixelColor(edge.x() - 3, edge.y())) << "drawn further out";

    ShellButton* text = drawer().labelSettingsButton();
    const QFontMetricsF metrics(text->look().font);
    EXPECT_EQ(text->width(), int(std::ceil(metrics.horizontalAdvance(text->text()))));
}

TEST_F(DirectionPage, ANameTypedKeyByKeyIsStoredWholeAndABlankFieldLosesNothing)
{
    open(reading);
    QLineEdit* name = drawer().nameField();
    name->setFocus();
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(stored(reading).name, QStringLiteral("阅读"));
    EXPECT_EQ(name->text(), QString()); // the field keeps what is typed while focused
    QTest::keyClicks(name, QStringLiteral("Deep work"));
    settle();
    EXPECT_EQ(name->text(), QStringLiteral("Deep work"));
    EXPECT_EQ(stored(reading).name, QStringLiteral("Deep work"));
    EXPECT_EQ(row(reading)->direction().name, QStringLiteral("Deep work"));

    QTest::keyClick(name, Qt::Key_Space);
    settle();
    EXPECT_EQ(stored(reading).name, QStringLiteral("Deep work"));
    name->clearFocus(); // leaving the field shows the stored name
    settle();
    EXPECT_EQ(name->text(), QStringLiteral("Deep work"));

    start();
    EXPECT_EQ(stored(reading).name, QStringLiteral("Deep work"));
}

TEST_F(DirectionPage, TheExpectationControlsEditTheStoredExpectation)
{
    open(reading);
    EXPECT_EQ(drawer().expectationTitleLabel()->text(), QStringLiteral("时间预期"));
    EXPECT_FALSE(drawer().expectationDetail()->isVisible());
    click(drawer().expectationSwitch());
    ASSERT_TRUE(stored(reading).expectation);
    EXPECT_TRUE(drawer().expectationDetail()->isVisible());
    EXPECT_EQ(drawer().valueField()->text(), QStringLiteral("1"));
    EXPECT_EQ(row(reading)->expectationText(), QStringLiteral("每天 1h"));

    QLineEdit* value = drawer().valueField();
    const auto type = [&](const QString& text) {
        value->setFocus();
        value->selectAll();
        QTest::keyClick(value, Qt::Key_Backspace);
        QTest::keyClicks(value, text);
        settle();
    };
    type(QStringLiteral("12a3"));
    EXPECT_EQ(stored(reading).expectation->value, 123);
    EXPECT_EQ(value->text(), QStringLiteral("123"));
    type(QStringLiteral("-5"));
    EXPECT_EQ(stored(reading).expectation->value, 5);
    value->selectAll();
    QTest::keyClick(value, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(stored(reading).expectation->value, 0);
    EXPECT_EQ(value->text(), QStringLiteral("0"));
    type(QStringLiteral("2"));

    click(drawer().periodButton(ExpectationPeriod::weekly));
    drawer().chooseUnit(ExpectationUnit::minute);
    settle();
    EXPECT_EQ(*stored(reading).expectation,
        (DirectionExpectation { ExpectationKind::invest, ExpectationPeriod::weekly, 2, ExpectationUnit::minute }));
    EXPECT_EQ(drawer().unitMenu()->text(), QStringLiteral("m"));
    EXPECT_EQ(row(reading)->expectationText(), QStringLiteral("每周 2m"));

    click(drawer().expectationSwitch());
    EXPECT_FALSE(stored(reading).expectation);
    EXPECT_FALSE(drawer().expectationDetail()->isVisible());

    open(boundary);
    EXPECT_EQ(drawer().expectationTitleLabel()->text(), QStringLiteral("时间预期（上限）"));
}

TEST_F(DirectionPage, LabelChipsToggleTheDirectionsRelatedLabels)
{
    open(reading);
    const auto chips = drawer().labelChips();
    ASSERT_EQ(chips.size(), selectableTimeBlockLabels.size());
    EXPECT_FALSE(drawer().noLabelsText()->isVisible());
    click(chips[1]);
    click(chips[0]);
    EXPECT_EQ(stored(reading).labelIds, (std::vector<QUuid> { chips[1]->labelID(), chips[0]->labelID() }));
    EXPECT_TRUE(drawer().labelChips()[0]->isTicked());
    click(drawer().labelChips()[1]);
    EXPECT_EQ(stored(reading).labelIds, (std::vector<QUuid> { chips[0]->labelID() }));
    // Assistive tools hear each chip as a check box ticked as the store holds it.
    for (DirectionLabelChip* chip : drawer().labelChips()) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(chip);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::CheckBox);
        EXPECT_EQ(face->state().checked, chip->labelID() == chips[0]->labelID()) << chip->text().toStdString();
    }
}

TEST_F(DirectionPage, ADirectionCreatedInTheSheetOpensInTheDrawerAndComesBackAfterARestart)
{
    click(page->addButton());
    NewDirectionSheet* sheet = page->newDirectionSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(WindowSheetHost::hostFor(sheet), nullptr);
    settle();
    EXPECT_TRUE(sheet->nameField()->hasFocus());
    EXPECT_FALSE(sheet->createButton()->isEnabled());
    QTest::keyClicks(sheet->nameField(), QStringLiteral("   "));
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    settle();
    EXPECT_NE(page->newDirectionSheet(), nullptr);
    EXPECT_EQ(store->projects().direction().directions.size(), 3u);

    sheet->nameField()->clear();
    typeText(sheet->nameField(), QStringLiteral("  阅读 "));
    EXPECT_TRUE(sheet->createButton()->isEnabled());
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(page->newDirectionSheet(), nullptr);
    const Direction& created = store->projects().direction().directions.back();
    EXPECT_EQ(created.name, QStringLiteral("阅读")); // a second direction with that name
    EXPECT_EQ(created.colorToken, ThemeColorToken::focus);
    EXPECT_EQ(created.kind, DirectionKind::invest);
    EXPECT_EQ(page->drawerDirectionId(), created.id);
    EXPECT_EQ(store->projects().direction().selectedDirectionId, created.id);
    EXPECT_TRUE(page->isDrawerShown());
    const QUuid id = created.id;

    start();
    show();
    EXPECT_EQ(stored(id).expectation,
        (DirectionExpectation { ExpectationKind::invest, ExpectationPeriod::daily, 1, ExpectationUnit::hour }));
    EXPECT_EQ(storedTargetSeconds(id), 3600.0);
    EXPECT_FALSE(page->isDrawerShown());
}

// The button row keeps a row's own spacing between 取消 and 创建, not the column's 18.
TEST_F(DirectionPage, TheSheetsButtonsStandARowsSpacingApart)
{
    NewDirectionSheet* sheet = page->showNewDirection();
    settle();
    ShellButton* cancel = sheet->cancelButton();
    ShellButton* create = sheet->createButton();
    EXPECT_EQ(create->mapTo(sheet, QPoint(0, 0)).x() - cancel->mapTo(sheet, QPoint(cancel->width(), 0)).x(), 8);
    EXPECT_EQ(sheet->width() - create->mapTo(sheet, QPoint(create->width(), 0)).x(), 22);
}

// A direction whose save fails is still made: the sheet closes on it and the drawer opens, the
// failure stays published, and the next save of the directions writes it into the file.
TEST_F(DirectionPage, ADirectionWhoseSaveFailsOpensInTheDrawerAndALaterSaveStoresIt)
{
    breakWrites(QStringLiteral("labels"));
    NewDirectionSheet* sheet = page->showNewDirection();
    settle();
    typeText(sheet->nameField(), QStringLiteral("写作"));
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(page->newDirectionSheet(), nullptr);
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    const QUuid id = store->projects().direction().directions.back().id;
    EXPECT_EQ(stored(id).name, QStringLiteral("写作"));
    EXPECT_EQ(page->drawerDirectionId(), id);
    ASSERT_NE(row(id), nullptr);

    healWrites(QStringLiteral("labels"));
    click(row(reading));
    click(drawer().expectationSwitch());
    EXPECT_TRUE(store->persistenceState().isActive());
    start();
    show();
    ASSERT_NE(row(id), nullptr);
    EXPECT_EQ(row(id)->direction().name, QStringLiteral("写作"));
}

TEST_F(DirectionPage, CancelAndCloseLeaveTheStoreAlone)
{
    for (int i = 0; i < 2; ++i) {
        NewDirectionSheet* sheet = page->showNewDirection();
        typeText(sheet->nameField(), QStringLiteral("不要"));
        click(i == 0 ? sheet->cancelButton() : sheet->closeButton());
        EXPECT_EQ(page->newDirectionSheet(), nullptr);
    }
    EXPECT_EQ(store->projects().direction().directions.size(), 3u);
    EXPECT_TRUE(page->showNewDirection()->nameField()->text().isEmpty());
}

TEST_F(DirectionPage, TheLabelManagerCountsUsesAndSwitchesEligibility)
{
    const QUuid coding = *stableDirectionLabelID(TimeBlockLabel::coding);
    store->projects().toggleDirectionLabel(reading, coding);
    store->projects().toggleDirectionLabel(boundary, coding);
    store->projects().toggleDirectionLabel(pending, coding);
    open(reading);
    click(drawer().labelSettingsButton());
    LabelManagerSheet* sheet = page->labelManagerSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->size(), QSize(680, 540));
    ASSERT_EQ(sheet->rows().size(), selectableTimeBlockLabels.size());
    const auto rowOf = [&](const QUuid& id) {
        for (const auto& r : sheet->rows()) {
            if (r.labelID == id)
                return r;
        }
        throw std::runtime_error("no row");
    };
    EXPECT_EQ(rowOf(coding).usage->text(), QStringLiteral("3 个方向"));
    EXPECT_EQ(rowOf(*stableDirectionLabelID(TimeBlockLabel::meeting)).usage->text(), QStringLiteral("未使用"));
    EXPECT_EQ(rowOf(coding).focus->toolTip(), QStringLiteral("允许此 Label 参与自动专注识别"));
    EXPECT_EQ(rowOf(coding).breakDetection->toolTip(), QStringLiteral("允许此 Label 在连续空闲 5 分钟后生成休息"));

    const bool focusBefore = rowOf(coding).focus->isOn();
    const bool breakBefore = rowOf(coding).breakDetection->isOn();
    click(rowOf(coding).focus);
    const auto label = [&] {
        for (const auto& l : store->projects().direction().labels) {
            if (l.id == coding)
                return l;
        }
        throw std::runtime_error("no label");
    };
    EXPECT_EQ(label().isFocusEligible, !focusBefore);
    EXPECT_EQ(rowOf(coding).focus->isOn(), !focusBefore);
    EXPECT_EQ(rowOf(coding).breakDetection->isOn(), breakBefore);
    click(rowOf(coding).breakDetection);
    EXPECT_EQ(label().isBreakDetectionEligible, !breakBefore);

    click(sheet->closeButton());
    EXPECT_EQ(page->labelManagerSheet(), nullptr);
    EXPECT_TRUE(page->isDrawerShown());
    start();
    EXPECT_EQ(label().isFocusEligible, !focusBefore);
}

TEST_F(DirectionPage, TheShellShowsBothPagesAndTheProjectPageHeaderHasNoDirectionsButton)
{
    const ShellPages pages = ShellPages::standard();
    std::unique_ptr<QWidget> focus(pages.makeSection(ShellSection::focus, *store, nullptr));
    std::unique_ptr<QWidget> directions(pages.makeSection(ShellSection::direction, *store, nullptr));
    EXPECT_NE(qobject_cast<FocusView*>(focus.get()), nullptr);
    EXPECT_NE(qobject_cast<DirectionView*>(directions.get()), nullptr);

    // The directions page is reached from insights' answer, not from the project page.
    ProjectView projects(*store);
    for (const ShellButton* button : projects.findChildren<ShellButton*>())
        EXPECT_NE(button->text(), QStringLiteral("打开方向"));
}

TEST_F(DirectionPage, TheUnitMenuAndTheValueFieldShowNeitherHoverNorAFocusBorder)
{
    open(boundary);
    // Wait for the drawer's entrance to end (its slot reaches the full width a moment before the
    // fade is done and taken off), then compare the window's own pixels.
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawerAtRest(); }));
    const auto picture = [&](QWidget* w) {
        settle();
        return window.grab(QRect(w->mapTo(&window, QPoint(0, 0)), w->size())).toImage();
    };
    const QPoint away = window.rect().bottomLeft() + QPoint(2, -2);
    QTest::mouseMove(&window, away);

    ShellButton* unit = drawer().unitMenu();
    const QImage rest = picture(unit);
    QTest::mouseMove(unit, unit->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return unit->underMouse(); }));
    EXPECT_TRUE(picture(unit) == rest) << "the unit menu changes under the pointer";
    QTest::mousePress(unit, Qt::LeftButton, Qt::NoModifier, unit->rect().center());
    EXPECT_FALSE(picture(unit) == rest) << "the unit menu shows no press";
    QTest::mouseRelease(unit, Qt::LeftButton, Qt::NoModifier, QPoint(-40, -40));

    QLineEdit* value = drawer().valueField();
    QTest::mouseMove(&window, away);
    const QImage fieldRest = picture(value);
    QTest::mouseClick(value, Qt::LeftButton, Qt::NoModifier, QPoint(value->width() - 4, value->height() / 2));
    ASSERT_TRUE(value->hasFocus());
    value->setCursorPosition(0);
    // The caret blinks: compare the field's border only, its top row of pixels.
    const QImage focused = picture(value);
    for (int x = 8; x < value->width() - 8; ++x)
        ASSERT_EQ(focused.pixel(x * focused.devicePixelRatio(), 0), fieldRest.pixel(x * fieldRest.devicePixelRatio(), 0)) << x;
}
