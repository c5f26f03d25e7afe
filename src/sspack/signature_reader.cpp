// Reading the signer's subject from a PKCS#7 SignedData, every length checked by the DER reader.
#include "signature_reader.h"

#include "der_reader.h"

#include <byte_order.h>
#include <findings.h>

#include <algorithm>
#include <array>
#include <optional>

namespace sspack {

namespace {

using Bytes = std::span<const std::uint8_t>;

/* Format notes. The certificate table holds 8-byte aligned WIN_CERTIFICATE records: length u32
   (with this header), revision u16 (0x0200), type u16 (2: PKCS#7 SignedData), then the DER:
     ContentInfo  SEQUENCE { OID 1.2.840.113549.1.7.2, [0] { SignedData } }
     SignedData   SEQUENCE { INTEGER, SET digest algorithms, SEQUENCE content,
                             [0] certificates (optional), [1] CRLs (optional), SET OF SignerInfo }
     SignerInfo   SEQUENCE { INTEGER, SEQUENCE { issuer Name, serial INTEGER }, ... }
     Certificate  SEQUENCE { SEQUENCE { [0] version (optional), serial INTEGER, SEQUENCE algorithm,
                                        issuer Name, SEQUENCE validity, subject Name, ... }, ... }
     Name         SEQUENCE OF SET OF SEQUENCE { OID type, string value } */
constexpr std::size_t kHeaderSize = 8;
// firstSignedData accepts only a record with this revision and this type; any other is reported as
// not an Authenticode signature.
constexpr std::uint16_t kRevision2 = 0x0200;
constexpr std::uint16_t kPkcsSignedData = 2;
// The content bytes of the SignedData OID from the notes above, compared byte for byte with the
// ContentInfo's type, without its tag or length.
constexpr std::array<std::uint8_t, 9> kSignedDataOid = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02};
// DER tags of the string types attributeValue reads; a value with any other tag shows as
// "(unreadable)".
constexpr std::uint8_t kUtf8String = 0x0C;
constexpr std::uint8_t kPrintableString = 0x13;
constexpr std::uint8_t kTeletexString = 0x14;
constexpr std::uint8_t kIa5String = 0x16;
constexpr std::uint8_t kBmpString = 0x1E;

// Both are spans into the certificate table, so they stay valid only as long as its bytes do.
struct CertificateId {
    Bytes issuer;
    Bytes serial;
};

// True only for equal lengths with equal bytes.
bool same(Bytes a, Bytes b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

std::string attributeName(Bytes oid)
{
    struct Known {
        std::array<std::uint8_t, 9> bytes;
        std::size_t size;
        const char* name;
    };
    // Each entry keeps its OID in the first size bytes of a 9-byte array; an OID not listed is
    // written in dotted form, or as "?" when dottedOid gives nothing.
    static const Known known[] = {
        {{0x55, 0x04, 0x03}, 3, "CN"}, {{0x55, 0x04, 0x06}, 3, "C"},  {{0x55, 0x04, 0x07}, 3, "L"},
        {{0x55, 0x04, 0x08}, 3, "ST"}, {{0x55, 0x04, 0x0A}, 3, "O"}, {{0x55, 0x04, 0x0B}, 3, "OU"},
        {{0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x01}, 9, "emailAddress"},
    };
    for (const Known& k : known)
        if (same(oid, Bytes(k.bytes.data(), k.size)))
            return k.name;
    return der::dottedOid(oid).value_or("?");
}

// The value as text: UTF-16 (BMP) code units below 0x80 as they are, everything else escaped.
std::string attributeValue(const der::Element& value)
{
    switch (value.tag) {
    case kUtf8String:
    case kPrintableString:
    case kTeletexString:
    case kIa5String:
        return format::printable(std::string(value.content.begin(), value.content.end()));
    case kBmpString: {
        std::string text;
        // Each code unit is two bytes, high byte first: a high byte of 0 keeps the low byte, so 00
        // 41 gives "A", while anything else, such as 04 10, gives "?"; an odd last byte is
        // dropped.
        for (std::size_t i = 0; i + 1 < value.content.size(); i += 2)
            text += value.content[i] == 0 ? format::printable(std::string(1, char(value.content[i + 1])))
                                          : "?";
        return text;
    }
    default:
        return "(unreadable)";
    }
}

// Every attribute of every RDN, in file order, is joined with ", " as TYPE=value, as in "CN=x,
// O=y"; one malformed SET, SEQUENCE, type or value makes the whole name unreadable.
std::optional<std::string> nameText(Bytes name)
{
    std::string text;
    der::Reader rdns(name);
    while (!rdns.atEnd()) {
        const auto rdn = rdns.take(der::kSet);
        if (!rdn)
            return std::nullopt;
        der::Reader attributes(rdn->content);
        while (!attributes.atEnd()) {
            const auto attribute = attributes.take(der::kSequence);
            if (!attribute)
                return std::nullopt;
            der::Reader parts(attribute->content);
            const auto type = parts.take(der::kObjectId);
            // The value is taken with next(), whatever its tag, so that attributeValue decides how
            // to show it.
            const auto value = parts.next();
            if (!type || !value)
                return std::nullopt;
            text += (text.empty() ? "" : ", ") + attributeName(type->content) + "=" + attributeValue(*value);
        }
    }
    return text;
}

// The issuer and serial number a certificate is named by, and its subject.
struct CertificateView {
    CertificateId id;
    Bytes subject;
};

// certificate: the content of the Certificate SEQUENCE.
std::optional<CertificateView> viewCertificate(Bytes certificate)
{
    der::Reader outer(certificate);
    const auto tbs = outer.take(der::kSequence);
    if (!tbs)
        return std::nullopt;
    der::Reader fields(tbs->content);
    // The optional [0] version is taken and its result ignored, since a version 1 certificate has
    // none.
    fields.take(der::kContext0);
    const auto serial = fields.take(der::kInteger);
    // The algorithm and validity are taken only to step past them; they must be present but are
    // not read.
    const auto algorithm = fields.take(der::kSequence);
    const auto issuer = fields.take(der::kSequence);
    const auto validity = fields.take(der::kSequence);
    const auto subject = fields.take(der::kSequence);
    if (!serial || !algorithm || !issuer || !validity || !subject)
        return std::nullopt;
    return CertificateView{{issuer->content, serial->content}, subject->content};
}

// Only the first SignerInfo counts; readSignature finds its certificate by this issuer and serial,
// not by subject.
std::optional<CertificateId> firstSigner(Bytes signerInfos)
{
    der::Reader signers(signerInfos);
    const auto signer = signers.take(der::kSequence);
    if (!signer)
        return std::nullopt;
    der::Reader fields(signer->content);
    const auto version = fields.take(der::kInteger);
    const auto issuerAndSerial = fields.take(der::kSequence);
    if (!version || !issuerAndSerial)
        return std::nullopt;
    der::Reader id(issuerAndSerial->content);
    const auto issuer = id.take(der::kSequence);
    const auto serial = id.take(der::kInteger);
    if (!issuer || !serial)
        return std::nullopt;
    return CertificateId{issuer->content, serial->content};
}

// The SignedData's certificates and its signer infos.
struct SignedData {
    Bytes certificates;
    Bytes signerInfos;
};

std::optional<SignedData> readSignedData(Bytes der)
{
    der::Reader top(der);
    const auto contentInfo = top.take(der::kSequence);
    if (!contentInfo)
        return std::nullopt;
    der::Reader info(contentInfo->content);
    const auto type = info.take(der::kObjectId);
    const auto explicitContent = info.take(der::kContext0);
    if (!type || !same(type->content, kSignedDataOid) || !explicitContent)
        return std::nullopt;
    der::Reader wrapper(explicitContent->content);
    const auto signedData = wrapper.take(der::kSequence);
    if (!signedData)
        return std::nullopt;
    der::Reader fields(signedData->content);
    // Version, digest algorithms and content must be present in this order but are not kept.
    if (!fields.take(der::kInteger) || !fields.take(der::kSet) || !fields.take(der::kSequence))
        return std::nullopt;
    SignedData result;
    // Without [0] certificates the span stays empty, and readSignature then reports the signer's
    // certificate as not in the file.
    if (const auto certificates = fields.take(der::kContext0))
        result.certificates = certificates->content;
    // CRLs, when present, are stepped past so that the SET of SignerInfos comes next.
    fields.take(der::kContext1);
    const auto signerInfos = fields.take(der::kSet);
    if (!signerInfos)
        return std::nullopt;
    result.signerInfos = signerInfos->content;
    return result;
}

// The SignedData of the table's first record, or why there is none.
std::optional<SignedData> firstSignedData(Bytes table, std::string& problem)
{
    if (table.size() < kHeaderSize) {
        problem = "the certificate table is shorter than its header";
        return std::nullopt;
    }
    // The record's length counts its 8-byte header, so the DER is the length minus 8 bytes after
    // it: a length of 0x520 gives 0x518 bytes at offset 8. Only this first record is read.
    const std::uint32_t length = format::readU32(table, 0);
    if (length < kHeaderSize || length > table.size()) {
        problem = "the certificate's length does not fit the certificate table";
        return std::nullopt;
    }
    if (format::readU16(table, 4) != kRevision2 || format::readU16(table, 6) != kPkcsSignedData) {
        problem = "the certificate is not an Authenticode PKCS#7 signature";
        return std::nullopt;
    }
    std::optional<SignedData> signedData = readSignedData(table.subspan(kHeaderSize, length - kHeaderSize));
    if (!signedData)
        problem = "the PKCS#7 signature cannot be read";
    return signedData;
}

} // namespace

// Returns the subject with an empty problem, or an empty subject with the problem that stopped it:
// a bad table, no signer, no matching certificate, or an unreadable subject.
SignatureInfo readSignature(std::span<const std::uint8_t> table)
{
    std::string problem;
    const std::optional<SignedData> signedData = firstSignedData(table, problem);
    if (!signedData)
        return {"", problem};
    const std::optional<CertificateId> signer = firstSigner(signedData->signerInfos);
    if (!signer)
        return {"", "the signature names no signer"};
    der::Reader certificates(signedData->certificates);
    // Certificates that cannot be viewed, or that name another issuer or serial, are passed over.
    // The first match decides, and the loop stops at the first element that is not a SEQUENCE.
    while (const auto certificate = certificates.take(der::kSequence)) {
        const std::optional<CertificateView> view = viewCertificate(certificate->content);
        if (!view || !same(view->id.issuer, signer->issuer) || !same(view->id.serial, signer->serial))
            continue;
        if (const std::optional<std::string> subject = nameText(view->subject))
            return {*subject, ""};
        return {"", "the signer's certificate has an unreadable subject"};
    }
    return {"", "the signer's certificate is not in the file"};
}

// Every SEQUENCE among the certificates is returned as its whole element rather than its content;
// any problem with the table gives an empty list, and the problem's text is dropped.
std::vector<std::span<const std::uint8_t>> carriedCertificates(std::span<const std::uint8_t> table)
{
    std::vector<std::span<const std::uint8_t>> found;
    std::string problem;
    const std::optional<SignedData> signedData = firstSignedData(table, problem);
    if (!signedData)
        return found;
    der::Reader certificates(signedData->certificates);
    while (const auto certificate = certificates.take(der::kSequence))
        found.push_back(certificate->whole);
    return found;
}

} // namespace sspack
