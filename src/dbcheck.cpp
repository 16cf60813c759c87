#include "dbcheck.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cartdb.h"
#include "checkreport.h"
#include "ending.h"
#include "judges.h"
#include "names.h"
#include "platform.h"
#include "romimage.h"
#include "written.h"

namespace {

// The images of the current folder, to hold the types of the records whose
// image is there to them: the folder is listed once, and only a record whose
// image is there costs a read.
struct Images_Here {
  explicit Images_Here(const std::vector<Folder_Entry>& Entries) : In_Folder(Entries) {}
  Folder_Images In_Folder;
  Image_Reader Reader;
  const std::string* At_Hand = nullptr;  // the image of the record at hand
};

// Judges each line in the place the pairing gives it.
void Judge_Placed(const Placement& Placed, Written_Files& Written, Images_Here& Images,
                  Check_Report& Report) {
  // A stray line inside a record leaves it the record at hand.
  const std::string* Image = Images.At_Hand;
  if (Placed.Role != Placement::Out_Of_Step || Placed.Cause != Step_Cause::Stray) {
    Images.At_Hand = nullptr;
  }
  // A first line names the image, a second line gives the type held to it.
  const std::string_view Judged = Judge_Placed_Line(Placed, Written, Report);
  if (Placed.Role == Placement::First_Line && !Judged.empty() &&
      !Images.In_Folder.Empty()) {
    Images.At_Hand = Images.In_Folder.Find(Judged);
    const std::string* Other =
        Images.At_Hand == nullptr ? Images.In_Folder.Find_Other(Judged) : nullptr;
    if (Other != nullptr) {
      Judge_Other_Image(Placed.Line, Judged, *Other, Report);
    }
  } else if (Placed.Role == Placement::Second_Line && Image != nullptr) {
    Judge_Type_Of_Image(Placed.Line, Judged, *Image, Images.Reader, Report);
  }
}

// Walks the database as the batch run does, a record of two data lines after
// another, and reports what it finds in the order of the lines; Records gets
// the number of records. False, with the problem in Unreadable, where the
// database cannot be read at all.
bool Walk(Cart_Database& romforge_cfg, Check_Report& Report, unsigned long& Records,
          Record_Problem& Unreadable) {
  std::vector<Folder_Entry> Entries;
  Folder_Entries(Entries);
  Images_Here Images(Entries);
  Entries = std::vector<Folder_Entry>();
  Record_Pairing Pairing;
  Written_Files Written;
  Taken_Fields Taken;  // filled anew for each line, as far as it has fields
  Placement Placed[Most_Placements];
  std::string_view Text;
  Text_Reader::Result Got;
  while ((Got = Next_Database_Line(romforge_cfg, Text)) == Text_Reader::Line) {
    Line_At_Hand Line{Text, romforge_cfg.Line_Number,
                      &romforge_cfg.Reader.Crs_Dropped()};
    if (!Is_Line_Of_Data(Text)) {
      Pairing.Watch_Comment(Line);
      continue;
    }
    Take(Text, Taken);
    size_t Count = Pairing.Place(Line, Taken, Placed);
    for (size_t Index = 0; Index < Count; ++Index) {
      Judge_Placed(Placed[Index], Written, Images, Report);
    }
  }
  // What ended the reading, as the batch run would stop there, and what the end
  // of the data leaves open. A database that cannot be read at all is no report.
  size_t Count = Pairing.Settle_At_End(Got == Text_Reader::End, Placed);
  for (size_t Index = 0; Index < Count; ++Index) {
    Judge_Placed(Placed[Index], Written, Images, Report);
  }
  Records = Pairing.Records();
  Record_Problem Problem;
  if (Line_Problem(romforge_cfg, Got, Problem)) {
    if (romforge_cfg.Line_Number == 0 && Problem.Kind == Read_Error) {
      Unreadable = Problem;
      return false;
    }
    Report.Error(Problem);
    return true;
  }
  if (Pairing.Unfinished(Problem)) {
    Report.Error(Problem);
  }
  long long Ignored = romforge_cfg.Reader.Bytes_After_End_Mark();
  if (Ignored > 0) {
    unsigned long Mark_Line =
        romforge_cfg.Line_Number + (romforge_cfg.Reader.Last_Line_Ended() ? 1 : 0);
    Report.Warning(After_End_Mark, Mark_Line, 0, "the ",
                   static_cast<unsigned long long>(Ignored),
                   (Ignored == 1 ? " byte after the end mark 0x1A is ignored"
                                 : " bytes after the end mark 0x1A are ignored"));
  }
  return true;
}

}  // namespace

int Check_Database(const char* Name) {
  Cart_Database romforge_cfg;
  romforge_cfg.Name = Name;
  Check_Report Report(Name);
  Progress At;
  At.Set(Name, "check", Name, &romforge_cfg.Line_Number);
  unsigned long Records = 0;
  if (!Hold_Memory_For_The_End()) {
    return End_Without_Memory(stdout, At);
  }
  try {
    if (!Open_Database(romforge_cfg)) {
      return End_On_Missing_Database(stdout, Name);
    }
    Record_Problem Unreadable;
    if (!Walk(romforge_cfg, Report, Records, Unreadable)) {
      return End_On_Problem(stdout, Name, Unreadable);
    }
  } catch (const std::bad_alloc&) {
    // What is found so far still goes out; the check cannot go on without
    // memory, and never ends as a crash.
    Report.Write_Out();
    return End_Without_Memory(stdout, At);
  }
  Report.Add_Summary(Records);
  Report.Write_Out();
  return Report.Has_Errors() ? 1 : 0;
}
