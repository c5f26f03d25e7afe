// Identifiers of the engine's resources: texts and the settings dialog. No string 1: the control
// panel would show it in place of the file name, which the installer sets to the saver's title.
#pragma once

// The engine's icon (scripts/make-engine-icon.py): the lowest icon group, which Explorer and the
// list of installed programs show for the file.
#define IDI_SLIDESHOW 1

#define IDS_SETTINGS_TITLE 32
#define IDS_REMOVE_QUESTION 33
#define IDS_REMOVED 34
#define IDS_REMOVED_AT_RESTART 35
#define IDS_REMOVE_FAILED 36
#define IDS_SECONDS_RANGE 37
#define IDS_SETTINGS_NOT_SAVED 38
#define IDS_NOT_INSTALLED 39
#define IDS_UNSAFE_PATH 40
#define IDS_NO_NAME 41
#define IDS_ELEVATION_REFUSED 42
#define IDS_ELEVATION_FAILED 43
#define IDS_FINISH_AFTER_RESTART 44
#define IDS_AT_RESTART 45

// A manifest naming the system's GDI+ assembly, for an activation context made at run time; not
// the program's own manifest (1), so no Windows applies it at start.
#define IDR_GDIPLUS_ASSEMBLY 101

#define IDD_SETTINGS 200
#define IDC_SECONDS 201
#define IDC_BY_NAME 202
#define IDC_SHUFFLED 203
#define IDC_FIT 204
#define IDC_FILL 205
#define IDC_SAVER_TITLE 206
