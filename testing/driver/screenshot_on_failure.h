// A GoogleTest listener that saves a screenshot for every failing test, named after the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace driver {

class ScreenshotOnFailure : public ::testing::EmptyTestEventListener {
public:
    explicit ScreenshotOnFailure(std::string directory) : directory_(std::move(directory)) {}
    void OnTestEnd(const ::testing::TestInfo& info) override;

private:
    std::string directory_;
};

} // namespace driver
