#include "platform/linux/MovieDecoding.h"
#include "platform/linux/ProcessMemory.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/onboarding/OnboardingMovieView.h"
#include "ui/onboarding/OnboardingResources.h"
#include "ui/onboarding/OnboardingStoryView.h"

#include <QMediaPlayer>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Every libav video decoder that any pipeline of this process adds while the spy lives.
class DecoderSpy {
public:
    DecoderSpy()
    {
        gst_init(nullptr, nullptr);
        g_type_class_ref(GST_TYPE_BIN);
        m_signal = g_signal_lookup("deep-element-added", GST_TYPE_BIN);
        m_hook = g_signal_add_emission_hook(m_signal, 0, &DecoderSpy::added, this, nullptr);
    }
    ~DecoderSpy()
    {
        g_signal_remove_emission_hook(m_signal, m_hook);
        for (GstElement* decoder : m_decoders)
            gst_object_unref(decoder);
    }
    std::vector<int> maxThreads()
    {
        std::lock_guard lock(m_mutex);
        std::vector<int> counts;
        for (GstElement* decoder : m_decoders) {
            gint threads = -1;
            g_object_get(decoder, "max-threads", &threads, nullptr);
            counts.push_back(threads);
        }
        return counts;
    }

private:
    static gboolean added(GSignalInvocationHint*, guint count, const GValue* values, gpointer data)
    {
        auto* self = static_cast<DecoderSpy*>(data);
        auto* element = count >= 3 ? static_cast<GstElement*>(g_value_get_object(&values[2])) : nullptr;
        GstElementFactory* factory = element ? gst_element_get_factory(element) : nullptr;
        const gchar* name = factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : nullptr;
        if (name && std::strncmp(name, "avdec_", 6) == 0) {
            std::lock_guard lock(self->m_mutex);
            // Announced once for every bin above it.
            if (std::find(self->m_decoders.begin(), self->m_decoders.end(), element) == self->m_decoders.end())
                self->m_decoders.push_back(GST_ELEMENT(gst_object_ref(element)));
        }
        return TRUE;
    }

    guint m_signal = 0;
    gulong m_hook = 0;
    std::mutex m_mutex;
    std::vector<GstElement*> m_decoders;
};

} // namespace

// The decoder would start a frame thread, with frames of its own, for every processor online:
// each stage's movie gets the small fixed count instead, and still shows moving pictures.
TEST(OnboardingMovieMemoryTest, EveryStagesDecoderGetsTheFixedThreadCountAndStillMoves)
{
    if (!OnboardingResources::file(QStringLiteral("onboarding-scene1"), QStringLiteral("mp4")))
        GTEST_SKIP() << "no packaged movies beside the tests";
    ReducedMotion::setOverride(false);
    ASSERT_TRUE(MovieDecoding::limitDecoderThreads());
    DecoderSpy spy;
    OnboardingStoryStage stage = OnboardingStoryStage::timeHappens;
    OnboardingStoryView story(stage, [] {}, [] {});
    story.resize(1180, 760);
    story.show();
    QMediaPlayer* player = story.movie()->player();
    qint64 latest = -1;
    QObject::connect(player->videoSink(), &QVideoSink::videoFrameChanged, &story, [&](const QVideoFrame& frame) {
        if (frame.isValid())
            latest = std::max(latest, frame.startTime());
    });
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        latest = -1;
        if (i > 0)
            story.select(OnboardingStoryStage(i));
        ASSERT_FALSE(story.movie()->showsFallback());
        EXPECT_TRUE(QTest::qWaitFor([&] { return latest > 500'000 && spy.maxThreads().size() > std::size_t(i); }, 15000))
            << "last frame at " << latest << " us";
    }
    const std::vector<int> counts = spy.maxThreads();
    ASSERT_EQ(counts.size(), 3u) << "one decoder for every stage's source";
    for (int threads : counts)
        EXPECT_EQ(threads, MovieDecoding::decoderThreads);
}

// Under the window's allocator policy a frame-sized block comes from the heap and stays with
// the process when freed; while any movie player lives it is mapped on its own, so that freeing
// it gives it back; the policy returns with the last player. Checked in a fresh process: a free
// block that earlier tests of this process left in the heap would serve the allocation whatever
// the policy.
TEST(OnboardingMovieMemoryTest, FrameSizedBlocksAreMappedOnTheirOwnOnlyWhileAPlayerLives)
{
    const auto checkInAFreshHeap = [] {
        constexpr std::size_t frame = 1280 * 800 * 3 / 2;
        const auto mappedByAFrame = [&] {
            const std::size_t before = mallinfo2().hblkhd;
            void* volatile block = std::malloc(frame);
            const bool mapped = mallinfo2().hblkhd >= before + frame;
            std::free(block);
            return mapped;
        };
        std::string wrong;
        const auto expect = [&](bool mapped, const char* when) {
            if (mappedByAFrame() != mapped)
                wrong += std::string(when) + (mapped ? ": not mapped on its own; " : ": mapped on its own; ");
        };
        ProcessMemory::keepDraftMemoryForReuse();
        expect(false, "the window's policy");
        {
            ProcessMemory::MoviePlaybackMemory first;
            expect(true, "one player");
            {
                ProcessMemory::MoviePlaybackMemory second;
                // Asked for again meanwhile, the window's policy waits for the last player.
                ProcessMemory::keepDraftMemoryForReuse();
                expect(true, "two players");
            }
            expect(true, "one player left");
        }
        expect(false, "no player left");
        std::fprintf(stderr, "%s\n", wrong.empty() ? "policy holds" : wrong.c_str());
        std::fflush(stderr);
        std::_Exit(wrong.empty() ? 0 : 1);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(checkInAFreshHeap(), ::testing::ExitedWithCode(0), "policy holds");
}
