#include "core/DesignTokenRGBA.h"

#include <QString>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

struct HexCase {
    const char* text;
    int red, green, blue, alpha;
};

void PrintTo(const HexCase& c, std::ostream* os)
{
    *os << testing::PrintToString(std::string(c.text)) << " -> " << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha;
}

class DesignTokenRGBAHex : public testing::TestWithParam<HexCase> { };

TEST_P(DesignTokenRGBAHex, ReadsComponents)
{
    const HexCase& c = GetParam();
    const DesignTokenRGBA rgba = DesignTokenRGBA::fromHex(QString::fromUtf8(c.text));
    EXPECT_DOUBLE_EQ(rgba.red, c.red / 255.0);
    EXPECT_DOUBLE_EQ(rgba.green, c.green / 255.0);
    EXPECT_DOUBLE_EQ(rgba.blue, c.blue / 255.0);
    EXPECT_DOUBLE_EQ(rgba.alpha, c.alpha / 255.0);
}

INSTANTIATE_TEST_SUITE_P(Texts, DesignTokenRGBAHex,
    testing::Values(HexCase { "#EEF1F2", 238, 241, 242, 255 }, HexCase { "EEF1F2", 238, 241, 242, 255 },
        HexCase { "#eef1f2", 238, 241, 242, 255 }, HexCase { "#EeF1f2", 238, 241, 242, 255 },
        HexCase { "  #EEF1F2 \n", 238, 241, 242, 255 }, HexCase { "#00000073", 0, 0, 0, 115 },
        HexCase { "#FFFFFF0B", 255, 255, 255, 11 }, HexCase { "#ffffff12", 255, 255, 255, 18 },
        HexCase { "##0B0F12;", 11, 15, 18, 255 }, HexCase { "#000000", 0, 0, 0, 255 },
        HexCase { "FFFFFFFF", 255, 255, 255, 255 }),
    [](const testing::TestParamInfo<HexCase>& info) {
        // Test names allow letters and digits only.
        std::string name;
        for (const char* p = info.param.text; *p; ++p) {
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        }
        return "hex" + std::to_string(info.index) + "_" + name;
    });

TEST(DesignTokenRGBA, RejectsOtherLengthsAndNonHexDigits)
{
    for (const char* text : { "", "#", "#FFF", "#FFFFF", "#FFFFFFF", "#FFFFFFFFF", "#GG0000", "#0x1234",
             "#EE F1F2", "#EEF1F2G0" })
        EXPECT_THROW(DesignTokenRGBA::fromHex(QString::fromUtf8(text)), std::invalid_argument) << text;
}

TEST(DesignTokenRGBA, TrimsOnlyTheEnds)
{
    // Inner characters stay, so a separator inside the digits is not silently dropped.
    EXPECT_THROW(DesignTokenRGBA::fromHex(u"#EE-F1-F2"), std::invalid_argument);
}

} // namespace
