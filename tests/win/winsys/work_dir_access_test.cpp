// The work directory's access list: the descriptor as SDDL for each kind of run, the token facts
// it is chosen by against the system's own answers, and what a directory made with it keeps.
#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "winsys/QLX_FileUtils.h"
#include "winsys/work_dir_access.h"
#include "winsys_test_support.h"

namespace {

using winsys_test::ScopedEnv;
using winsys_test::ScratchDir;

std::string daclText(PSECURITY_DESCRIPTOR descriptor)
{
    char* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                              &text, nullptr))
        return "(no SDDL, error " + std::to_string(GetLastError()) + ")";
    std::string result(text);
    LocalFree(text);
    return result;
}

// The test's own token, read independently of the unit under test.
std::vector<BYTE> tokenUser()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> data(size);
    if (!GetTokenInformation(token, TokenUser, data.data(), size, &size)) data.clear();
    CloseHandle(token);
    return data;
}

bool runningUnderWine()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

std::string sidText(PSID sid)
{
    char* text = nullptr;
    if (!ConvertSidToStringSidA(sid, &text)) return "(no SID text)";
    std::string result(text);
    LocalFree(text);
    return result;
}

TEST(WorkDirDescriptor, GrantsFullControlInheritedToAdministratorsAndSystemOrToTheUserAlone)
{
    const std::vector<BYTE> user = tokenUser();
    ASSERT_FALSE(user.empty());
    const auto* userSid = static_cast<const SID*>(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid);
    const std::string userText = sidText(const_cast<SID*>(userSid));
    struct Case {
        const char* run;
        const SID* user;
        bool protect;
        std::string sddl;
    };
    const Case cases[] = {
        {"administrator, Windows 2000 on", nullptr, true, "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)"},
        {"administrator, NT 4", nullptr, false, "D:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)"},
        {"without administrator rights", userSid, true, "D:P(A;OICI;FA;;;" + userText + ")"},
    };
    for (const Case& c : cases) {
        WorkDirDescriptor descriptor(c.user, c.protect);
        ASSERT_TRUE(descriptor.valid()) << c.run;
        EXPECT_TRUE(IsValidSecurityDescriptor(descriptor.get())) << c.run;
        EXPECT_EQ(daclText(descriptor.get()), c.sddl) << c.run;
    }
}

TEST(WorkDirDescriptor, MalformedUserSidIsRefused)
{
    // Revision 1 with 16 sub-authorities, one more than a SID may have.
    BYTE tooLong[8 + 16 * 4] = {1, 16, 0, 0, 0, 0, 0, 5};
    BYTE badRevision[12] = {2, 1, 0, 0, 0, 0, 0, 5, 18};
    for (const BYTE* sid : {tooLong, badRevision}) {
        const WorkDirDescriptor descriptor(reinterpret_cast<const SID*>(sid), true);
        EXPECT_FALSE(descriptor.valid());
    }
}

// The token facts against the system's: the user's SID from GetTokenInformation, and
// administrator rights as CheckTokenMembership judges them (the enabled, not deny-only group).
TEST(TokenAccess, MatchesTheSystemsAnswers)
{
    const TokenAccess access = readTokenAccess();
    const std::vector<BYTE> user = tokenUser();
    ASSERT_FALSE(user.empty());
    ASSERT_TRUE(access.userKnown);
    EXPECT_TRUE(EqualSid(const_cast<BYTE*>(access.user.data()), reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid));

    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                         0, &administrators));
    BOOL member = FALSE;
    ASSERT_TRUE(CheckTokenMembership(nullptr, administrators, &member));
    FreeSid(administrators);
    EXPECT_EQ(access.administrator, member != FALSE);
}

// What the work directory keeps of the list it was made with, read back by its SDDL.
// Measured under Wine 8: a directory's DACL is not kept; reading it back gives Wine's default
// list whatever was given at creation, so here only a made directory is required. Where the
// system keeps it (Windows), the read-back list must be the one given.
TEST(WorkDirDescriptor, WorkDirectoryIsMadeWithIt)
{
    ScratchDir temp;
    ScopedEnv env("TEMP", temp.path().c_str());
    const UniqueDirResult made = makeUniqueTempDir("ZQF");
    ASSERT_EQ(made.result, 0);
    std::vector<BYTE> buffer(4096);
    DWORD needed = 0;
    ASSERT_TRUE(GetFileSecurityA(made.path.c_str(), DACL_SECURITY_INFORMATION, buffer.data(),
                                 static_cast<DWORD>(buffer.size()), &needed));
    const std::string readBack = daclText(buffer.data());
    const TokenAccess access = readTokenAccess();
    const std::string expected = access.administrator
        ? "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)"
        : "D:P(A;OICI;FA;;;" + sidText(const_cast<BYTE*>(access.user.data())) + ")";
    std::printf("work directory's DACL read back: %s\n", readBack.c_str());
    if (readBack != expected && runningUnderWine())
        GTEST_SKIP() << "Wine does not keep a directory's DACL: read back " << readBack;
    EXPECT_EQ(readBack, expected);
}

} // namespace
