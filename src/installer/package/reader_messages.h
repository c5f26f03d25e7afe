// The messages the package and data file readers show themselves: refusals of unsafe package
// contents and the data file's own messages. Texts come from the string table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace package {

// How a refused item is named in a message: an entry of the package table, a member of the data
// file, or the saver title.
std::string entryItem(std::size_t slot, const std::string& name);
std::string memberItem(std::int32_t number, const std::string& name);
std::string titleItem(const std::string& title);

// "Vantrel Error: " + the reason for code (-601 to -606) + the file and the item refused.
std::string refusalText(std::int32_t code, const std::string& file, const std::string& item);
void showRefusal(std::int32_t code, const std::string& file, const std::string& item);

// The system's text for an error number; the texts of our own for 100 and 101 (short read and
// write), which are no system error numbers.
std::string ioErrorText(std::int32_t code);

// "Vantrel Error: " + the installer is damaged + the file.
std::string damagedInstallerText(const std::string& file);

std::string dataFileInUseText();
std::string dataFileOpenProblemText(const std::string& path, std::int32_t code);
std::string dataFileReadProblemText(std::int32_t code);
std::string closeProblemText(const std::string& path, std::int32_t code);

// Shows a message with one Abort button; the answer is not used.
void showErrorMessage(const std::string& text);
void showInformationMessage(const std::string& text);

} // namespace package
