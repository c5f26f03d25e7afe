// Progress display.
#include "progress.h"

#include <cstdio>
#include <unistd.h>

namespace sspack {

// shown_ is fixed here from whether stderr is a terminal; when stderr is redirected nothing is
// ever drawn.
Progress::Progress(std::string task, std::size_t total)
    : task_(std::move(task)), total_(total), shown_(isatty(STDERR_FILENO) != 0)
{
}

Progress::~Progress()
{
    if (shown_ && done_ > 0)
        std::fprintf(stderr, "\r\033[K");
}

void Progress::step(const std::string& item)
{
    ++done_;
    if (shown_) {
        // A total of 0 shows only the count, for work whose size is not yet known; %.60s cuts the
        // item to 60 characters.
        if (total_ > 0)
            std::fprintf(stderr, "\r\033[K%s %zu/%zu: %.60s", task_.c_str(), done_, total_, item.c_str());
        else
            std::fprintf(stderr, "\r\033[K%s %zu: %.60s", task_.c_str(), done_, item.c_str());
        std::fflush(stderr);
    }
}

} // namespace sspack
