#include "core/text/LocalizedTextOrder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct OrderCase {
    const char* locale;
    QString first;
    QString second;
};

// Pinyin puts 阿 (a) before 波 (bo); outside Chinese, Han characters keep their code
// points' order, which is the other way round.
const std::vector<OrderCase> orderCases {
    { "zh_CN", QStringLiteral("阿"), QStringLiteral("波") },
    { "en_US", QStringLiteral("波"), QStringLiteral("阿") },
    { "zh_CN", QStringLiteral("file2"), QStringLiteral("File10") },
    { "en_US", QStringLiteral("file2"), QStringLiteral("File10") },
};

} // namespace

// Orders made one after another, for one locale and then another, each order as their own
// locale does, however many were made before them.
TEST(LocalizedTextOrderTest, EachOrderFollowsItsOwnLocaleWhateverWasMadeBefore)
{
    for (int round = 0; round < 3; ++round) {
        for (const OrderCase& c : orderCases) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << c.locale << ": "
                                            << c.first.toStdString() << " < " << c.second.toStdString());
            const LocalizedTextOrder order(QString::fromLatin1(c.locale));
            EXPECT_LT(order.compare(c.first, c.second), 0);
            EXPECT_GT(order.compare(c.second, c.first), 0);
            EXPECT_EQ(order.compare(c.first.toUpper(), c.first), 0);
        }
    }
}
