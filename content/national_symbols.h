// Allowed-symbols files ("*.sbl"): which bytes from 0x7F up may stand in the texts of a configuration.
//
// A file is Windows-1251 text of exactly four lines: the title of the character set, its version, the
// holder of the rights, and the national characters (every byte of line 4 is allowed; no case folding,
// order does not matter). Files lie in the program's folder, or in the installed data folder. The
// window (or the command line) keeps the list it shows and the remembered choice; these functions do
// the file system work and give texts to show, so that no window code is needed here.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/check_context.h"
#include "engine/run_observer.h"

namespace qw {

// One listed file: the name the list shows and where the file lies.
struct SymbolFileEntry {
  std::string name;            // file name without folder, UTF-8
  std::filesystem::path path;  // its folder joined with the name
};

// The four lines of an accepted file, Windows-1251.
struct SymbolsFile {
  std::string title;
  std::string version;
  std::string rights;
  std::string characters;
};

// The outcome of reading a file: the file when it was read and has four lines, otherwise the warning
// text (Windows-1251) to show in a box.
struct SymbolsFileRead {
  std::optional<SymbolsFile> file;
  std::string warning;
};

// The lines of a text as the platform's string lists read them: CR LF, a lone CR and a lone LF each end
// a line (LF CR is two breaks); a break at the very end adds no empty line; an empty text has no line.
std::vector<std::string> SplitTextLines(std::string_view text);

// The file's contents when they are exactly four lines.
std::optional<SymbolsFile> ParseSymbolsFile(std::string_view bytes);

// Reads and parses the file at path. Only a regular file is read (a folder or device named *.sbl
// would never end or never open).
SymbolsFileRead ReadSymbolsFile(const std::filesystem::path& path);

// The text of the `Symbols` label: title, ", Версия ", version, ", Copyright (C) ", rights.
std::string SymbolsHeader(const SymbolsFile& file);

// The "*.sbl" files of the folders, in the folders' order and within a folder sorted by name without
// regard to case, as a Windows file listing gives them. The extension is matched in any letter case,
// so Russian.SBL is listed on Linux as well. A name found in an earlier folder hides the same name in
// a later one. Folders that do not exist or cannot be read add nothing.
std::vector<SymbolFileEntry> ListSymbolFiles(const std::vector<std::filesystem::path>& folders);

// Appends the entries of `found` whose names the list does not hold yet. The list is never emptied:
// names of files that have gone stay listed, as the drop-down list keeps them until the program ends.
void MergeSymbolFiles(std::vector<SymbolFileEntry>& list, const std::vector<SymbolFileEntry>& found);

// The index of the first entry whose name equals the remembered name without regard to case (Latin
// and Cyrillic), or -1; an empty remembered name matches nothing.
int FindSymbolFile(const std::vector<SymbolFileEntry>& list, std::string_view rememberedUtf8);

// The national characters list of a check run: line 4 of the chosen file. When the file cannot be read
// or does not have four lines the observer shows the warning once and the list is empty, so that every
// byte from 0x7F up other than the five always-allowed signs is reported; the run goes on. An empty
// path means that no file is chosen: the list is empty and nothing is shown.
std::string LoadNationalCharacters(const std::filesystem::path& file, RunObserver& observer);
// The same, into ctx.national_chars, warning through ctx.observer.
void LoadNationalCharacters(CheckContext& ctx, const std::filesystem::path& file);

// Where allowed-symbols files are looked for, in this order: the folder of the running executable;
// the installed data folder <prefix>/share/quorvane-wizard beside the executable's bin folder, when it
// exists; and the data folder named at build time by QW_DATA_DIR, when defined and existing.
std::vector<std::filesystem::path> ProgramDataFolders();

}  // namespace qw
