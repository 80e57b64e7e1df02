// The commands that leave the list for a moment: changing the drive,
// viewing or editing the highlighted file in another program, the shell,
// and deleting the highlighted file. They are called from the browser and
// leave the screen and the list whole behind them.
#ifndef KESTRA_EDITOR_EXTERNAL_COMMANDS_H_
#define KESTRA_EDITOR_EXTERNAL_COMMANDS_H_

#include <string>

#include "library/platform/drives.h"

namespace kestra {

struct Editor;
class SettingsStore;

/// Builds the drive table from the mount table at mount_table and the
/// letters of the [drives] section of settings ("d=/mnt/data").
void ReadDriveSettings(Editor* e, const SettingsStore& settings,
                       const std::string& mount_table = kMountTablePath);

/// Alt-L, F6: asks for a drive letter and loads that drive's remembered
/// current directory.
void ChangeDrive(Editor* e);
/// F3, Alt-V: shows the highlighted file with the viewer command.
void RunViewer(Editor* e);
/// Alt-E: opens the highlighted file with the editor command.
void RunEditorCommand(Editor* e);
/// Alt-S, Shift-F10: runs the command interpreter.
void ShellOut(Editor* e);
/// F8, Alt-K: deletes the highlighted file.
void DeleteFile(Editor* e);

}  // namespace kestra

#endif  // KESTRA_EDITOR_EXTERNAL_COMMANDS_H_
