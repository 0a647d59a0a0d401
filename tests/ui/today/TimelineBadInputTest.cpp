#include "TimelineFixtures.h"

#include "ui/today/NativeTimelineDocumentView.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace TimelineFixtures;

namespace {

// The visible text and chip rectangles of one block, in its own coordinates.
std::vector<std::pair<QString, QRectF>> drawnTexts(const NativeBlockLayer& layer)
{
    std::vector<std::pair<QString, QRectF>> texts;
    for (const NativeTextLayer* text : { &layer.primary(), &layer.time(), &layer.label(), &layer.detail() }) {
        if (text->isVisible() && !text->displayedText().isEmpty())
            texts.emplace_back(text->text(), text->frame().intersected(QRectF(QPointF(), layer.frame().size())));
    }
    for (const auto& chip : layer.optionRects())
        texts.push_back(chip);
    if (layer.selectionBoxOpacity() > 0)
        texts.emplace_back(QStringLiteral("toggle"), layer.selectionToggleFrame());
    return texts;
}

NativeTimelineSnapshot::Block idle(int id, QDateTime start, QDateTime end)
{
    auto b = block(id, start, end, TimeBlockState::idle);
    b.metaText = QStringLiteral("离开电脑");
    b.detailText = QStringLiteral("刚刚离开了 1h。这段时间是？");
    b.confirmationOptions = { QStringLiteral("跳过"), QStringLiteral("轻量补录"), QStringLiteral("开会") };
    return b;
}

} // namespace

TEST(TimelineBadInput, OddSnapshotsDrawWithoutTextOverlapOrCrash)
{
    const Calendar berlin(QStringLiteral("Europe/Berlin"));
    auto berlinDay = [&](int month, int date) {
        NativeTimelineSnapshot s;
        s.dayStart = *berlin.date(2026, month, date, 3, 0);
        s.dayEnd = berlin.addingDays(1, s.dayStart);
        s.now = s.dayStart.addSecs(5 * 3600);
        s.blocks = { idle(1, s.dayStart.addSecs(-1800), s.dayStart.addSecs(7200)),
            block(2, s.dayEnd.addSecs(-3600), s.dayEnd.addSecs(3600)) };
        return s;
    };
    struct Case {
        const char* name;
        NativeTimelineSnapshot snapshot;
        size_t expectedHourLines;
    };
    std::vector<Case> cases;
    {
        auto s = day();
        s.blocks = { idle(1, at(9, 0), at(11, 0)), block(2, at(10, 0), at(12, 0)), block(3, at(10, 30), at(10, 45)) };
        s.selectedBlockID = uuid(3);
        cases.push_back({ "overlapping blocks", s, 25 });
    }
    {
        auto s = day();
        s.blocks = { block(1, at(9, 0), at(9, 0)), block(2, at(10, 0), at(9, 0)), idle(3, at(11, 0), at(11, 0)) };
        s.focuses = { { uuid(4), at(12, 0), at(11, 0), FocusSessionSource::manual, QStringLiteral("手动开始 · 0m") } };
        s.activities = { { uuid(5), at(8, 0), at(8, 0), QStringLiteral("Code"), QStringLiteral("0m"), {} } };
        cases.push_back({ "zero and negative lengths", s, 25 });
    }
    {
        auto s = day();
        s.blocks = { idle(1, at(1, 0), at(4, 0)), block(2, at(2, 0, 0, 6), at(5, 0, 0, 6)) };
        s.now = at(4, 0, 0, 6);
        cases.push_back({ "blocks crossing 03:00 at both ends, now after the day", s, 25 });
    }
    cases.push_back({ "23-hour day", berlinDay(3, 28), 24 });
    cases.push_back({ "25-hour day", berlinDay(10, 24), 26 });
    {
        auto s = day();
        s.dayEnd = s.dayStart;
        s.blocks = { block(1, at(9, 0), at(10, 0)) };
        cases.push_back({ "day without length", s, 2 });
    }

    for (const Case& c : cases) {
        for (double width : { 300.0, 632.0, 1200.0 }) {
            for (double scale : { 96.0, 170.0, 240.0 }) {
                NativeTimelineDocumentView view(berlin);
                view.setViewportWidth(width);
                view.update(c.snapshot);
                view.applyGeometry(scale);
                EXPECT_EQ(view.hourLines().size(), c.expectedHourLines) << c.name;
                QImage image(static_cast<int>(width), 600, QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&image);
                view.paintDocument(painter, QRectF(0, 0, width, c.snapshot.documentHeight(scale)));
                painter.end();
                for (const auto& item : c.snapshot.blocks) {
                    const NativeBlockLayer* layer = view.blockLayer(item.id);
                    ASSERT_TRUE(layer) << c.name;
                    EXPECT_GE(layer->frame().height(), 0) << c.name;
                    const auto texts = drawnTexts(*layer);
                    for (size_t i = 0; i < texts.size(); ++i) {
                        for (size_t j = i + 1; j < texts.size(); ++j) {
                            EXPECT_FALSE(texts[i].second.intersects(texts[j].second))
                                << c.name << " width " << width << " scale " << scale << ": "
                                << texts[i].first.toStdString() << " / " << texts[j].first.toStdString();
                        }
                    }
                }
            }
        }
    }
}

TEST(TimelineBadInput, IdleBlockChipsNeverCoverTheDetailAtAnyHeight)
{
    for (double height = 0; height <= 200; height += 0.5) {
        NativeBlockLayer layer;
        layer.update(idle(1, at(9, 0), at(10, 0)));
        layer.apply(QRectF(180, 100, 400, height), false, false, false);
        for (const auto& [text, rect] : layer.optionRects()) {
            if (layer.detail().opacity() > 0) {
                EXPECT_GE(rect.top(), layer.detail().frame().bottom()) << height;
            }
            EXPECT_LE(rect.bottom(), height) << height;
        }
    }
}
