// Implode of a whole buffer into a vector, for our own tools.
#include "implode_core.hpp"

#include <new>
#include <stdexcept>

namespace dcl {

std::vector<std::uint8_t> implodeBuffer(std::span<const std::uint8_t> input, const ImplodeOptions& options) {
    if (detail::dictionaryBits(options.dictionarySize) == 0)
        throw std::invalid_argument("dictionary size must be 1024, 2048 or 4096");
    if (input.size() > detail::maxImplodeInput) throw std::length_error("input too large to implode in one piece");
    std::vector<std::uint8_t> out(detail::implodeBound(input.size()));
    const std::size_t size = detail::implodeInto(input, options, out.data());
    if (size == 0) throw std::bad_alloc();
    out.resize(size);
    return out;
}

}  // namespace dcl
