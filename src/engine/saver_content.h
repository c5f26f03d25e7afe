// Where the saver's content is: the engine's own path, its data directory "<name> dir" beside it,
// the title from saver.dat there, and the candidate picture files.
#pragma once

#include "engine_path.h"

#include <string>
#include <vector>

namespace engine {

struct SaverContent {
    std::string enginePath; // its long form where the system gives one
    PathProblem pathProblem = PathProblem::none;
    std::string engineName; // file name without ".scr"; empty for a file named ".scr"
    std::string dataDir;    // with final backslash
    std::string title;
};

SaverContent findSaverContent();

// The files of the data directory and its folders that the show can draw, by their extension
// (.jpg .jpeg .jpe .jfif .bmp .dib .gif .png, any case), sorted by path (case-insensitive): saver.dat,
// slideshow.ini and the other support files beside the pictures are never opened as pictures.
std::vector<std::string> candidatePictures(const std::string& dataDir);

} // namespace engine
