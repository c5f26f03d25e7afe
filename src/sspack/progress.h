// A one-line progress display on stderr, shown only when stderr is a terminal.
#pragma once

#include <cstddef>
#include <string>

namespace sspack {

class Progress {
public:
    Progress(std::string task, std::size_t total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void step(const std::string& item);
    // For work whose size is known only once it has started (the files of a folder).
    void setTotal(std::size_t total) { total_ = total; }

private:
    std::string task_;
    std::size_t total_;
    std::size_t done_ = 0;
    bool shown_;
};

} // namespace sspack
