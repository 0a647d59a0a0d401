// Pictures taken for a reader show what the program draws: the application's style and palette
// it sets at start (check boxes, scroll bars, menus and tooltips in the tokens), which a test
// that builds a page alone would otherwise take from Qt's defaults.
#include "ui/style/AppMenuStyle.h"

#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

class ProgramLookForPictures final : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsEmpty("PALLAMO_SCREENSHOT_DIR"))
            AppMenuStyle::applyToApplication();
    }
};

[[maybe_unused]] ::testing::Environment* const programLook = ::testing::AddGlobalTestEnvironment(new ProgramLookForPictures);

} // namespace
