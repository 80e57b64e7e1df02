// Finding the two settings files and reading them into one store.

#include "library/settings/settings.h"

#include "library/platform/paths.h"

namespace kestra {

namespace {

constexpr char kFourDosName[] = "4DOS.INI";
constexpr char kKestraName[] = "KESTRA.INI";

/// Reads the file at path into contents. True when it could be read.
bool ReadPath(FileSystem* fs, const std::string& path, std::string* contents,
              std::string* found_path) {
  contents->clear();
  if (fs->ReadFile(path, contents) != kDosOk) return false;
  *found_path = path;
  return true;
}

/// Looks for a file called name, in any case, in dir and reads it. An empty
/// dir means the current directory.
bool ReadFromDirectory(FileSystem* fs, std::string dir, std::string_view name,
                       std::string* contents, std::string* found_path) {
  if (dir.empty()) dir = fs->CurrentDirectory();
  std::string stored = FindNameIgnoringCase(fs, dir, name, true);
  if (stored.empty()) return false;
  return ReadPath(fs, JoinPath(dir, stored), contents, found_path);
}

/// 4DOS.INI: beside COMSPEC (or in the current directory when COMSPEC
/// names no directory), else at the root.
bool FindFourDos(FileSystem* fs, const Environment& env, std::string* contents,
                 std::string* found_path, SettingsOrigin* origin) {
  std::string comspec = env.Get("COMSPEC");
  std::string dir = comspec.empty() ? std::string() : SplitPath(comspec).Dir;
  *origin = dir.empty() ? SettingsOrigin::kCurrentDirectory
                        : SettingsOrigin::kComspecDirectory;
  if (ReadFromDirectory(fs, dir, kFourDosName, contents, found_path))
    return true;
  *origin = SettingsOrigin::kRoot;
  return ReadFromDirectory(fs, "/", kFourDosName, contents, found_path);
}

/// KESTRA.INI: the program's directory, $KESTRA, the current directory and
/// PATH, then the user's configuration directory. The first one that can
/// be read wins.
bool FindKestra(FileSystem* fs, const Environment& env, std::string* contents,
                std::string* found_path, SettingsOrigin* origin) {
  std::string program = env.ProgramPath();
  if (!program.empty()) {
    std::string dir = SplitPath(program).Dir;
    *origin = SettingsOrigin::kProgramDirectory;
    if (!dir.empty() &&
        ReadFromDirectory(fs, dir, kKestraName, contents, found_path))
      return true;
  }

  std::string kestra = env.Get("KESTRA");
  *origin = SettingsOrigin::kKestraVariable;
  if (!kestra.empty() &&
      ReadFromDirectory(fs, kestra, kKestraName, contents, found_path))
    return true;

  // The search along PATH looks in the current directory first.
  std::string along_path = SearchAlongPath(fs, env, kKestraName);
  if (!along_path.empty() && ReadPath(fs, along_path, contents, found_path)) {
    *origin = SplitPath(along_path).Dir == fs->CurrentDirectory()
                  ? SettingsOrigin::kCurrentDirectory
                  : SettingsOrigin::kPath;
    return true;
  }

  std::string config = env.Get("XDG_CONFIG_HOME");
  if (config.empty()) {
    std::string home = env.Get("HOME");
    if (!home.empty()) config = JoinPath(home, ".config");
  }
  *origin = SettingsOrigin::kConfigDirectory;
  if (!config.empty() &&
      ReadFromDirectory(fs, JoinPath(config, "kestra"), kKestraName, contents,
                        found_path))
    return true;
  return false;
}

}  // namespace

LoadedSettings LoadSettings(FileSystem* fs, const Environment& env,
                            std::string* messages) {
  LoadedSettings loaded;
  loaded.Store = std::make_unique<SettingsStore>();
  std::string contents;

  if (FindFourDos(fs, env, &contents, &loaded.FourDosPath,
                  &loaded.FourDosOrigin))
    loaded.Store->ReadText(contents, loaded.FourDosPath, messages,
                           loaded.FourDosOrigin);

  if (FindKestra(fs, env, &contents, &loaded.KestraPath,
                 &loaded.KestraOrigin)) {
    loaded.IniFound = true;
    loaded.Store->ReadText(contents, loaded.KestraPath, messages,
                           loaded.KestraOrigin);
  }
  return loaded;
}

}  // namespace kestra
