// Where the saver's content is: the engine's own path, its data directory "<name> dir" beside it,
// the title from saver.dat there, and the candidate picture files.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct SaverContent {
    std::string enginePath; // as the system started it
    std::string engineName; // file name without ".scr"
    std::string dataDir;    // with final backslash
    std::string title;
};

SaverContent findSaverContent();

// The files of the data directory and its folders, other than saver.dat, sorted by path
// (case-insensitive).
std::vector<std::string> candidatePictures(const std::string& dataDir);

} // namespace engine
