#include "onerom.h"

#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cartdb.h"
#include "ending.h"
#include "fields.h"
#include "names.h"
#include "platform.h"
#include "report.h"
#include "romimage.h"
#include "vcsfile.h"

namespace {

// Names on standard error the type read from the image that Image_Field names,
// where it is in the current folder; for a ROM the database has no record of.
void Tell_Image_Type(std::string_view Image_Field) {
  std::vector<Folder_Entry> Entries;
  if (!Folder_Entries(Entries)) {
    return;
  }
  Folder_Images In_Folder(Entries);
  const std::string* Name = In_Folder.Find(Image_Field);
  Image_Reader Reader;
  if (Name == nullptr || Names_A_Device_Here(*Name) ||
      Reader.Read(Name->c_str()) != Image_Reader::Whole) {
    return;
  }
  const Type_Guess Guess = Guess_Type(Reader.Bytes());
  std::fflush(stdout);
  std::fprintf(stderr,
               "romforge: the image %s is %zu bytes%s; the property file has the "
               "default type %s\n",
               Quoted_Text(*Name).c_str(), Reader.Bytes().size(), Guess.How.c_str(),
               Fields[Cartridge_Type].Default);
}

}  // namespace

bool Format_Filename(std::string& filename) {
  if (Holds_Path(filename)) {
    return false;
  }
  filename.resize(Base_Name(filename).size());
  return true;
}

namespace {

// The single-ROM run, but for a lack of memory.
int Make_One(const char* Typed) {
  ConfigDataStruct ConfigData;
  std::string BinFilename = Typed;
  if (!Format_Filename(BinFilename)) {
    return End_With(stdout, Path_Refused);
  }
  // An .a26 image is found, and defaulted, by the name as typed.
  const std::string_view Typed_Image = Has_Extension(Typed, ".a26")
                                           ? Without_Trailing_Spaces(Typed)
                                           : std::string_view();
  Record_Problem Problem;
  switch (Get_Config_Data(BinFilename, ConfigData, Problem, Typed_Image,
                          Whole_Base_Name(Typed))) {
    case Lookup::Found:
      // The record's own spelling names the file, as the batch names it: never
      // a second file of one cartridge where names differ in case.
      BinFilename = Base_Name(ConfigData.Cart_Image);
      break;
    case Lookup::Defaults:
      std::printf(
          "\nWarning: No data found in ROMFORGE.CFG, so default VCS file will be "
          "generated.");
      std::printf(
          "\n         Please verify that cartridge Name, Image and Type are correct.\n");
      std::fflush(stdout);  // in its place before the lines on standard error
      {
        const std::string Key = Lookup_Key(BinFilename);
        const std::string Typed_With_Bin = std::string(Typed) + ".bin";
        Report_Text Told(stderr);
        Append(Told, "romforge: no record of ROMFORGE.CFG has the image ");
        if (!Typed_Image.empty()) {
          Append(Told, Quoted{Typed_Image});
          Append(Told, " or ");
        }
        Append(Told, Quoted{Key});
        Told.Add('\n');
        if (Dot_In_Name(Typed)) {
          Append(Told,
                 "romforge: a name with a dot is given with its extension: romforge ");
          Append(Told, Quoted{Typed_With_Bin});
          Told.Add('\n');
        }
        Told.Write_Out();
      }
      Tell_Image_Type(ConfigData.Cart_Image);
      break;
    case Lookup::Name_Too_Long:
      return End_With(stdout, "\nThe filename must not be longer than " +
                                  std::to_string(Max_Base_Name) + " characters.\n");
    case Lookup::No_Database:
      return End_On_Missing_Database(stdout, Database_Name);
    case Lookup::Problem:
      return End_On_Problem(stdout, Database_Name, Problem);
  }
  const Made_File Made = Make_VCS_File(BinFilename, ConfigData);
  if (Made.Done != Made_File::Created) {
    return End_On_Not_Created(Made);
  }
  std::printf("\n");
  return 0;
}

}  // namespace

int Make_One_Property_File(const char* Typed) {
  if (!Hold_Memory_For_The_End()) {
    return End_Without_Memory(stdout, Progress());
  }
  try {
    return Make_One(Typed);
  } catch (const std::bad_alloc&) {
    return End_Without_Memory(stdout, Progress());
  }
}
