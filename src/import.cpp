#include "import.h"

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
#include "stellafile.h"
#include "stellalist.h"
#include "stellarecord.h"
#include "written.h"

namespace {

// What the import did with the records of the list: those printed, those left
// out, by why, and those printed with the default type for want of an image.
struct Import_Counts {
  size_t Printed = 0;
  size_t Unfit_Names = 0;     // that no record can hold
  size_t Unfit_Values = 0;    // of other keys
  size_t Second_Records = 0;  // of one property file
  size_t Broken = 0;          // passed over for the list's problems
  size_t Without_Md5 = 0;
  size_t Type_Unread = 0;

  size_t Left_Out() const {
    return Unfit_Names + Unfit_Values + Second_Records + Broken + Without_Md5;
  }
};

// Adds to Said "N One" or "N Many", after a comma where it is not the First
// part; nothing for none.
void Add_Count(Report_Text& Said, size_t Count, std::string_view One,
               std::string_view Many, bool& First) {
  if (Count == 0) {
    return;
  }
  Said.Add(First ? "" : ", ");
  First = false;
  Append(Said, static_cast<unsigned long long>(Count));
  Said.Add(' ');
  Said.Add(Count == 1 ? One : Many);
}

// The last line of an import that read the list File through.
void Tell_Counts(Report_Text& Said, const char* File, const Import_Counts& Counts) {
  const size_t Left_Out = Counts.Left_Out();
  if (Counts.Printed == 0 && Left_Out == 0) {
    Said.Add("romforge: no Stella record in ");
    Append(Said, Shown{File});
    Said.Add('\n');
    return;
  }
  Said.Add("romforge: ");
  Append(Said, static_cast<unsigned long long>(Counts.Printed));
  Said.Add(Counts.Printed == 1 ? " record printed" : " records printed");
  if (Left_Out > 0) {
    Said.Add(", ");
    Append(Said, static_cast<unsigned long long>(Left_Out));
    Said.Add(" left out (");
    bool First = true;
    Add_Count(Said, Counts.Unfit_Names, "name no record can hold",
              "names no record can hold", First);
    Add_Count(Said, Counts.Unfit_Values, "value no record can hold",
              "values no record can hold", First);
    Add_Count(Said, Counts.Second_Records, "second record of one property file",
              "second records of one property file", First);
    Add_Count(Said, Counts.Broken, "problem of the list", "problems of the list",
              First);
    Add_Count(Said, Counts.Without_Md5, "no MD5", "no MD5", First);
    Said.Add(')');
  }
  if (Counts.Type_Unread > 0) {
    Said.Add("; ");
    Append(Said, static_cast<unsigned long long>(Counts.Type_Unread));
    Said.Add(" typed ");
    Said.Add(Fields[Cartridge_Type].Default);
    Said.Add(
        " for want of an image: in a folder of the images, romforge --scan=FILE "
        "reads each type from its image");
  }
  Said.Add('\n');
}

int Import(const char* File, Report_Text& Out, Report_Text& Said, Progress& At) {
  const Opened_List List_File(File);
  if (List_File.File == nullptr) {
    return End_On_Unread_List(File, List_File.Failure);
  }
  const std::string_view Eol = Native_Line_End();
  // Each record is printed as it is read: a list of any length takes no more
  // memory than its bytes and the names of its property files.
  Stella_Reader Reader(List_File.File);
  Stella_Record Stella;
  std::string Image_Name;
  Stella_Import Made;
  Written_Files Property_Files;
  std::vector<unsigned long> Lines;  // of the records printed, by their place
  Import_Counts Counts;
  At.Set(File, "import", File, &At.Record_Line);
  for (;;) {
    At.Record_Line = Reader.Line_Reached();  // where the next record is looked for
    const Stella_Reader::Result Got =
        Next_Unbroken(Reader, File, Stella, Said, Counts.Broken);
    if (Got == Stella_Reader::End) {
      break;
    }
    if (Got == Stella_Reader::Without_Md5) {
      ++Counts.Without_Md5;
      continue;
    }
    const unsigned long Line = At.Record_Line = Stella.Line;
    // Named as Stella's audit of ROMs names an image: its cartridge name.
    Image_Name.assign(Stella.Value(Stella_Key::Name)).append(".bin");
    From_Stella_Record(Stella, Image_Name, Made);
    if (!Made.Why.empty()) {
      Add_Report_Line(Said, File, Line, 0, "", Made.Refused_Key, " ",
                      Quoted{Made.Refused_Value}, " ", Made.Why, ": no record");
      ++(Made.Refused_Key == Fields[Cartridge_Image].Key ? Counts.Unfit_Names
                                                         : Counts.Unfit_Values);
      continue;
    }
    // A record is known by its place: two may share a line.
    const std::string_view Base = Base_Name(Image_Name);
    const unsigned long First = Property_Files.First_Writer(Base, Lines.size() + 1);
    if (First != Lines.size() + 1) {
      Add_Report_Line(Said, File, Line, 0, "", Quoted{Image_Name},
                      " would write the property file ",
                      Quoted{Property_File_Name(Base)}, " of the record at line ",
                      static_cast<unsigned long long>(Lines[First - 1]), ": no record");
      ++Counts.Second_Records;
      continue;
    }
    Lines.push_back(Line);
    Add_Record_Text(Made.Comment, Made.Record, Eol, Out);
    Counts.Type_Unread += Made.Type_Unread ? 1 : 0;
  }
  Said.Write_Out();
  Out.Write_Out();
  if (Reader.Read_Failed()) {
    return End_On_Read_Error(stderr, File);
  }
  Counts.Printed = Lines.size();
  // After the records, where both go to one terminal.
  std::fflush(stdout);
  Tell_Counts(Said, File, Counts);
  Said.Write_Out();
  // A list of no record at all is not a Stella list, or not the one meant.
  return Counts.Broken == 0 && Counts.Printed + Counts.Left_Out() > 0 ? 0 : 1;
}

}  // namespace

int Import_Stella_List(const char* File) {
  // Standard output is records, to be appended to the database: what ends the
  // run goes to standard error.
  Progress At;
  At.Set(File, "read", File);
  // Records go out whole, a piece of the list at a time: where memory runs
  // out, those made so far go out too, and no record is cut.
  Report_Text Out(stdout);
  Report_Text Said(stderr);  // most runs tell nothing, and take no room for it
  if (!Hold_Memory_For_The_End()) {
    return End_Without_Memory(stderr, At);
  }
  try {
    return Import(File, Out, Said, At);
  } catch (const std::bad_alloc&) {
    Out.Write_Out();
    Said.Write_Out();
    return End_Without_Memory(stderr, At);
  }
}
