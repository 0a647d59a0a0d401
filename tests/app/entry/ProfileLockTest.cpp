#include "app/entry/ProfileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// One holder per profile: a second take (another open of the file, as a process in another
// session makes) is refused at once while the first lives, and taken once it is gone.
TEST(ProfileLockTest, OneHolderPerDataFolderUntilItLetsGo)
{
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("data/Pallamo"));
    std::optional<ProfileLock> first(ProfileLock::take(data));
    ASSERT_EQ(first->outcome(), ProfileLock::Outcome::held) << first->reason().toStdString();
    EXPECT_EQ(QFileInfo(data).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0)
        << "a folder it makes is the owner's only";
    EXPECT_EQ(ProfileLock::take(data).outcome(), ProfileLock::Outcome::heldElsewhere);
    EXPECT_EQ(ProfileLock::take(home.filePath(QStringLiteral("other/Pallamo"))).outcome(), ProfileLock::Outcome::held)
        << "another profile is another lock";
    first.reset();
    EXPECT_EQ(ProfileLock::take(data).outcome(), ProfileLock::Outcome::held);
}

// Where no lock can be made the program starts as before (its storage then says what stands
// there); a link at the lock's path is never followed, and what it names is left alone.
TEST(ProfileLockTest, WhereNoLockCanBeMadeNothingIsTouched)
{
    struct Case {
        const char* name;
        std::function<void(const QString& data, const QString& aside)> prepare;
    };
    const std::vector<Case> cases {
        { "a file at the folder's path", [](const QString& data, const QString&) {
             QFile file(data);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("somebody's notes");
         } },
        { "a link at the lock's path", [](const QString& data, const QString& aside) {
             ASSERT_TRUE(QDir().mkpath(data));
             QFile target(aside);
             ASSERT_TRUE(target.open(QIODevice::WriteOnly));
             target.write("somebody's notes");
             target.close();
             ASSERT_TRUE(QFile::link(aside, QDir(data).filePath(QString::fromLatin1(ProfileLock::fileName))));
         } },
        { "a folder at the lock's path", [](const QString& data, const QString&) {
             ASSERT_TRUE(QDir().mkpath(QDir(data).filePath(QString::fromLatin1(ProfileLock::fileName))));
         } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString data = home.filePath(QStringLiteral("Pallamo"));
        const QString aside = home.filePath(QStringLiteral("notes.txt"));
        c.prepare(data, aside);
        const ProfileLock lock = ProfileLock::take(data);
        EXPECT_EQ(lock.outcome(), ProfileLock::Outcome::unavailable);
        EXPECT_FALSE(lock.reason().isEmpty());
        if (QFileInfo(data).isFile()) {
            QFile file(data);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("somebody's notes"));
        }
        if (QFileInfo::exists(aside)) {
            QFile file(aside);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("somebody's notes"));
        }
    }
}

} // namespace
