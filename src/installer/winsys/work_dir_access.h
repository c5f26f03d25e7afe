// Who may touch the work directory: on the NT family a protected access list for Administrators
// and SYSTEM (or, for a run without administrator rights, the user alone), inherited by all made
// in it, so that no unelevated program can change what the installer writes there and uses.
#pragma once

#include <windows.h>

#include <array>

// A self-contained security descriptor with one access list granting full control, inherited by
// files and subdirectories. Holds its own storage: not to be copied.
class WorkDirDescriptor {
public:
    // user null: Administrators and SYSTEM; otherwise that SID alone. protect sets
    // SE_DACL_PROTECTED, so nothing is inherited from the parent (TEMP).
    WorkDirDescriptor(const SID* user, bool protect);
    WorkDirDescriptor(const WorkDirDescriptor&) = delete;
    WorkDirDescriptor& operator=(const WorkDirDescriptor&) = delete;

    // False when the user SID was malformed; the descriptor must then not be used.
    bool valid() const { return valid_; }
    SECURITY_DESCRIPTOR* get() { return &descriptor_; }

private:
    bool append(const SID* sid);

    SECURITY_DESCRIPTOR descriptor_{};
    // An ACL header and two ACEs of at most the largest SID.
    alignas(DWORD) std::array<BYTE, sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE)> acl_{};
    bool valid_ = true;
};

// The token's facts the access list depends on.
struct TokenAccess {
    bool administrator = false; // Administrators present, enabled and not deny-only
    std::array<BYTE, SECURITY_MAX_SID_SIZE> user{}; // the user's SID, when known
    bool userKnown = false;
};

// The process token's facts; everything false when the token cannot be read.
TokenAccess readTokenAccess();

// Creates dir as a new directory (failing when it exists), with the work directory's access list
// on the NT family and as the system makes it on the 95 family. False with GetLastError set.
bool createWorkDirectory(const char* dir);
