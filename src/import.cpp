#include "import.h"

#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cartdb.h"
#include "ending.h"
#include "names.h"
#include "platform.h"
#include "report.h"
#include "stellafile.h"
#include "stellalist.h"
#include "stellarecord.h"
#include "written.h"

namespace {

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
  size_t Broken = 0;
  At.Set(File, "import", File, &At.Record_Line);
  for (;;) {
    At.Record_Line = Reader.Line_Reached();  // where the next record is looked for
    const Stella_Reader::Result Got = Next_Unbroken(Reader, File, Stella, Said, Broken);
    if (Got == Stella_Reader::End) {
      break;
    }
    if (Got == Stella_Reader::Without_Md5) {
      continue;
    }
    const unsigned long Line = At.Record_Line = Stella.Line;
    // Named as Stella's audit of ROMs names an image: its cartridge name.
    Image_Name.assign(Stella.Value(Stella_Key::Name)).append(".bin");
    From_Stella_Record(Stella, Image_Name, Made);
    if (!Made.Why.empty()) {
      Add_Report_Line(Said, File, Line, 0, "", Made.Refused_Key, " ",
                      Quoted{Made.Refused_Value}, " ", Made.Why, ": no record");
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
      continue;
    }
    Lines.push_back(Line);
    Add_Record_Text(Made.Comment, Made.Record, Eol, Out);
  }
  Said.Write_Out();
  Out.Write_Out();
  if (Reader.Read_Failed()) {
    return End_On_Read_Error(stderr, File);
  }
  return Broken == 0 ? 0 : 1;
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
