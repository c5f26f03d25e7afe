// The stand-in player's only look inside a movie: the colour its SetBackgroundColor tag gives.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// The movie's background colour; empty when the file cannot be read, is no movie or sets none.
std::optional<COLORREF> movieBackground(const std::string& path);
