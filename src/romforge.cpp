#include "romforge.h"

#include <cstdio>
#include <cstring>

#include "cartdb.h"
#include "dbcheck.h"
#include "platform.h"
#include "scan.h"
#include "vcsfile.h"

namespace {

// A base name must leave room for ".BIN" in the record's name fields, where the
// defaults put it.
constexpr size_t Max_Base_Name = sizeof(ConfigDataStruct::Cart_Name) - 1 - 4;

bool Is(const char* Argument, const char* Switch) {
  return std::strcmp(Argument, Switch) == 0;
}

}  // namespace

void Print_Help() {
  std::printf("\nROMFORGE.EXE - version %s\n", Romforge_Version);
  std::printf("----------------------------\n");
  std::printf("Usage: ROMFORGE <filename>  (-h for help, or -a to generate all)\n");
  std::printf(
      "\nThis program generates VCS files compatible with the Stella emulator.\n");
  std::printf("The filename required as parameter must be the name of an Atari 2600\n");
  std::printf(
      "binary ROM file (\"BIN file\" for short). Since the .BIN extension is\n");
  std::printf(
      "assumed, you do not have to specify it within the filename parameter.\n");
  std::printf(
      "\nIf the filename specified is defined in the ROMFORGE.CFG file (which\n");
  std::printf(
      "must lie in the same directory as ROMFORGE.EXE), the VCS file associated\n");
  std::printf(
      "with the BIN file is created using the data found in the ROMFORGE.CFG\n");
  std::printf(
      "file. If there is no such data for the filename specified, the program\n");
  std::printf("creates a default VCS file, which you can edit to your liking.\n");
  std::printf("\nPlease read the ROMFORGE.TXT file for further information.\n\n");
}

int Romforge_Main(int argc, const char* const* argv) {
  ConfigDataStruct ConfigData;
  if (argc != 2 || Is(argv[1], "-h") || Is(argv[1], "/h") || Is(argv[1], "--help")) {
    Print_Help();
    return 0;
  }
  if (Is(argv[1], "--version")) {
    std::printf("romforge %s\n", Romforge_Version);
    return 0;
  }
  if (Is(argv[1], "--check")) {
    return Check_Database();
  }
  if (Is(argv[1], "--scan")) {
    return Scan_Folder();
  }
  if (Is(argv[1], "-a") || Is(argv[1], "/a")) {
    Make_All_VCS_Files(ConfigData);
    return 0;
  }
  std::string BinFilename = argv[1];
  Format_Filename(BinFilename);
  if (BinFilename.size() > Max_Base_Name) {
    Fatal("\nThe filename must not be longer than %d characters.\n",
          static_cast<int>(Max_Base_Name));
  }
  Get_Config_Data(BinFilename, ConfigData);
  Make_VCS_File(BinFilename, ConfigData);
  std::printf("\n");
  return 0;
}
