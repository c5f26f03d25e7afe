// The saver author's defaults for the show, from slideshow.ini in the data directory; each user's
// own saved settings come on top of them.
#pragma once

#include "settings.h"

#include <string>

namespace engine {

inline constexpr char kAuthorDefaultsFile[] = "slideshow.ini";

// Format notes: a Windows profile file, section [Slideshow], keys Seconds (1..3600), Order
// ("name" or "shuffle") and Fit ("fit" or "fill"), words in any case. Each key is optional; a
// missing or invalid value keeps the built-in default.
Settings authorDefaults(const std::string& dataDir);

} // namespace engine
