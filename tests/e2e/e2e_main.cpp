// Entry of the end-to-end test programs: GoogleTest with a screenshot for every failing case.
#include "screenshot_on_failure.h"

#include "driver.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(
        new driver::ScreenshotOnFailure(driver::fullPath(SHOTS_DIR)));
    return RUN_ALL_TESTS();
}
