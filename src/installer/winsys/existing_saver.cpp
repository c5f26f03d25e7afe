// Detection and replacement of an earlier copy of the saver, and the documents copied beside it.
#include "winsys/existing_saver.h"

#include "name_safety.h"
#include "base/resource_text.h"
#include "base/result_codes.h"
#include "base/string_ids.h"
#include "ui/message_dialog.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys/QLX_StringUtils.h"
#include "winsys/display_properties.h"
#include "winsys/install_paths.h"
#include "winsys/saver_set_aside.h"

#include <windows.h>

#include <vector>

namespace {

constexpr int kDialogCancelId = 2;

// As many as a package entry's target gets: the preview Display Properties was told to close may
// still hold the engine for a moment.
constexpr int kEngineMoveAttempts = 1000;

// Written as a literal here, as the data directory's name must not change with a translation.

bool isPlainFileName(const std::string& name)
{
    return format::checkName(name, false) == format::NameProblem::none;
}

int32_t lastErrorOr(int32_t fallback)
{
    const DWORD error = GetLastError();
    return error != 0 ? static_cast<int32_t>(error) : fallback;
}

int32_t copyDocument(const SaverDocument& document)
{
    if (!isPlainFileName(document.name)) {
        return result::unsafeName;
    }
    const InstallPaths& paths = installPaths();
    const std::string source = paths.WorkDir + document.name;
    if (!fileExists(source)) {
        return result::fileMissing;
    }
    if (!copyFileForced(source, paths.SaverDataDir + document.name)) {
        return lastErrorOr(ERROR_GEN_FAILURE);
    }
    return result::ok;
}

} // namespace

bool closeDisplayProperties()
{
    HWND window = findDisplayPropertiesWindow(displayPropertiesTitles());
    if (window == nullptr) {
        return false;
    }
    // Posted, not sent: the control panel is another process and may not answer at once.
    if (HWND cancel = GetDlgItem(window, kDialogCancelId)) {
        PostMessageA(cancel, BM_CLICK, 0, 0);
    }
    return true;
}

bool saverInstalledIn(const std::string& dir, const std::string& name)
{
    return fileExists(dir + name + ".scr") || directoryExists(dir + name + saverDataDirSuffix());
}

int32_t createSaverDataDir(const std::string& dir, const std::string& name)
{
    const std::string path = dir + name + saverDataDirSuffix();
    if (directoryExists(path) || CreateDirectoryA(path.c_str(), nullptr)) {
        return result::ok;
    }
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS ? result::ok : static_cast<int32_t>(error);
}

std::string saverExistsQuestion()
{
    return resourceText(IDS_SAVER_EXISTS_QUESTION);
}

int32_t prepareSaverTarget(const std::string& dir, const std::string& name, bool confirm, const std::string& question,
                           const std::vector<std::string>& packageFiles)
{
    // The name is joined to system directories and handed to deletions: it must stay one plain name.
    if (format::checkSaverName(name) != format::NameProblem::none) {
        return result::unsafeName;
    }
    const std::string& windowsDir = installPaths().WindowsDir;
    const bool inTarget = saverInstalledIn(dir, name);
    const bool inWindows = !windowsDir.empty() && saverInstalledIn(windowsDir, name);
    if ((inTarget || inWindows) && confirm) {
        const ui::DialogButton answer = ui::messageDialog(name + question, ui::DialogKind::confirmation,
                                                          {ui::DialogButton::ok, ui::DialogButton::cancel});
        if (answer != ui::DialogButton::ok) {
            return result::userDeclined;
        }
    }
    // The earlier copy is only set aside: a failed or cancelled install puts it back.
    std::vector<std::string> installedIn;
    if (inTarget) {
        installedIn.push_back(dir);
    }
    if (inWindows && !format::equalsIgnoringCase(windowsDir, dir)) {
        installedIn.push_back(windowsDir);
    }
    if (const int32_t code = setAsideSaver(installedIn, name, kEngineMoveAttempts, packageFiles); code != result::ok) {
        return code;
    }
    const int32_t code = createSaverDataDir(dir, name);
    if (code != result::ok) {
        if (const std::vector<std::string> keptAside = restoreSetAsideSaver(); !keptAside.empty()) {
            reportNotRestored(keptAside);
        }
    }
    return code;
}

int32_t copySaverDocuments(const SaverDocument& license, const SaverDocument& readme)
{
    int32_t code = result::ok;
    if (license.wanted) {
        code = copyDocument(license);
    }
    if (readme.wanted) {
        if (const int32_t readmeCode = copyDocument(readme); readmeCode != result::ok) {
            code = readmeCode;
        }
    }
    return code;
}
