#include "core/BackgroundPool.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Jobs that hold every thread of the program's pool until released, as a long export or
// evidence projection does.
struct HeldJobs {
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::atomic<int> running { 0 };

    void release()
    {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        released.notify_all();
    }
};

}

// Painting a large picture smoothly and converting it are done by Qt on its global pool and
// waited for by the painting thread; our own long work must not hold those threads.
TEST(BackgroundPool, LongWorkOfOursLeavesQtsPaintingThreadsFree)
{
    HeldJobs held;
    QThreadPool* pool = backgroundPool();
    ASSERT_NE(pool, QThreadPool::globalInstance());
    const int threads = std::max(pool->maxThreadCount(), QThreadPool::globalInstance()->maxThreadCount());
    for (int i = 0; i < threads; ++i) {
        pool->start([&held] {
            ++held.running;
            std::unique_lock lock(held.mutex);
            held.released.wait(lock, [&held] { return held.open; });
        });
    }
    // A watchdog, so that a regression fails instead of hanging the run.
    std::atomic<bool> watchdogFired { false };
    std::thread watchdog([&] {
        std::unique_lock lock(held.mutex);
        if (!held.released.wait_for(lock, std::chrono::seconds(60), [&held] { return held.open; })) {
            watchdogFired = true;
            lock.unlock();
            held.release();
        }
    });

    QImage picture(2400, 1600, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    const QImage scaled = picture.scaled(1700, 1100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage converted = picture.convertToFormat(QImage::Format_RGB888);
    QImage target(800, 600, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, 800, 600), picture);
    }
    const bool doneWhileHeld = !watchdogFired.load();
    held.release();
    watchdog.join();
    pool->waitForDone();

    EXPECT_TRUE(doneWhileHeld) << "painting waited for our held work";
    EXPECT_EQ(scaled.size(), QSize(1700, 1100));
    EXPECT_EQ(converted.format(), QImage::Format_RGB888);
    EXPECT_EQ(target.pixelColor(400, 300).rgb(), QColor(Qt::darkCyan).rgb());
}
