// Builds the readers' own messages from string-table texts.
#include "package/reader_messages.h"

#include "base/message_text.h"
#include "base/resource_text.h"
#include "base/result_codes.h"
#include "base/string_ids.h"
#include "package/package_string_ids.h"
#include "ui/message_dialog.h"

#include <windows.h>


namespace package {

namespace {

// Maps a refusal result code to the string-table id of its reason. 0 means the code has no text of
// its own, and refusalText then shows the bare number in its place.
unsigned reasonId(std::int32_t code)
{
    switch (code) {
    case result::unsafeName: return IDS_REFUSED_UNSAFE_NAME;
    case result::badExtent: return IDS_REFUSED_BAD_EXTENT;
    case result::badSize: return IDS_REFUSED_BAD_SIZE;
    case result::tooManyMembers: return IDS_REFUSED_TOO_MANY_MEMBERS;
    case result::noDestination: return IDS_REFUSED_NO_DESTINATION;
    case result::badFlashVersion: return IDS_REFUSED_FLASH_VERSION;
    case result::flashNotNeededContradiction: return IDS_REFUSED_NO_PLAYER_CONTRADICTION;
    case result::engineMisnamed: return IDS_REFUSED_ENGINE_NAME;
    case result::replacesSystemFile: return IDS_REFUSED_SYSTEM_FILE;
    default: return 0;
    }
}

std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

// Lets the system allocate the buffer for the text, which LocalFree then releases. Trailing line
// breaks and spaces are trimmed so the text can run into what follows. When the system has no text
// for code, the number alone is returned.
std::string systemErrorText(std::int32_t code)
{
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPSTR>(&buffer), 0,
                                        nullptr);
    std::string text = length != 0 && buffer ? std::string(buffer, length) : std::string();
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? std::to_string(code) : text;
}

} // namespace

// For example, slot 3 named a.bmp gives the IDS_ENTRY_WORD text, then "3", a space and "a.bmp" in
// quotes. No space is put between the word and the number, unlike titleItem, which adds one after
// its word.
std::string entryItem(std::size_t slot, const std::string& name)
{
    return resourceText(IDS_ENTRY_WORD) + std::to_string(slot) + " " + quoted(name);
}

std::string memberItem(std::int32_t number, const std::string& name)
{
    return resourceText(IDS_MEMBER_WORD) + std::to_string(number) + " " + quoted(name);
}

std::string titleItem(const std::string& title)
{
    return resourceText(IDS_TITLE_WORD) + " " + quoted(title);
}

// Layout: prefix and reason on one line, a blank line, the file label and file, the item label and
// item, a blank line, then the closing text.
std::string refusalText(std::int32_t code, const std::string& file, const std::string& item)
{
    MessageText text;
    text.resource(IDS_PACKAGE_ERROR_PREFIX);
    // Codes that reasonId does not know still produce a message, naming the number instead of a
    // reason.
    if (const unsigned reason = reasonId(code); reason != 0)
        text.resource(reason);
    else
        text.number(code);
    return text.add("\r\n\r\n")
        .resource(IDS_FILE_LABEL)
        .add(file)
        .add("\r\n")
        .resource(IDS_ITEM_LABEL)
        .add(item)
        .add("\r\n\r\n")
        .resource(IDS_REFUSAL_TAIL)
        .take();
}

void showRefusal(std::int32_t code, const std::string& file, const std::string& item)
{
    showErrorMessage(refusalText(code, file, item));
}

// shortRead and shortWrite are this program's own codes, not system error numbers, so they are
// matched before asking the system, which would have no fitting text for them.
std::string ioErrorText(std::int32_t code)
{
    if (code == result::shortRead)
        return resourceText(IDS_READ_BEYOND_END);
    if (code == result::shortWrite)
        return resourceText(IDS_DISK_WRITE_ERROR);
    return systemErrorText(code);
}

std::string damagedInstallerText(const std::string& file)
{
    return MessageText()
        .resource(IDS_PACKAGE_ERROR_PREFIX)
        .resource(IDS_INSTALLER_DAMAGED)
        .add("\r\n\r\n")
        .resource(IDS_FILE_LABEL)
        .add(file)
        .add("\r\n\r\n")
        .resource(IDS_DAMAGED_TAIL)
        .take();
}

std::string dataFileInUseText()
{
    return MessageText().resource(IDS_PACKAGE_ERROR_PREFIX).resource(IDS_DATA_FILE_IN_USE).take();
}

// The code is added as a plain number here, not as the system's text for it as in the read and
// close messages.
std::string dataFileOpenProblemText(const std::string& path, std::int32_t code)
{
    return MessageText().resource(IDS_PROBLEM_OPENING_DATA_FILE).add(path).add("\r\n\r\n").number(code).take();
}

std::string dataFileReadProblemText(std::int32_t code)
{
    return MessageText()
        .resource(IDS_PACKAGE_ERROR_PREFIX)
        .resource(IDS_PROBLEM_READING_DATA_FILE)
        .add(ioErrorText(code))
        .take();
}

std::string closeProblemText(const std::string& path, std::int32_t code)
{
    return MessageText().resource(IDS_PROBLEM_CLOSING_FILE).add(path).add("\r\n").add(ioErrorText(code)).take();
}

// The dialog's answer is dropped; the caller decides what happens after the user dismisses it.
void showErrorMessage(const std::string& text)
{
    ui::messageDialog(text, ui::DialogKind::error, {ui::DialogButton::abort});
}

void showInformationMessage(const std::string& text)
{
    ui::messageDialog(text, ui::DialogKind::information, {ui::DialogButton::abort});
}

} // namespace package
