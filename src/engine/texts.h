// The engine's texts from its string table, with "%s" filled in.
#pragma once

#include <string>

namespace engine {

std::string text(unsigned id);
std::string text(unsigned id, const std::string& first, const std::string& second = {});

} // namespace engine
