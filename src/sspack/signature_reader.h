// Who signed an installer: the subject of the signer's certificate, read from the Authenticode
// certificate table. It shows the signature; checking it is Windows' business (or osslsigncode's).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sspack {

struct SignatureInfo {
    std::string subject; // "C=GB, O=..., CN=...", when it could be read
    std::string problem; // why not, otherwise
};

// Reads the certificate table's first certificate: a PKCS#7 SignedData, its signer and the
// certificate whose issuer and serial number the signer names.
SignatureInfo readSignature(std::span<const std::uint8_t> table);

// The DER of every certificate the first signature carries (the signer's and its chain); empty
// when the table cannot be read.
std::vector<std::span<const std::uint8_t>> carriedCertificates(std::span<const std::uint8_t> table);

} // namespace sspack
