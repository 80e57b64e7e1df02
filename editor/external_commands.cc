#include "editor/external_commands.h"

namespace kestra {

// Not carried out yet: the keys are known to the browser and come here.
void ChangeDrive(Editor*) {}
void RunViewer(Editor*) {}
void RunEditorCommand(Editor*) {}
void ShellOut(Editor*) {}
void DeleteFile(Editor*) {}

}  // namespace kestra
