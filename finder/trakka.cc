#include "finder/trakka.h"

#include <cstdio>
#include <cstdlib>

#include "finder/catalog/catalog_file_system.h"
#include "finder/catalog/catalog_run.h"
#include "finder/catalog/narrowing.h"
#include "finder/finder_options.h"
#include "finder/listing.h"
#include "finder/output.h"
#include "finder/read_ahead.h"
#include "finder/usage.h"
#include "finder/walk.h"
#include "library/settings/drive_settings.h"
#include "library/program/fatal_error.h"
#include "library/listing/formats.h"
#include "library/settings/list_settings.h"
#include "library/platform/break_flag.h"
#include "library/platform/country.h"
#include "library/platform/drives.h"
#include "library/platform/environment.h"
#include "library/platform/locale_charset.h"
#include "library/platform/output_descriptor.h"
#include "library/platform/paths.h"
#include "library/platform/real_file_system.h"
#include "library/settings/settings.h"
#include "library/terminal/console.h"
#include "library/terminal/terminal_guard.h"
#include "library/terminal/tty_key_source.h"
#include "library/text/code_page.h"
#include "library/program/version.h"

namespace kestra {

namespace {

// The screen size assumed when the terminal does not tell its own.
constexpr int kDefaultRows = 25;
constexpr int kDefaultColumns = 80;

// The error number a failed write of standard output ends the run with.
constexpr int kWriteFaultStatus = 101;

// What the exit handling needs to know about the run.
struct RunState {
  Output* out = nullptr;
  bool Scanning = false;
};
RunState g_run;

// Every early end of a run comes here: a break, a closed pipe or a failed
// write. It never returns.
[[noreturn]] void EndRun(RunEnd why) {
  RestoreTerminal();
  switch (why) {
    case RunEnd::kBreak:
      if (g_run.out != nullptr && g_run.Scanning) {
        g_run.out->EndLine();
        g_run.out->WriteFinalLine(" EXITING - User broke out of program.");
        g_run.out->WriteFinalLine("");
      } else if (g_run.out != nullptr) {
        g_run.out->WriteFinalLine("");
      }
      std::_Exit(255);
    case RunEnd::kPipeClosed:
      std::_Exit(0);
    case RunEnd::kWriteFailed:
      fprintf(stderr, "Runtime error %d: disk write error on standard output\n",
              kWriteFaultStatus);
      std::_Exit(kWriteFaultStatus);
  }
  std::_Exit(255);
}

// Before a fatal error's message: what was listed comes out first, and the
// terminal gets its mode back.
void BeforeFatalError() {
  RestoreTerminal();
  if (g_run.out != nullptr) g_run.out->WriteFinalLine("");
}

void WriteLines(Output* out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) out->WriteLine(line);
}

// Loads the settings files, showing any message they cause.
LoadedSettings LoadAndReport(FileSystem* fs, const Environment& env,
                             Output* out) {
  std::string messages;
  LoadedSettings loaded = LoadSettings(fs, env, &messages);
  size_t start = 0;
  while (start < messages.size()) {
    size_t end = messages.find('\n', start);
    if (end == std::string::npos) end = messages.size();
    std::string line = messages.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The message quotes a line of a settings file and names the file.
    if (!line.empty()) out->WriteLine(out->SettingsText(line));
    start = end + 1;
  }
  return loaded;
}

}  // namespace

int RunTrakka(const std::string& argv0, const std::vector<std::string>& args) {
  InstallBreakHandler();
  RealFileSystem fs;
  RealEnvironment env(argv0);

  // Paged output: console or redirected, and the console's own settings.
  const bool console = IsTerminal(kStandardOutput);
  const bool utf8_locale = LocaleIsUtf8();
  Output out(kStandardOutput, console, ChooseCharset(console, utf8_locale));
  out.SetEndHandler(EndRun);
  g_run.out = &out;
  SetFatalErrorHook(BeforeFatalError);

  Formats formats;
  CountryInfo country;
  const bool country_ok = ReadLocaleCountry(&country);
  formats.InitFormats(country, country_ok);
  ListSettings list_settings;
  FinderOptions opts;
  int rows = kDefaultRows, columns = kDefaultColumns;
  if (console) {
    TerminalSize(kStandardOutput, &rows, &columns);
    LoadedSettings loaded = LoadAndReport(&fs, env, &out);
    formats.ReadFormatSettings(*loaded.Store);
    ReadListSettings(*loaded.Store, &list_settings);
  opts.NestedLimit = NestedLimitSetting(*loaded.Store);
    out.HilightMore = loaded.Store->GetChar("trakka", "hilightmore", 'y') == 'y';
    opts.PageOutput = loaded.Store->GetChar("trakka", "dopage", 'n') == 'y';
  }
  out.PageLength = rows - 1;

  const std::string saved_dir = fs.CurrentDirectory();

  if (IsUsageRequest(args)) {
    WriteLines(&out, UsageLines());
    out.Flush();
    return 0;
  }
  const size_t option_count = ReadOptions(args, !console, &opts);
  opts.DescSearchByCharacters = utf8_locale;
  if (opts.WantsHelp) {
    WriteLines(&out, UsageLines());
    out.Flush();
    return 0;
  }
  if (opts.WantsVersion) {
    WriteLines(&out, VersionLines("trakka"));
    out.Flush();
    return 0;
  }
  if (args.size() - option_count > kMaxPatterns) {
    out.WriteLine(TooManyFilenamesMessage());
    out.Flush();
    return 255;
  }

  LoadedSettings loaded = LoadAndReport(&fs, env, &out);
  if (loaded.IniFound) formats.ReadFormatSettings(*loaded.Store);
  ReadListSettings(*loaded.Store, &list_settings);
  opts.NestedLimit = NestedLimitSetting(*loaded.Store);
  const std::string code_page_message =
      ReadCodePageSetting(*loaded.Store, &list_settings.CodePages);
  // The message quotes the setting's value.
  if (!code_page_message.empty())
    WriteAll(kStandardError, out.SettingsText(code_page_message) + "\n");
  out.SetNamePage(list_settings.CodePages.Fixed());
  if (opts.ShowHidden) list_settings.ShowHidden = true;
  if (loaded.Store->GetChar("Finder", "diz", 'y') == 'n') opts.TakeDiz = false;

  // Recording or dropping a tree takes one directory, never a pattern.
  Output errors(kStandardError, IsTerminal(kStandardError),
                ChooseCharset(IsTerminal(kStandardError), utf8_locale));
  const std::string catalog_path = CatalogFilePath(*loaded.Store, env);
  if (opts.Record || opts.DropRecord) {
    const std::string dir = option_count < args.size()
                                ? NormalizePath(saved_dir, args[option_count])
                                : saved_dir;
    int status = 0;
    if (opts.DropRecord) {
      status = DropTree(&fs, catalog_path, dir, opts, &out, &errors);
    } else {
      // "-k -x" searches the trees recorded from fixed drives.
      DriveTable drives;
      BuildDriveTable(&fs, *loaded.Store, &drives);
      const Drive* drive = drives.DriveOfPath(dir == "/" ? dir : dir + "/");
      status = RecordTree(&fs, catalog_path, dir, opts, drive != nullptr && drive->Fixed,
                          &out, &errors);
    }
    out.Flush();
    errors.Flush();
    return status;
  }

  opts.StartDir.clear();
  ReadFilenameArguments(args, option_count, saved_dir, &opts);
  if (opts.StartDir.empty()) opts.StartDir = saved_dir;

  // A search of the catalog walks the recorded trees instead of the disk.
  CatalogStore catalog;
  std::unique_ptr<CatalogFileSystem> recorded;
  if (opts.FromCatalog) {
    if (!OpenCatalogForSearch(&fs, catalog_path, &catalog, &errors)) {
      errors.Flush();
      return 1;
    }
    recorded = std::make_unique<CatalogFileSystem>(&catalog);
    // The index names the directories that can add a line; the others
    // are not read.
    std::optional<std::unordered_set<int64_t>> needed;
    if (!NarrowedDirectories(&catalog, opts, &needed)) {
      errors.WriteLine(CatalogOpenMessage(CatalogOpen::kNotCatalog, catalog_path));
      errors.Flush();
      return 1;
    }
    recorded->Restrict(std::move(needed));
  }

  DriveTable drives;
  if (!opts.SubdirsOnly || opts.AllDrives || opts.FixedDrives) {
    BuildDriveTable(&fs, *loaded.Store, &drives);
    if (!opts.SubdirsOnly && !opts.StartDir.empty()) {
      const Drive* drive = drives.DriveOfPath(opts.StartDir);
      opts.StartDir = drive != nullptr ? drive->Root : "/";
    }
  }

  if (recorded != nullptr && !opts.AllDrives && !opts.FixedDrives &&
      !recorded->Holds(opts.StartDir)) {
    errors.WriteLine(catalog.failed()
                         ? CatalogOpenMessage(CatalogOpen::kNotCatalog, catalog_path)
                         : NoRecordedTreeMessage(opts.StartDir));
    errors.Flush();
    return 1;
  }

  if (!opts.BareListing) {
    const std::vector<std::string> header = HeaderLines(opts);
    WriteLines(&out, header);
    out.LineCount = int(header.size());
  }

  const ColumnWidths widths = ComputeColumnWidths(
      formats, opts.Margin ? std::optional<int>(*opts.Margin) : std::nullopt,
      console, columns);
  Listing listing(&out, &formats, widths, opts.BareListing);
  // A bare listing by name shows nothing of an entry's status, so its walk
  // need not read the status of every entry.
  const ListingDetail detail = NeedsOnlyNames(opts, list_settings)
                                   ? ListingDetail::kNamesAndTypes
                                   : ListingDetail::kFullStatus;
  // The bare listing's standard output holds paths only.
  const Charset error_charset = ChooseCharset(IsTerminal(kStandardError), utf8_locale);
  out.SetErrorCharset(error_charset);
  if (!IsTerminal(kStandardError)) out.HoldErrorLines();
  if (opts.BareListing) out.SendMessagesToStandardError(error_charset);
  // Directories are read ahead on many threads, to keep many reads in
  // flight, once reading them is slow for waiting on the disk or the
  // network; TRAKKA_THREADS (1 to 32) pins the number and starts them at
  // once.
  const ReadAheadSetting read_ahead =
      ReadAheadThreads(env.Get("TRAKKA_THREADS"));
  // The catalog is read on one thread.
  Walker walker(recorded ? static_cast<FileSystem*>(recorded.get()) : &fs, opts,
                list_settings, &listing, &out, &formats, detail,
                recorded ? ReadAheadSetting() : read_ahead);
  if (recorded) {
    walker.ReadMembersFrom(recorded->members());
    walker.ReadDizFrom(recorded->diz());
  }
  if (!walker.AllocateArchiveBuffer()) {
    out.WriteLine("");
    out.WriteLine("Fatal Error : Unable to allocate Buffer!");
    out.Flush();
    return 255;
  }

  TtyKeySource keys;
  if (console && opts.PageOutput && keys.Open()) {
    out.keys = &keys;
    out.PageOutput = true;
    // The terminal guard took the fatal-error hook; ours restores the
    // terminal as well and writes what was listed first.
    SetFatalErrorHook(BeforeFatalError);
  }

  g_run.Scanning = true;
  if (recorded != nullptr && (opts.AllDrives || opts.FixedDrives)) {
    // Every recorded tree (with -x those of fixed drives), in the order
    // they were recorded.
    for (const TreeRow& tree : recorded->Trees())
      if (opts.AllDrives || RecordedOnFixedDrive(tree, drives)) walker.ScanDirectory(tree.root);
  } else {
    walker.Search(drives);
  }
  g_run.Scanning = false;
  if (recorded != nullptr && catalog.failed()) {
    out.Flush();
    errors.WriteLine(CatalogOpenMessage(CatalogOpen::kNotCatalog, catalog_path));
    errors.Flush();
    return 1;
  }

  if (!opts.BareListing) listing.PrintTotals();
  out.Flush();
  RestoreTerminal();
  return 0;
}

}  // namespace kestra
