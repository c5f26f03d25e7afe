// Storing and expanding entry data with the DCL codec.
#include "codec.h"

namespace sspack {

namespace {

std::vector<std::uint8_t> smallestImplosion(std::span<const std::uint8_t> content, const ImplodeSettings& settings)
{
    std::vector<std::uint8_t> smallest;
    // Binary literals are tried first, then ASCII. A setting that names one mode skips the other.
    for (const dcl::LiteralMode mode : {dcl::LiteralMode::binary, dcl::LiteralMode::ascii}) {
        if (settings.literals && *settings.literals != mode)
            continue;
        std::vector<std::uint8_t> imploded = dcl::implodeBuffer(content, {mode, settings.dictionarySize, true});
        // The first stream is always taken. A later one replaces it only when it is strictly
        // shorter, so on a tie the binary stream stays.
        if (smallest.empty() || imploded.size() < smallest.size())
            smallest = std::move(imploded);
    }
    return smallest;
}

} // namespace

StoredData storeData(std::span<const std::uint8_t> content, CompressChoice choice, const ImplodeSettings& settings)
{
    if (choice == CompressChoice::never)
        return {std::vector<std::uint8_t>(content.begin(), content.end()), false};
    std::vector<std::uint8_t> imploded = smallestImplosion(content, settings);
    // Under automatic, the content is stored when implosion saves nothing: 100 bytes that implode
    // to 100 or more stay stored. Empty content skips this test, so it is always imploded.
    if (choice == CompressChoice::automatic && !content.empty() && imploded.size() >= content.size())
        return {std::vector<std::uint8_t>(content.begin(), content.end()), false};
    return {std::move(imploded), true};
}

Expansion expandExactly(std::span<const std::uint8_t> stream, std::int64_t expectedSize)
{
    Expansion result;
    if (expectedSize < 0) {
        result.problem = "negative expanded size " + std::to_string(expectedSize);
        return result;
    }
    // One byte over the expected size is enough to tell a long stream from a right one.
    const int code = dcl::explodeBuffer(stream, result.bytes, static_cast<std::size_t>(expectedSize) + 1);
    // Explode is limited to expectedSize + 1 bytes. An aborted result counts as damage only while
    // it holds no more than expectedSize bytes. Past that, it goes on to the size check below,
    // which reports it as too long.
    if (code != dcl::result::ok && !(code == dcl::result::aborted && result.bytes.size() > std::size_t(expectedSize))) {
        result.problem = std::string("compressed data is damaged (") + dcl::resultText(code) + ")";
        return result;
    }
    // With a recorded size of 10, 11 bytes out gives "expands to more than the recorded 10 bytes",
    // and 9 bytes out gives "expands to 9 bytes, not the recorded 10".
    if (result.bytes.size() != std::size_t(expectedSize)) {
        result.problem = result.bytes.size() > std::size_t(expectedSize)
                             ? "expands to more than the recorded " + std::to_string(expectedSize) + " bytes"
                             : "expands to " + std::to_string(result.bytes.size()) + " bytes, not the recorded " +
                                   std::to_string(expectedSize);
        return result;
    }
    result.ok = true;
    return result;
}

std::optional<CompressChoice> parseCompressChoice(const std::string& text)
{
    // The words are matched exactly and case-sensitively, so "Yes" or "AUTO" give nullopt.
    if (text == "auto")
        return CompressChoice::automatic;
    if (text == "yes" || text == "always" || text == "true")
        return CompressChoice::always;
    if (text == "no" || text == "never" || text == "false")
        return CompressChoice::never;
    return std::nullopt;
}

} // namespace sspack
