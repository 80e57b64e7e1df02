#include "editor/startup.h"

#include <algorithm>

#include "editor/browser.h"
#include "editor/desc_chars.h"
#include "editor/command_line.h"
#include "editor/editor.h"
#include "editor/external_commands.h"
#include "editor/load_save.h"
#include "library/settings/list_settings.h"
#include "library/platform/country.h"
#include "library/platform/file_system.h"
#include "library/settings/settings.h"
#include "library/terminal/terminal.h"
#include "library/text/code_page.h"
#include "library/text/text_codec.h"
#include "library/text/text_helpers.h"

namespace kestra {

const char kDefaultDelimiters[] = ",.();:-!?/[]{}+*='`\"@%&$_\x9C";

void ComputeRowGeometry(Editor* e) {
  e->view.descStartColumn = int(e->settings.formats.DatePattern().size() +
                           e->settings.formats.TimePattern().size()) + 25;
  // A terminal narrower than the fixed columns still gets a window of one.
  e->view.descWindowWidth = std::max(e->screen.screenColumns - e->view.descStartColumn, 1);
  e->view.RowTemplate = "%-12s %s %s %s %-" + std::to_string(e->view.descWindowWidth) + "s";
}

bool StartEditor(Editor* e, const CommandLine& cl) {
  EditorServices& io = e->services;
  // Library start-up: formats from the locale, then the screen.
  CountryInfo country;
  const bool country_ok = e->settings.useLocale && ReadLocaleCountry(&country);
  e->settings.formats.InitFormats(country, country_ok);
  e->screen.InitScreen();
  // After a resize, whatever waits is drawn on the list laid out anew.
  e->screen.redrawBehind = [e]() { RedrawScreen(e); };

  e->settings.askBeforeSaving = !cl.dontAsk;
  if (cl.mono) e->screen.monoDisplay = true;
  const int start_directory_result =
      cl.path.empty() ? kDosOk : io.fs->ChangeDirectory(cl.path);

  std::string code_page_message;
  {
    LoadedSettings loaded = LoadSettings(io.fs, *io.env, nullptr);
    const SettingsStore& store = *loaded.Store;
    if (loaded.IniFound) e->settings.formats.ReadFormatSettings(store);
    ReadListSettings(store, &e->settings.listSettings);
    code_page_message = ReadCodePageSetting(store, &e->settings.listSettings.CodePages);
    e->screen.ReadViewerSettings(store, *io.env);
    ReadDriveSettings(e, store);
    e->screen.ReadColourSettings(store, e->screen.monoDisplay);
    e->mouse.ReadMouseSettings(store);
    if (e->mouse.useMouse) e->mouse.MouseReset();
    e->settings.wordDelimiters =
        CutTo(" " + store.GetString("misc", "delimiters", kDefaultDelimiters), kMaxText);
    e->settings.pasteMovesToNextIndex =
        store.GetChar("misc", "pastemovestonextindex", 'y') == 'y';
    e->line.overstrikeMode = store.GetString("", "editmode", "overstrike") == "overstrike";
  }  // the settings store is freed here

  ComputeRowGeometry(e);
  e->modified = false;
  e->pasteBuffer.clear();
  e->screen.DrawScreen(0, 0, 0, 0);
  if (cl.help) e->screen.ShowHelp();
  if (!code_page_message.empty()) e->screen.ShowMessage(code_page_message, false, false);
  if (start_directory_result != kDosOk)
    e->screen.ShowMessage(DecodeName(cl.path, ListCodePage(*e)) +
                              Cp437Chars(" not found. Directory remains unchanged."),
                          false, false);
  LoadDirectory(e, ListingError::kLeaveToCaller);
  if (e->view.CurrentList->FindError != kDosOk) {
    e->screen.ShowMessage(
        Cp437Chars("Drive ") + DecodeName(cl.path, ListCodePage(*e)) + Cp437Chars(" not ready, exiting (key)."),
        false, false);
    e->returnToStartDirectory = true;
    return false;
  }
  DrawList(e);
  return true;
}

void FinishEditor(Editor* e, const std::string& start_directory) {
  Terminal* t = e->services.terminal;
  e->view.CurrentList.reset();
  e->view.currentRecord = nullptr;
  if (e->returnToStartDirectory) e->services.fs->ChangeDirectory(start_directory);
  if (e->mouse.mousePresent) e->mouse.MouseOff();
  t->SetCursorShape(e->screen.savedCursorShape);
  t->SetTextAttr(7);
  t->ClearScreen();
  t->Flush();
}

int RunEditor(Editor* e, const CommandLine& cl) {
  // Where ESC and Alt-Q return to.
  const std::string start_directory = e->services.fs->CurrentDirectory();
  if (StartEditor(e, cl)) RunBrowser(e);
  FinishEditor(e, start_directory);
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
