// The request "/u" makes for its elevated run.
#include "elevation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Through the .exe type's runas, whatever the .scr type registers; marked so that the elevated
// run never asks again; the shell shows no error box of its own.
TEST(Elevation, AsksThroughTheExeTypesRunasForTheEngineItself)
{
    const std::string engine = "C:\\windows\\system32\\Tide Pool.scr";
    for (const bool quiet : {true, false}) {
        SCOPED_TRACE(quiet ? "quiet" : "asking");
        const SHELLEXECUTEINFOA request = engine::elevationRequest(engine, quiet);
        EXPECT_EQ(request.cbSize, sizeof request);
        EXPECT_EQ(request.fMask, static_cast<ULONG>(SEE_MASK_NOCLOSEPROCESS | SEE_MASK_CLASSNAME | SEE_MASK_FLAG_NO_UI));
        ASSERT_NE(request.lpClass, nullptr);
        EXPECT_STREQ(request.lpClass, "exefile");
        ASSERT_NE(request.lpVerb, nullptr);
        EXPECT_STREQ(request.lpVerb, "runas");
        ASSERT_NE(request.lpFile, nullptr);
        EXPECT_EQ(request.lpFile, engine);
        ASSERT_NE(request.lpParameters, nullptr);
        EXPECT_STREQ(request.lpParameters, quiet ? "/u /q /elevated" : "/u /elevated");
        EXPECT_EQ(request.nShow, SW_SHOWNORMAL);
    }
}

} // namespace
