#include "app/preferences/PreferenceStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Two views bound to one key follow each other through the store's change notice.
TEST(PreferenceChangeNotice, EachChangeOfAKeyIsAnnouncedOnceAndOnlyToItsObservers)
{
    QTemporaryDir folder;
    PreferenceStore store(folder.filePath(QStringLiteral("preferences.json")));
    QSignalSpy changed(&store, &PreferenceStore::changed);
    QObject context;
    int intentionNotices = 0;
    store.observe(QStringLiteral("focus.currentIntention"), &context, [&] { ++intentionNotices; });

    store.setValue(QStringLiteral("focus.currentIntention"), QStringLiteral("写周报"));
    store.setValue(QStringLiteral("focus.currentIntention"), QStringLiteral("写周报")); // unchanged
    store.setValue(QStringLiteral("other"), true);
    store.remove(QStringLiteral("focus.currentIntention"));
    store.remove(QStringLiteral("focus.currentIntention")); // nothing to remove

    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("focus.currentIntention"));
    EXPECT_EQ(changed.at(1).at(0).toString(), QStringLiteral("other"));
    EXPECT_EQ(intentionNotices, 2);
}

TEST(PreferenceChangeNotice, AStoreThatCannotWriteStillAnnouncesTheChangeItKeeps)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    QFile bad(path);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not json");
    bad.close();
    PreferenceStore store(path);
    ASSERT_FALSE(store.isOpen());
    QSignalSpy changed(&store, &PreferenceStore::changed);
    EXPECT_FALSE(store.setValue(QStringLiteral("focus.currentIntention"), QStringLiteral("x")));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store.stringValue(QStringLiteral("focus.currentIntention")), QStringLiteral("x"));
}
