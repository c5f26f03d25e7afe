// Identifiers of the string table: every text the user reads comes from it, so it can be translated.
// Shared by the C++ code and installer.rc, so it holds only #defines.
#pragma once

#define IDS_PREPARING_INSTALLATION 65100
#define IDS_INSTALL 65101
#define IDS_SCREEN_SAVER 65102
#define IDS_SAVER_DIR_SUFFIX 65103

#define IDS_INSUFFICIENT_PRIVILEGES 65254
#define IDS_CANNOT_REPLACE_SAVER 65256
#define IDS_RETRY_INSTALLATION 65266
#define IDS_LOGIN_AS_ADMIN 65267
#define IDS_PROBLEM_WITH_FILE 65268
#define IDS_PACKAGE_ERROR_PREFIX 65289
#define IDS_INSTALLER_CORRUPTED 65290
#define IDS_FLASH_REQUIRED 65291
#define IDS_FLASH_REQUIRED_TAIL 65292
#define IDS_NOT_FOR_WINDOWS_NT 65293
#define IDS_INSTALLATION_ERROR 65295
