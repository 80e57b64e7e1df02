#include "editor/startup.h"

#include <algorithm>

#include "editor/browser.h"
#include "editor/command_line.h"
#include "editor/editor.h"
#include "editor/external_commands.h"
#include "editor/load_save.h"
#include "library/list_settings.h"
#include "library/platform/country.h"
#include "library/platform/file_system.h"
#include "library/settings.h"
#include "library/terminal/terminal.h"
#include "library/text_helpers.h"

namespace kestra {

const char kDefaultDelimiters[] = ",.();:-!?/[]{}+*='`\"@%&$_\x9C";

void ComputeRowGeometry(Editor* e) {
  e->descStartColumn = int(e->formats.DatePattern().size() +
                           e->formats.TimePattern().size()) + 25;
  // A terminal narrower than the fixed columns still gets a window of one.
  e->descWindowWidth = std::max(e->screen.screenColumns - e->descStartColumn, 1);
  e->RowTemplate = "%-12s %s %s %s %-" + std::to_string(e->descWindowWidth) + "s";
}

int RunEditor(Editor* e, const CommandLine& cl) {
  // Library start-up: formats from the locale, then the screen.
  CountryInfo country;
  const bool country_ok = e->use_locale && ReadLocaleCountry(&country);
  e->formats.InitFormats(country, country_ok);
  e->screen.InitScreen();

  e->startDirectory = e->fs->CurrentDirectory();
  e->startDirectoryResult = 0;
  e->showHelpAtStart = cl.help;
  e->askBeforeSaving = !cl.dont_ask;
  if (cl.mono) e->screen.monoDisplay = true;
  e->pathArgument = cl.path;
  if (!cl.path.empty()) e->startDirectoryResult = e->fs->ChangeDirectory(cl.path);

  {
    LoadedSettings loaded = LoadSettings(e->fs, *e->env, nullptr);
    const SettingsStore& store = *loaded.store;
    if (loaded.IniFound) e->formats.ReadFormatSettings(store);
    ReadListSettings(store, &e->listSettings);
    e->screen.ReadViewerSettings(store, *e->env);
    ReadDriveSettings(e, store);
    e->screen.ReadColourSettings(store, e->screen.monoDisplay);
    e->mouse.ReadMouseSettings(store);
    if (e->mouse.useMouse) e->mouse.MouseReset();
    e->wordDelimiters =
        CutTo(" " + store.GetString("misc", "delimiters", kDefaultDelimiters), kMaxText);
    e->pasteMovesToNextIndex = store.GetChar("misc", "pastemovestonextindex", 'y') == 'y';
    e->overstrikeMode = store.GetString("", "editmode", "overstrike") == "overstrike";
  }  // the settings store is freed here

  ComputeRowGeometry(e);
  e->modified = false;
  e->pasteBuffer.clear();
  e->screen.DrawScreen(0, 0, 0, 0);
  if (e->showHelpAtStart) e->screen.ShowHelp();
  if (e->startDirectoryResult != kDosOk)
    e->screen.ShowMessage(e->pathArgument + " not found. Directory remains unchanged.",
                          false, false);
  LoadDirectory(e);
  if (e->CurrentList->FindError != kDosOk) {
    e->screen.ShowMessage("Drive " + e->pathArgument + " not ready, exiting (key).",
                          false, false);
    e->returnToStartDirectory = true;
  } else {
    DrawList(e);
    RunBrowser(e);
  }

  // Exit steps.
  e->CurrentList.reset();
  e->currentRecord = nullptr;
  if (e->returnToStartDirectory) e->fs->ChangeDirectory(e->startDirectory);
  if (e->mouse.mousePresent) e->mouse.MouseOff();
  e->terminal->SetCursorShape(e->screen.savedCursorShape);
  e->terminal->SetTextAttr(7);
  e->terminal->ClearScreen();
  e->terminal->Flush();
  return 0;
}

std::vector<std::string> ExitBanner() {
  return {
      BannerLine(),
      kCreditsLine,
      "",
      "This program comes with no warranty. You may use, copy and share it",
      "under the terms given in the files that come with it.",
  };
}

}  // namespace kestra
