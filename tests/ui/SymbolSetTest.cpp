// Our symbol set is drawn in black and tinted when drawn: a part drawn in another colour
// (a white cross on a filled circle) would take the tint too and vanish into the rest.
#include "ui/icons/AppIcons.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(SymbolSet, EveryDrawingIsBlackOnClearSoTheTintKeepsItsShape)
{
    const QStringList names = AppIcons::symbolNames();
    ASSERT_FALSE(names.isEmpty());
    static const QRegularExpression paint(QStringLiteral(R"re((fill|stroke|stop-color|color)\s*=\s*"([^"]*)")re"));
    for (const QString& name : names) {
        QFile file(QStringLiteral(":/icons/symbols/") + name + QStringLiteral(".svg"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = paint.globalMatch(text); match.hasNext();) {
            const QString value = match.next().captured(2).toLower();
            EXPECT_TRUE(value == QStringLiteral("#000") || value == QStringLiteral("#000000")
                || value == QStringLiteral("black") || value == QStringLiteral("none"))
                << name.toStdString() << " paints in " << value.toStdString();
        }
    }
    // The filled circle's cross is cut out of it: clear at the centre, tinted around it.
    const QImage cleared = AppIcons::symbol(QStringLiteral("xmark.circle.fill"), Qt::red, 24).toImage();
    EXPECT_EQ(cleared.pixelColor(12, 12).alpha(), 0);
    EXPECT_EQ(cleared.pixelColor(12, 5).alpha(), 255);
}
