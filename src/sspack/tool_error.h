// The packer's error: a one-line message that names the file and the problem.
#pragma once

#include <stdexcept>
#include <string>

namespace sspack {

class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace sspack
