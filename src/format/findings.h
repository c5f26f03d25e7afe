// A list of what a structural check found: faults break the installer, notes are deviations from
// what the packer writes that the installer tolerates.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace format {

enum class Severity { fault, note };

struct Finding {
    Severity severity;
    std::string where; // e.g. "slot 6" or "member 2"
    std::string what;
};

class Findings {
public:
    void fault(std::string where, std::string what) { items_.push_back({Severity::fault, std::move(where), std::move(what)}); }
    void note(std::string where, std::string what) { items_.push_back({Severity::note, std::move(where), std::move(what)}); }
    void append(const Findings& other) { items_.insert(items_.end(), other.items_.begin(), other.items_.end()); }
    bool hasFaults() const;
    const std::vector<Finding>& items() const { return items_; }

private:
    std::vector<Finding> items_;
};

// A text safe to print on a terminal: control and non-ASCII bytes as \xNN.
inline std::string printable(std::string_view name)
{
    std::string out;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte > 126) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// A name in double quotes for messages, made printable.
inline std::string quoted(std::string_view name)
{
    return "\"" + printable(name) + "\"";
}

inline bool Findings::hasFaults() const
{
    for (const Finding& f : items_)
        if (f.severity == Severity::fault)
            return true;
    return false;
}

} // namespace format
