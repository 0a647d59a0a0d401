#include "platform/linux/desktop/DesktopEntryIndex.h"
#include "platform/linux/desktop/SchemeHandlers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

} // namespace

// A link opens only where the desktop has an application for its scheme: one that lists
// it in MimeType, or one a mimeapps.list names.
TEST(SchemeHandlersTest, ASchemeIsHandledByAnEntryOrAMimeappsList)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString apps = root.filePath(QStringLiteral("applications"));
    write(apps + QStringLiteral("/agent.desktop"),
        "[Desktop Entry]\nType=Application\nName=Agent\nExec=agent %u\nMimeType=text/plain;X-Scheme-Handler/Agent;\n");
    write(apps + QStringLiteral("/hidden.desktop"),
        "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\nMimeType=x-scheme-handler/gone;\n");
    const QString list = root.filePath(QStringLiteral("mimeapps.list"));
    write(list,
        "[Removed Associations]\nx-scheme-handler/removed=old.desktop;\n"
        "[Default Applications]\nx-scheme-handler/named=viewer.desktop;\n"
        "[Added Associations]\nx-scheme-handler/added=a.desktop;b.desktop;\nx-scheme-handler/empty=;\n");
    DesktopEntryIndex index({ apps }, {});
    struct Case {
        const char* scheme;
        bool handled;
    };
    for (const Case& c : std::vector<Case> { { "agent", true }, { "AGENT", true }, { "named", true }, { "added", true },
             { "removed", false }, { "empty", false }, { "gone", false }, { "unknown", false }, { "", false } })
        EXPECT_EQ(SchemeHandlers::hasHandler(QString::fromLatin1(c.scheme), index, { list }), c.handled) << c.scheme;
    EXPECT_EQ(SchemeHandlers::namedHandlers(QStringLiteral("[Added Associations]\nx-scheme-handler/added=a.desktop;b.desktop;\n"),
                  QStringLiteral("x-scheme-handler/added")),
        (QStringList { "a.desktop", "b.desktop" }));
    // A missing list is no handler and no failure.
    EXPECT_FALSE(SchemeHandlers::hasHandler(QStringLiteral("named"), index, { root.filePath(QStringLiteral("none.list")) }));
}
