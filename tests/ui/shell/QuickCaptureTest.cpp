#include "ShellStoreFixture.h"

#include "app/preferences/PreferenceStore.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/shell/GlobalCaptureNoteEditor.h"
#include "ui/shell/GlobalCapturePanelController.h"
#include "ui/shell/GlobalCapturePanelLayout.h"
#include "ui/shell/GlobalCapturePanelView.h"
#include "ui/shell/ShellButton.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

namespace L = GlobalCapturePanelLayout;

void typeInto(GlobalCaptureNoteTextEdit* editor, const QString& text)
{
    editor->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
}

std::optional<QString> storedUserNote(ShellStoreFixture& f, const QUuid& id)
{
    SQLiteZedeRiviRepository repository(f.folder.filePath(QStringLiteral("pallamo.sqlite")));
    for (const TimeBlock& block : repository.loadTimeBlocks(f.now.addDays(-1), f.now.addDays(1))) {
        if (block.id == id)
            return block.userNote;
    }
    return std::nullopt;
}

TEST(QuickCaptureTest, ANoteOnTheRecordingBlockIsStoredByEscapeAndThePanelGoes)
{
    ShellStoreFixture f;
    const TimeBlock block = f.addBlock(f.now.addSecs(-35 * 60), std::nullopt, TimeBlockState::recording);
    GlobalCapturePanelController controller(*f.store, f.store->userDefaults());
    EXPECT_EQ(controller.panel(), nullptr);
    f.store->setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(block.id, f.now));
    ASSERT_NE(controller.panel(), nullptr);
    EXPECT_TRUE(controller.panel()->isVisible());
    EXPECT_EQ(controller.panel()->panelGeometry().size(), QSize(580, 260));
    QPointer<GlobalCapturePanelView> card = controller.content();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->subtitle(), QStringLiteral("10:07 - 现在"));
    EXPECT_TRUE(card->saveButton()->isEnabled());
    EXPECT_TRUE(card->isPlaceholderVisible());

    typeInto(card->editor(), QStringLiteral("  想到一个办法  "));
    QTest::keyClick(card->editor(), Qt::Key_Escape);
    EXPECT_FALSE(f.store->globalCaptureRequest().has_value());
    EXPECT_FALSE(controller.panel()->isVisible());
    EXPECT_EQ(f.store->timeline().todayFlow().blocks.back().userNote, QStringLiteral("想到一个办法"));
    EXPECT_EQ(storedUserNote(f, block.id), QStringLiteral("想到一个办法"));

    // The next request starts from the stored note, not from the earlier text.
    f.store->setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(block.id, f.now));
    EXPECT_TRUE(card.isNull()); // the earlier content is gone
    EXPECT_EQ(controller.content()->note(), QStringLiteral("想到一个办法"));
    EXPECT_FALSE(controller.content()->isPlaceholderVisible());
    // Only blanks: the note is cleared, and the panel closes.
    controller.content()->editor()->clear();
    typeInto(controller.content()->editor(), QStringLiteral("   "));
    QTest::mouseClick(controller.content()->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(f.store->globalCaptureRequest().has_value());
    EXPECT_EQ(storedUserNote(f, block.id), std::nullopt);
}

// A note card whose block is gone must still close: nothing is stored, the request ends.
TEST(QuickCaptureTest, ANoteCardWithoutABlockClosesWithoutStoring)
{
    ShellStoreFixture f;
    const TimeBlock block = f.addBlock(f.now.addSecs(-3600), f.now.addSecs(-1800), TimeBlockState::confirmed);
    GlobalCapturePanelController controller(*f.store, f.store->userDefaults());
    f.store->setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(QUuid::createUuid(), std::nullopt));
    GlobalCapturePanelView* card = controller.content();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->subtitle(), QStringLiteral("当前没有可记录的时间块"));
    EXPECT_FALSE(card->saveButton()->isEnabled());
    EXPECT_FALSE(card->editor()->isEditingEnabled());
    card->finishNote(); // the save path does nothing without a block
    EXPECT_TRUE(f.store->globalCaptureRequest().has_value());
    QTest::keyClick(card, Qt::Key_Escape);
    EXPECT_FALSE(f.store->globalCaptureRequest().has_value());
    EXPECT_FALSE(controller.panel()->isVisible());
    EXPECT_EQ(storedUserNote(f, block.id), std::nullopt);

    f.store->setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(QUuid::createUuid(), std::nullopt));
    QTest::mouseClick(controller.content()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(f.store->globalCaptureRequest().has_value());
}

// The note card is a fill and a shadow with no outline, and its header stands on the title's first
// baseline: the close symbol's foot on the baseline of "随手记".
TEST(QuickCaptureTest, TheNoteCardHasNoOutlineAndTheCloseSymbolSitsOnTheTitlesBaseline)
{
    ShellStoreFixture f;
    const TimeBlock block = f.addBlock(f.now.addSecs(-35 * 60), std::nullopt, TimeBlockState::recording);
    GlobalCapturePanelController controller(*f.store, f.store->userDefaults());
    f.store->setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(block.id, f.now));
    GlobalCapturePanelView* view = controller.content();
    ASSERT_NE(view, nullptr);
    ShellButton* close = view->closeButton();
    QWidget* card = close->parentWidget();
    ASSERT_NE(card, nullptr);

    const QImage face = card->grab().toImage();
    const int midY = face.height() / 2;
    EXPECT_EQ(face.pixelColor(0, midY), face.pixelColor(4, midY)) << "the card's left edge is outlined";
    EXPECT_EQ(face.pixelColor(face.width() / 2, face.height() - 1), face.pixelColor(face.width() / 2, face.height() - 5))
        << "the card's bottom edge is outlined";

    QLabel* title = nullptr;
    for (QLabel* l : card->findChildren<QLabel*>()) {
        if (l->text() == QStringLiteral("随手记"))
            title = l;
    }
    ASSERT_NE(title, nullptr);
    const QFontMetrics metrics(title->font());
    const int baseline = title->mapTo(card, QPoint(0, 0)).y() + (title->height() - metrics.height()) / 2 + metrics.ascent();
    const int symbolFoot = close->mapTo(card, QPoint(0, 0)).y() + (close->height() + close->look().iconSize) / 2;
    EXPECT_NEAR(symbolFoot, baseline, 1);
}

// A failed save keeps the card and says so; a second close after a failure still closes, the
// note kept on the block in memory, so the card never traps the user.
TEST(QuickCaptureTest, AFailedSaveSaysSoAndASecondCloseStillCloses)
{
    ShellStoreFixture f;
    const TimeBlock block = f.addBlock(f.now.addSecs(-35 * 60), std::nullopt, TimeBlockState::recording);
    GlobalCapturePanelController controller(*f.store, f.store->userDefaults());
    {
        LocalSQLiteDatabase raw(f.folder.filePath(QStringLiteral("pallamo.sqlite")), SQLiteOpenMode::readWrite, nullptr);
        raw.executeBatch(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE UPDATE ON time_blocks BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    }
    f.store->setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(block.id, f.now));
    GlobalCapturePanelView* card = controller.content();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->saveIssueLabel()->isHidden());
    typeInto(card->editor(), QStringLiteral("先记下"));

    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(f.store->globalCaptureRequest().has_value()); // open, with the text
    EXPECT_FALSE(card->saveIssueLabel()->isHidden());
    EXPECT_EQ(card->saveIssueLabel()->text(), QStringLiteral("随手记还没有保存，请保留当前窗口后重试"));
    EXPECT_EQ(card->note(), QStringLiteral("先记下"));
    EXPECT_FALSE(f.store->persistenceState().isActive());

    QTest::keyClick(card->editor(), Qt::Key_Escape);
    EXPECT_FALSE(f.store->globalCaptureRequest().has_value());
    EXPECT_EQ(f.store->timeline().todayFlow().blocks.back().userNote, QStringLiteral("先记下"));
    EXPECT_EQ(storedUserNote(f, block.id), std::nullopt);
}

// A quick note whose block was merged away follows the moment it was asked for.
TEST(QuickCaptureTest, TheAnchorFindsTheBlockThatNowCoversTheMoment)
{
    ShellStoreFixture f;
    const TimeBlock replacement = f.addBlock(f.now.addSecs(-7200), std::nullopt, TimeBlockState::recording);
    GlobalCapturePanelController controller(*f.store, f.store->userDefaults());
    f.store->setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(QUuid::createUuid(), f.now.addSecs(-60)));
    GlobalCapturePanelView* card = controller.content();
    EXPECT_EQ(card->subtitle(), QStringLiteral("08:42 - 现在"));
    typeInto(card->editor(), QStringLiteral("合并后的笔记"));
    card->finishNote();
    EXPECT_EQ(storedUserNote(f, replacement.id), QStringLiteral("合并后的笔记"));
}

TEST(QuickCaptureTest, AMovedNotePanelComesBackAtItsCornerAndATodoPanelIsCentred)
{
    ShellStoreFixture f;
    const TimeBlock block = f.addBlock(f.now.addSecs(-600), std::nullopt, TimeBlockState::recording);
    PreferenceStore& defaults = f.store->userDefaults();
    GlobalCapturePanelController controller(*f.store, defaults);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRectF visible = screen->availableGeometry();

    f.store->setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(block.id, f.now));
    const QPoint centred = L::centredTopLeft(QSizeF(580, 260), visible).toPoint();
    EXPECT_EQ(controller.panel()->panelGeometry().topLeft(), centred);
    EXPECT_FALSE(defaults.contains(QString::fromLatin1(GlobalCapturePanelPositionStore::xKey)));

    // Moves the window system reports before any press in the panel (a window manager taking
    // the window in), and its late reports of the controller's own placement, are not the user's.
    controller.panel()->movePanel(QPoint(0, 0));
    QTest::mousePress(controller.content(), Qt::LeftButton, {}, QPoint(60, 40));
    controller.panel()->movePanel(centred);
    EXPECT_FALSE(defaults.contains(QString::fromLatin1(GlobalCapturePanelPositionStore::xKey)));
    EXPECT_FALSE(controller.usesRememberedPosition());
    // The user drags it by its title area.
    controller.panel()->movePanel(centred + QPoint(-30, 40));
    EXPECT_EQ(defaults.doubleValue(QString::fromLatin1(GlobalCapturePanelPositionStore::xKey)), centred.x() - 30);
    EXPECT_EQ(defaults.doubleValue(QString::fromLatin1(GlobalCapturePanelPositionStore::yKey)), centred.y() + 40);
    f.store->setGlobalCaptureRequest(std::nullopt);
    EXPECT_FALSE(controller.panel()->isVisible());

    f.store->setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(block.id, f.now));
    EXPECT_TRUE(controller.usesRememberedPosition());
    EXPECT_EQ(controller.panel()->panelGeometry().topLeft(), centred + QPoint(-30, 40));
    f.store->setGlobalCaptureRequest(std::nullopt);

    DayPlanComposerState composer;
    f.store->setGlobalCaptureRequest(GlobalCaptureRequest::todo(composer));
    EXPECT_EQ(controller.panel()->panelGeometry().size(), QSize(580, 210));
    EXPECT_EQ(controller.panel()->panelGeometry().topLeft(), L::centredTopLeft(QSizeF(580, 210), visible).toPoint());
    QTest::mousePress(controller.content(), Qt::LeftButton, {}, QPoint(60, 40));
    controller.panel()->movePanel(QPoint(5, 5));
    EXPECT_EQ(defaults.doubleValue(QString::fromLatin1(GlobalCapturePanelPositionStore::xKey)), centred.x() - 30);

    // A corner far off every screen is pulled into the visible frame; the stored one stays.
    f.store->setGlobalCaptureRequest(std::nullopt);
    defaults.setValue(QString::fromLatin1(GlobalCapturePanelPositionStore::xKey), PreferenceValue(9000.0));
    defaults.setValue(QString::fromLatin1(GlobalCapturePanelPositionStore::yKey), PreferenceValue(-500.0));
    f.store->setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(block.id, f.now));
    EXPECT_EQ(controller.panel()->panelGeometry().topLeft(),
        L::constrainedTopLeft(QPointF(9000, -500), QSizeF(580, 260), visible).toPoint());
    EXPECT_EQ(defaults.doubleValue(QString::fromLatin1(GlobalCapturePanelPositionStore::xKey)), 9000.0);

    controller.close();
    f.store->setGlobalCaptureRequest(GlobalCaptureRequest::todo(composer));
    EXPECT_EQ(controller.panel(), nullptr);
}

// A note longer than the box scrolls inside it under the overlay scroller: no standard bar
// takes the width the box's height was measured at.
TEST(QuickCaptureTest, ALongNoteScrollsUnderAnOverlayScroller)
{
    ShellStoreFixture f;
    const TimeBlock block = f.addBlock(f.now.addSecs(-600), std::nullopt, TimeBlockState::recording);
    GlobalCapturePanelController controller(*f.store, f.store->userDefaults());
    f.store->setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(block.id, f.now));
    GlobalCaptureNoteTextEdit* editor = controller.content()->editor();
    typeInto(editor, QString(40, QChar(u'想')));
    for (int i = 0; i < 12; ++i) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(editor, &enter);
        typeInto(editor, QStringLiteral("第%1行").arg(i));
    }
    QApplication::processEvents();
    ASSERT_GT(editor->verticalScrollBar()->maximum(), 0) << "the note overflows its box";
    EXPECT_FALSE(editor->verticalScrollBar()->isVisible());
    EXPECT_EQ(editor->viewport()->width(), editor->width() - 10) << "only the text's own insets";
    auto* overlay = editor->findChild<QScrollBar*>(QStringLiteral("overlayScrollBar"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->maximum(), editor->verticalScrollBar()->maximum());
}

TEST(QuickCaptureTest, TheNotePanelGrowsWithItsTextAndIgnoresLateReports)
{
    ShellStoreFixture f;
    const TimeBlock block = f.addBlock(f.now.addSecs(-600), std::nullopt, TimeBlockState::recording);
    GlobalCapturePanelController controller(*f.store, f.store->userDefaults());
    const auto request = GlobalCaptureRequest::timeBlockNote(block.id, f.now);
    f.store->setGlobalCaptureRequest(request);
    const QRectF visible = QGuiApplication::primaryScreen()->availableGeometry();
    controller.resizePanelIfNeeded(400, request);
    // Centred, it stays centred; once moved, its top edge stays where it was.
    EXPECT_EQ(controller.panel()->panelGeometry(),
        QRect(L::centredTopLeft(QSizeF(580, 400), visible).toPoint(), QSize(580, 400)));
    QTest::mousePress(controller.content(), Qt::LeftButton, {}, QPoint(60, 40));
    controller.panel()->movePanel(QPoint(100, 120));
    controller.resizePanelIfNeeded(300, request);
    EXPECT_EQ(controller.panel()->panelGeometry(), QRect(100, 120, 580, 300));
    controller.resizePanelIfNeeded(2000, request);
    EXPECT_LE(controller.panel()->panelGeometry().height(), 520);
    controller.resizePanelIfNeeded(100, request);
    EXPECT_EQ(controller.panel()->panelGeometry().height(), 260);
    const auto older = GlobalCaptureRequest::timeBlockNote(QUuid::createUuid(), std::nullopt);
    controller.resizePanelIfNeeded(450, older);
    EXPECT_EQ(controller.panel()->panelGeometry().height(), 260);
}

} // namespace
