// The two message builders of the installer: built from string-table texts in one place.
#include "base/error_messages.h"

#include "base/message_text.h"
#include "base/resource_text.h"
#include "base/result_codes.h"
#include "base/string_ids.h"
#include "ui/message_dialog.h"


namespace {

// Matched in installErrorText, where a positive code is a system error number rather than one of
// the installer's own negative codes.
constexpr int32_t kAccessDenied = 5; // the system's ERROR_ACCESS_DENIED

// The system's codes for a folder that is not there (or is no folder), and for a name in use.
bool meansMissingFolder(int32_t code)
{
    // Any code not listed here, such as 5 for access denied, makes workDirFailureText fall back to
    // the unwritable-folder texts.
    switch (code) {
    case 2:   // ERROR_FILE_NOT_FOUND
    case 3:   // ERROR_PATH_NOT_FOUND
    case 15:  // ERROR_INVALID_DRIVE
    case 53:  // ERROR_BAD_NETPATH
    case 123: // ERROR_INVALID_NAME
    case 267: // ERROR_DIRECTORY
        return true;
    default:
        return false;
    }
}

bool meansNameTaken(int32_t code)
{
    return code == 80 /* ERROR_FILE_EXISTS */ || code == 183 /* ERROR_ALREADY_EXISTS */;
}

// Each error dialog offers only an Abort button.
void showError(const std::string& text)
{
    ui::messageDialog(text, ui::DialogKind::error, {ui::DialogButton::abort});
}

} // namespace

bool isDiskFull(int32_t code)
{
    return code == 39 /* ERROR_HANDLE_DISK_FULL */ || code == 112 /* ERROR_DISK_FULL */;
}

std::string installErrorText(int32_t code, const std::string& file)
{
    MessageText text;
    text.resource(IDS_INSTALLATION_ERROR);
    // Returned before the file name is added, so this message names no file.
    if (code == result::saverInUse) return text.resource(IDS_CANNOT_REPLACE_SAVER).take();
    text.add(file).add("\r\n\r\n");
    if (isDiskFull(code)) return text.resource(IDS_DISK_FULL).take();
    switch (code) {
    case kAccessDenied:
        return text.resource(IDS_INSUFFICIENT_PRIVILEGES).take();
    case result::installerCopyFailed:
        return text.resource(IDS_RETRY_INSTALLATION).resource(IDS_LOGIN_AS_ADMIN).take();
    default:
        return text.resource(IDS_PROBLEM_WITH_FILE).add(file).add(". ").take();
    }
}

void showInstallError(int32_t code, const std::string& file)
{
    showError(installErrorText(code, file));
}

std::string workDirFailureText(int32_t code, const std::string& folder)
{
    // The unwritable pair is the default: code 5 keeps it, code 3 switches to the missing-folder
    // texts, and code 183 to the names-taken texts.
    unsigned cause = IDS_TEMP_UNWRITABLE;
    unsigned advice = IDS_TEMP_UNWRITABLE_ADVICE;
    if (meansMissingFolder(code)) {
        cause = IDS_TEMP_MISSING;
        advice = IDS_TEMP_MISSING_ADVICE;
    } else if (meansNameTaken(code)) {
        cause = IDS_TEMP_NAMES_TAKEN;
        advice = IDS_TEMP_NAMES_TAKEN_ADVICE;
    }
    // The code closes the text after the package-error prefix, so code 3 ends the message with 3
    // and a full stop.
    return MessageText()
        .resource(IDS_INSTALLATION_ERROR)
        .resource(cause)
        .add("\r\n\r\n")
        .resource(IDS_FOLDER_LABEL)
        .add(folder)
        .add("\r\n\r\n")
        .resource(advice)
        .add("\r\n\r\n")
        .resource(IDS_NOTHING_INSTALLED)
        .resource(IDS_PACKAGE_ERROR_PREFIX)
        .number(code)
        .add(".")
        .take();
}

void reportWorkDirFailure(int32_t code, const std::string& folder)
{
    showError(workDirFailureText(code, folder));
}

void reportStartupFailure(int32_t result)
{
    // A user who declined sees nothing. Only the Flash requirement is shown as information with an
    // OK button; every other case is shown as an error with Abort.
    switch (result) {
    case result::userDeclined:
        return;
    case result::notForWindowsNt:
        showError(resourceText(IDS_NOT_FOR_WINDOWS_NT));
        return;
    // The same codes isDiskFull tests, written out here because case labels must be constants.
    case 39:  // ERROR_HANDLE_DISK_FULL
    case 112: // ERROR_DISK_FULL
        // Not a damaged installer: the disk filled up.
        showError(MessageText()
                      .resource(IDS_INSTALLATION_ERROR)
                      .resource(IDS_DISK_FULL)
                      .add(" ")
                      .resource(IDS_PACKAGE_ERROR_PREFIX)
                      .number(result)
                      .add(".")
                      .take());
        return;
    case result::flashRequired:
        ui::messageDialog(MessageText().resource(IDS_FLASH_REQUIRED).resource(IDS_FLASH_REQUIRED_TAIL).take(),
                          ui::DialogKind::information, {ui::DialogButton::ok});
        return;
    default:
        showError(MessageText()
                      .resource(IDS_INSTALLER_CORRUPTED)
                      .resource(IDS_PACKAGE_ERROR_PREFIX)
                      .number(result)
                      .add(". ")
                      .take());
    }
}
