// sspack pictures FOLDER: a folder of photos in, a finished picture saver's installer out, in one
// step: pictures prepared, the data file, the splash and the support files made, the installer
// built around slideshow.scr, verified, and a summary of what was taken and skipped.
#pragma once

#include "picture_prepare.h"
#include "signer.h"
#include "slideshow_files.h"

#include <filesystem>
#include <optional>
#include <string>

namespace sspack {

struct PicturesOptions {
    std::filesystem::path folder;
    std::optional<std::string> title; // default: the folder's name
    std::optional<std::filesystem::path> output;
    std::optional<std::filesystem::path> stub, engine, library;
    std::optional<std::filesystem::path> licence, readme, splash;
    std::optional<std::filesystem::path> manifestOut;
    ShowDefaults show;
    PrepareSettings prepare;
    bool keepOriginals = false;
    bool warningsAreErrors = false;
    bool listPictures = false; // what was done to each picture
    std::optional<SigningOptions> signing;
};

int runPictures(const PicturesOptions& options);

} // namespace sspack
