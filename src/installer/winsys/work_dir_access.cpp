// The work directory's access list, built by hand: the security functions that would build it are
// missing from the 95 family's advapi32, and NT 4 lacks the ones that set inheritance flags.
#include "winsys/work_dir_access.h"

#include "base/system_library.h"
#include "ui/win_handle.h"
#include "winsys/QLX_RegistryUtils.h"

#include <cstddef>
#include <cstring>

namespace {

// S-1-5-32-544 (BUILTIN\Administrators) and S-1-5-18 (SYSTEM), as SID bytes.
constexpr BYTE kAdministrators[] = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 0x02, 0, 0};
constexpr BYTE kSystem[] = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};

const SID* asSid(const BYTE* bytes)
{
    return reinterpret_cast<const SID*>(bytes);
}

// The SID's length in bytes; 0 for one that is malformed.
std::size_t sidLength(const SID* sid)
{
    if (sid->Revision != SID_REVISION || sid->SubAuthorityCount > SID_MAX_SUB_AUTHORITIES) return 0;
    return offsetof(SID, SubAuthority) + sid->SubAuthorityCount * sizeof(DWORD);
}

bool sameSid(const SID* sid, const BYTE* expected, std::size_t expectedLength)
{
    return sidLength(sid) == expectedLength && std::memcmp(sid, expected, expectedLength) == 0;
}

using GetTokenInformationFn = BOOL(WINAPI*)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);

// Room for any token's information: Windows caps a token at 64 KB (MaxTokenSize). Static, so
// the file carries none of it.
alignas(8) std::array<BYTE, 65536> tokenBuffer;

// One class of the token's information in tokenBuffer; false when it cannot be read.
bool readToken(GetTokenInformationFn query, HANDLE token, TOKEN_INFORMATION_CLASS kind)
{
    DWORD size = 0;
    return query(token, kind, tokenBuffer.data(), static_cast<DWORD>(tokenBuffer.size()), &size) != FALSE;
}

} // namespace

WorkDirDescriptor::WorkDirDescriptor(const SID* user, bool protect)
{
    auto* acl = reinterpret_cast<ACL*>(acl_.data());
    acl->AclRevision = ACL_REVISION;
    acl->AclSize = sizeof(ACL);
    valid_ = user ? append(user) : append(asSid(kAdministrators)) && append(asSid(kSystem));
    descriptor_.Revision = SECURITY_DESCRIPTOR_REVISION;
    descriptor_.Control = SE_DACL_PRESENT | (protect ? SE_DACL_PROTECTED : 0);
    descriptor_.Dacl = acl;
}

bool WorkDirDescriptor::append(const SID* sid)
{
    const std::size_t length = sidLength(sid);
    auto* acl = reinterpret_cast<ACL*>(acl_.data());
    const std::size_t aceSize = offsetof(ACCESS_ALLOWED_ACE, SidStart) + length;
    if (length == 0 || acl->AclSize + aceSize > acl_.size()) return false;
    ACCESS_ALLOWED_ACE ace{};
    ace.Header.AceType = ACCESS_ALLOWED_ACE_TYPE;
    ace.Header.AceFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    ace.Header.AceSize = static_cast<WORD>(aceSize);
    ace.Mask = FILE_ALL_ACCESS;
    BYTE* at = acl_.data() + acl->AclSize;
    std::memcpy(at, &ace, offsetof(ACCESS_ALLOWED_ACE, SidStart));
    std::memcpy(at + offsetof(ACCESS_ALLOWED_ACE, SidStart), sid, length);
    acl->AclSize = static_cast<WORD>(acl->AclSize + aceSize);
    ++acl->AceCount;
    return true;
}

TokenAccess readTokenAccess()
{
    TokenAccess access;
    // Loaded when needed: the first Windows 95's advapi32 may not export it. OpenProcessToken is
    // imported already, for the restart request.
    const auto query = systemFunction<GetTokenInformationFn>("advapi32.dll", "GetTokenInformation");
    HANDLE raw = nullptr;
    if (!query || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return access;
    const ui::KernelHandle token(raw);
    // The group itself, not CheckTokenMembership (Windows 2000 on): under UAC an administrator's
    // unelevated token lists it as deny-only.
    if (readToken(query, raw, TokenGroups)) {
        const auto* list = reinterpret_cast<const TOKEN_GROUPS*>(tokenBuffer.data());
        for (DWORD i = 0; i < list->GroupCount; ++i) {
            const SID_AND_ATTRIBUTES& group = list->Groups[i];
            if (sameSid(static_cast<const SID*>(group.Sid), kAdministrators, sizeof kAdministrators) &&
                (group.Attributes & SE_GROUP_ENABLED) && !(group.Attributes & SE_GROUP_USE_FOR_DENY_ONLY))
                access.administrator = true;
        }
    }
    if (readToken(query, raw, TokenUser)) {
        const auto* sid = static_cast<const SID*>(reinterpret_cast<const TOKEN_USER*>(tokenBuffer.data())->User.Sid);
        const std::size_t length = sidLength(sid);
        if (length != 0 && length <= access.user.size()) {
            std::memcpy(access.user.data(), sid, length);
            access.userKnown = true;
        }
    }
    return access;
}

bool createWorkDirectory(const char* dir)
{
    const auto version = queryWindowsVersion();
    // The 95 family keeps no security on files.
    if (!version || version->dwPlatformId != VER_PLATFORM_WIN32_NT) return CreateDirectoryA(dir, nullptr) != FALSE;
    const TokenAccess token = readTokenAccess();
    // A run without administrator rights could not use a directory only administrators may enter.
    // A token that cannot be read gets the administrators' list: a failure to write, never a
    // directory open to everyone.
    const SID* user = !token.administrator && token.userKnown ? asSid(token.user.data()) : nullptr;
    // SE_DACL_PROTECTED came with Windows 2000; NT 4 keeps an explicit list as given, merging in
    // nothing inherited.
    WorkDirDescriptor descriptor(user, version->dwMajorVersion >= 5);
    if (!descriptor.valid()) {
        SetLastError(ERROR_INVALID_SID);
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    return CreateDirectoryA(dir, &attributes) != FALSE;
}
