#include "platform/linux/desktop/ReducedMotion.h"
#include "platform/linux/desktop/ReducedMotionReader.h"

#include <QDBusVariant>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString gnome = QStringLiteral("org.gnome.desktop.interface");
const QString kde = QStringLiteral("org.kde.kdeglobals.KDE");

// The portal's changes reach listeners once per change of the answer, whichever desktop says it.
TEST(ReducedMotionReaderTest, SaysEachChangeOfTheAnswerOnce)
{
    ReducedMotionReader reader;
    const bool initially = reader.reduced();
    QSignalSpy changes(&reader, &ReducedMotionReader::reducedChanged);

    // GNOME's key says whether animations are on; KDE's factor 0 turns them off.
    struct Step {
        QString space;
        QString key;
        QVariant value;
        bool reduced;
        bool says;
    };
    const Step steps[] = {
        { gnome, QStringLiteral("enable-animations"), initially, !initially, true },
        { gnome, QStringLiteral("enable-animations"), initially, !initially, false },
        { gnome, QStringLiteral("cursor-size"), 48, !initially, false },
        { gnome, QStringLiteral("enable-animations"), QStringLiteral("no"), !initially, false },
        { kde, QStringLiteral("AnimationDurationFactor"), initially ? 0.0 : 1.0, initially, true },
        { kde, QStringLiteral("AnimationDurationFactor"), initially ? 0.0 : 1.0, initially, false },
    };
    for (const Step& step : steps) {
        changes.clear();
        reader.settingChanged(step.space, step.key, QDBusVariant(step.value));
        EXPECT_EQ(reader.reduced(), step.reduced) << step.key.toStdString();
        ASSERT_EQ(changes.count(), step.says ? 1 : 0) << step.key.toStdString();
        if (step.says)
            EXPECT_EQ(changes.first().first().toBool(), step.reduced);
    }
}

TEST(ReducedMotionTest, TheNotifierSaysWhenTheAnswerChangesNotWhenItStays)
{
    ReducedMotion::setOverride(false);
    QSignalSpy changes(&ReducedMotion::notifier(), &ReducedMotionNotifier::changed);
    ReducedMotion::setOverride(true);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_TRUE(changes.takeFirst().first().toBool());
    ReducedMotion::setOverride(true);
    EXPECT_EQ(changes.count(), 0);
    ReducedMotion::setOverride(false);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_FALSE(changes.takeFirst().first().toBool());
    // Back to the desktop's answer: a change only if the desktop says otherwise.
    ReducedMotion::setOverride(std::nullopt);
    EXPECT_EQ(changes.count(), ReducedMotion::isReduced() ? 1 : 0);
}

} // namespace
