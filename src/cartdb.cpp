#include "cartdb.h"

#include <utility>

#include "platform.h"

namespace {

// Stores the values of a record's line, Line: Count values taken, of fields
// First on, where Needed are due. False, with the problem, where a value is
// too long for its field or the line has fewer than due.
bool Store_Line(ConfigDataStruct& ConfigData, const Line_At_Hand& Line, size_t First,
                size_t Needed, const std::string_view* Values, size_t Count,
                Record_Problem& Problem) {
  const size_t Stored = Count < Needed ? Count : Needed;
  for (size_t Index = 0; Index < Stored; ++Index) {
    size_t Field = First + Index;
    if (!Put_Field(ConfigData, Field, Values[Index])) {
      Problem = Field_Problem(Value_Too_Long, Line.Number, Line.Column(Values[Index]),
                              Field, Values[Index]);
      return false;
    }
  }
  if (Count < Needed) {
    Problem = Field_Problem(Missing_Field, Line.Number, Line.Column(Line.Text.size()),
                            First + Count);
    return false;
  }
  return true;
}

// The problem of a record whose image holds a path; the image stands at
// Column of the record's first line, Line.
bool Image_Holds_Path(const ConfigDataStruct& ConfigData, unsigned long Line,
                      size_t Column, Record_Problem& Problem) {
  if (!Holds_Path(ConfigData.Cart_Image)) {
    return false;
  }
  Problem = Field_Problem(Path_In_Image, Line, Column, Cartridge_Image,
                          ConfigData.Cart_Image);
  return true;
}

// Names, in the check's words, why the lines from First to Last of the database
// Name could not be read as a record where the batch run reads them out of
// step: it pairs them again from the top. Problem is left as it is where the
// pairing finds them in step.
void Name_Cause(const char* Name, unsigned long First, unsigned long Last,
                Record_Problem& Problem) {
  Cart_Database Again;
  Again.Name = Name;
  if (!Again.Reader.Open(Name)) {
    return;
  }
  Record_Pairing Pairing;
  Taken_Fields Taken;
  Placement Placed[Most_Placements];
  auto Cause_Among = [&](size_t Count) {
    for (size_t Index = 0; Index < Count; ++Index) {
      unsigned long Number = Placed[Index].Line.Number;
      if (Placed[Index].Role == Placement::Out_Of_Step && Number >= First &&
          Number <= Last) {
        Record_Problem Met = std::move(Problem);
        Problem = Step_Problem(Placed[Index]);
        Problem.Stops_As = Met.Stops_As;
        Problem.Stops_Line = Met.Stops_Line;
        Problem.Field = Met.Field;
        return true;
      }
    }
    return false;
  };
  std::string_view Text;
  Text_Reader::Result Got;
  while ((Got = Next_Database_Line(Again, Text)) == Text_Reader::Line) {
    Line_At_Hand Line{Text, Again.Line_Number, &Again.Reader.Crs_Dropped()};
    if (!Is_Line_Of_Data(Text)) {
      Pairing.Watch_Comment(Line);
      continue;
    }
    Take(Text, Taken);
    // Once a line after Last is placed, every line up to Last is settled.
    if (Cause_Among(Pairing.Place(Line, Taken, Placed)) || Line.Number > Last) {
      return;
    }
  }
  Record_Problem Open_Record;
  if (!Cause_Among(Pairing.Settle_At_End(Got == Text_Reader::End, Placed)) &&
      Got == Text_Reader::End && Problem.Kind == No_Second_Line &&
      Pairing.Unfinished(Open_Record) && Open_Record.Line == Problem.Line) {
    Problem.Commented_Line = Open_Record.Commented_Line;
  }
}

// Whether a data line's first field (up to its first semicolon or its end, less
// trailing spaces) is Key; Field is the line from its first byte that is not a
// space.
bool Field_Is(std::string_view Field, std::string_view Key) {
  if (Field.size() < Key.size() ||
      !Equal_Ignoring_Case(Field.substr(0, Key.size()), Key)) {
    return false;
  }
  std::string_view Rest = Field.substr(Key.size());
  size_t After = Rest.find_first_not_of(' ');
  return (After == std::string_view::npos || Rest[After] == ';') &&
         Key.find(';') == std::string_view::npos;  // the field ends at the first one
}

// An image the lookup looks for. A record of an image of a later tier is taken
// only where the database holds none of an earlier one; of one tier, the first.
struct Wanted_Image {
  std::string Key;
  int Tier;
};

// Which of the first Count images Wanted a data line's first field is, Field
// being the line from its first byte that is not a space; Count where none.
size_t Key_Of(std::string_view Field, const Wanted_Image* Wanted, size_t Count) {
  size_t Index = 0;
  while (Index < Count && !Field_Is(Field, Wanted[Index].Key)) {
    ++Index;
  }
  return Index;
}

// Reads, from the database reopened, the record whose first line is line Number.
Lookup Record_At(unsigned long Number, ConfigDataStruct& ConfigData,
                 Record_Problem& Problem) {
  Cart_Database romforge_cfg;
  if (!Open_Database(romforge_cfg)) {
    return Lookup::No_Database;
  }
  std::string_view CurrentLine;
  Text_Reader::Result Got;
  while ((Got = Next_Database_Line(romforge_cfg, CurrentLine)) == Text_Reader::Line) {
    if (romforge_cfg.Line_Number == Number) {
      return Retrieve_Data(CurrentLine, ConfigData, romforge_cfg, Problem)
                 ? Lookup::Found
                 : Lookup::Problem;
    }
  }
  return Line_Problem(romforge_cfg, Got, Problem) ? Lookup::Problem : Lookup::Defaults;
}

// The lookup of the record of the best of the images Wanted (Count of them,
// best first), each of which begins with Stem: Defaults where there is none.
// The database is read once, but where the best record met is not of the first
// tier: it is read again up to that record, which is then read where it stands.
Lookup Find_Record(std::string_view Stem, const Wanted_Image* Wanted, size_t Count,
                   ConfigDataStruct& ConfigData, Record_Problem& Problem) {
  Cart_Database romforge_cfg;
  if (!Open_Database(romforge_cfg)) {
    return Lookup::No_Database;
  }
  size_t Looked_For = Count;  // those of a better tier than the record met
  unsigned long Met = 0;
  std::string_view CurrentLine;
  Text_Reader::Result Got;
  while ((Got = Next_Database_Line(romforge_cfg, CurrentLine)) == Text_Reader::Line) {
    // Most lines fail the stem at their first letter, once for all the keys.
    size_t First = CurrentLine.find_first_not_of(' ');
    if (First == std::string_view::npos || CurrentLine.size() - First < Stem.size() ||
        !Equal_Ignoring_Case(CurrentLine.substr(First, Stem.size()), Stem)) {
      continue;
    }
    const size_t Index = Key_Of(CurrentLine.substr(First), Wanted, Looked_For);
    if (Index == Looked_For || !Is_Line_Of_Data(CurrentLine)) {
      continue;
    }
    if (Wanted[Index].Tier == Wanted[0].Tier) {
      return Retrieve_Data(CurrentLine, ConfigData, romforge_cfg, Problem)
                 ? Lookup::Found
                 : Lookup::Problem;
    }
    Met = romforge_cfg.Line_Number;
    for (Looked_For = 0; Wanted[Looked_For].Tier < Wanted[Index].Tier;) {
      ++Looked_For;
    }
  }
  if (Line_Problem(romforge_cfg, Got, Problem)) {
    return Lookup::Problem;
  }
  return Met != 0 ? Record_At(Met, ConfigData, Problem) : Lookup::Defaults;
}

}  // namespace

bool Init_Default_VCS(const std::string& BinFilename, ConfigDataStruct& ConfigData,
                      std::string_view Image) {
  const std::string BinFilename2 =
      Image.empty() ? Default_Image(BinFilename) : std::string(Image);
  bool Fitted = true;
  for (size_t Index = 0; Index < Field_Count; ++Index) {
    const Field_Facts& Field = Fields[Index];
    Fitted = Put_Field(ConfigData, Index,
                       Field.Default != nullptr ? Field.Default : BinFilename2) &&
             Fitted;
  }
  return Fitted;
}

bool Open_Database(Cart_Database& romforge_cfg) {
  // A name that is there but cannot be opened (no permission; a directory on
  // Windows) is unreadable, not missing: its first read is an error.
  return romforge_cfg.Reader.Open(romforge_cfg.Name) ||
         !romforge_cfg.Reader.Not_Found() || Is_Directory(romforge_cfg.Name);
}

bool Line_Problem(const Cart_Database& romforge_cfg, Text_Reader::Result Result,
                  Record_Problem& Problem) {
  if (Result == Text_Reader::End || Result == Text_Reader::Line) {
    return false;
  }
  Problem = Record_Problem();
  Problem.Kind = Problem.Stops_As =
      Result == Text_Reader::Nul_Byte ? Nul_Byte_Met : Read_Error;
  Problem.Line = Problem.Stops_Line = romforge_cfg.Line_Number + 1;
  Problem.Out_Of_Memory = romforge_cfg.Reader.Out_Of_Memory();
  return true;
}

bool Retrieve_Data(std::string_view CurrentLine, ConfigDataStruct& ConfigData,
                   Cart_Database& romforge_cfg, Record_Problem& Problem) {
  const unsigned long Record_Line = romforge_cfg.Line_Number;
  std::string_view Values[Second_Line_Fields];
  size_t PtrLine = 0;
  Line_At_Hand Line{CurrentLine, Record_Line, &romforge_cfg.Reader.Crs_Dropped()};
  size_t Count = Take_Fields(CurrentLine, PtrLine, Values, First_Line_Fields);
  bool Read =
      Store_Line(ConfigData, Line, 0, First_Line_Fields, Values, Count, Problem);
  while (Read) {
    Text_Reader::Result Got = Next_Database_Line(romforge_cfg, CurrentLine);
    if (Got != Text_Reader::Line) {
      if (Line_Problem(romforge_cfg, Got, Problem)) {
        return false;
      }
      Problem = Record_Problem();
      Problem.Kind = Problem.Stops_As = No_Second_Line;
      Problem.Line = Problem.Stops_Line = Problem.Record_Line = Record_Line;
      Read = false;
    } else if (Is_Line_Of_Data(CurrentLine)) {
      Line = {CurrentLine, romforge_cfg.Line_Number,
              &romforge_cfg.Reader.Crs_Dropped()};
      PtrLine = 0;
      Count = Take_Fields(CurrentLine, PtrLine, Values, Second_Line_Fields);
      Read = Store_Line(ConfigData, Line, First_Line_Fields, Second_Line_Fields, Values,
                        Count, Problem);
      if (Read) {
        return true;
      }
    }
  }
  if (Problem.Kind == Missing_Field || Problem.Kind == No_Second_Line ||
      Problem.Kind == Value_Too_Long) {
    Name_Cause(romforge_cfg.Name, Record_Line, romforge_cfg.Line_Number, Problem);
  }
  return false;
}

Record_Walk::Result Record_Walk::Next(ConfigDataStruct& ConfigData,
                                      Record_Problem& Problem) {
  return How == As_Batch ? Next_As_Batch(ConfigData, Problem)
                         : Next_In_Step(ConfigData, Problem);
}

Record_Walk::Result Record_Walk::Next_As_Batch(ConfigDataStruct& ConfigData,
                                               Record_Problem& Problem) {
  std::string_view CurrentLine;
  Text_Reader::Result Got;
  while ((Got = Next_Database_Line(romforge_cfg, CurrentLine)) == Text_Reader::Line) {
    if (!Is_Line_Of_Data(CurrentLine)) {
      continue;
    }
    First_Line = romforge_cfg.Line_Number;
    // The image's column, should it hold a path: its line is gone by then.
    Line_At_Hand Line{CurrentLine, First_Line, &romforge_cfg.Reader.Crs_Dropped()};
    Image_Column = Line.Column(CurrentLine.find_first_not_of(' '));
    if (!Retrieve_Data(CurrentLine, ConfigData, romforge_cfg, Problem)) {
      return Result::Problem;
    }
    if (Image_Holds_Path(ConfigData, First_Line, Image_Column, Problem)) {
      return Result::Problem;
    }
    return Record;
  }
  return Line_Problem(romforge_cfg, Got, Problem) ? Result::Problem : End;
}

Record_Walk::Result Record_Walk::Next_In_Step(ConfigDataStruct& ConfigData,
                                              Record_Problem& Problem) {
  Problem_At = nullptr;
  for (;;) {
    while (Placed_Done < Placed_Count) {
      const Placement& Place = Placed[Placed_Done++];
      const Taken_Fields* Fields_Of = Place.Taken;
      switch (Place.Role) {
        case Placement::First_Line:
          First_Line = Place.Line.Number;
          Record_At_Hand = Open;
          Image_Column = Place.Line.Column(Place.Line.Text.find_first_not_of(' '));
          if (!Store_Line(ConfigData, Place.Line, 0, First_Line_Fields,
                          Fields_Of->Values, Fields_Of->Count, Problem)) {
            Record_At_Hand = Broken;
            if (Problem.Field > Cartridge_Image) {
              Problem.Image = ConfigData.Cart_Image;
            }
            Problem_At = &Place;
            return Result::Problem;
          }
          break;
        case Placement::Second_Line:
          if (Record_At_Hand != Open) {
            Record_At_Hand = None;  // its problem is told
            break;
          }
          Record_At_Hand = None;
          if (!Store_Line(ConfigData, Place.Line, First_Line_Fields, Second_Line_Fields,
                          Fields_Of->Values, Fields_Of->Count, Problem)) {
            Problem.Image = ConfigData.Cart_Image;
            Problem_At = &Place;
            return Result::Problem;
          }
          // A path is the first line's problem, whose text is gone by now.
          if (Image_Holds_Path(ConfigData, First_Line, Image_Column, Problem)) {
            Problem.Image = ConfigData.Cart_Image;
            return Result::Problem;
          }
          return Record;
        case Placement::Out_Of_Step:
          Problem = Step_Problem(Place);
          if (Place.Cause == Step_Cause::No_Second_Line) {
            if (Record_At_Hand == Open) {
              Problem.Image = ConfigData.Cart_Image;
            }
            Record_At_Hand = None;
          }
          Problem_At = &Place;
          return Result::Problem;
      }
    }
    if (Ended) {
      if (Has_Last_Problem) {
        Has_Last_Problem = false;
        Problem = Last_Problem;
        if (Problem.Kind == No_Second_Line && Record_At_Hand == Open) {
          Problem.Image = ConfigData.Cart_Image;
        }
        return Result::Problem;
      }
      return End;
    }
    std::string_view Text;
    Text_Reader::Result Got = Next_Database_Line(romforge_cfg, Text);
    Placed_Done = 0;
    if (Got == Text_Reader::Line) {
      Line_At_Hand Line{Text, romforge_cfg.Line_Number,
                        &romforge_cfg.Reader.Crs_Dropped()};
      if (!Is_Line_Of_Data(Text)) {
        Pairing.Watch_Comment(Line);
        Placed_Count = 0;
        continue;
      }
      Take(Text, Taken);
      Placed_Count = Pairing.Place(Line, Taken, Placed);
      continue;
    }
    // The walk ends with what stopped the reading, or with a record cut off
    // by the end of the data.
    Ended = true;
    Placed_Count = Pairing.Settle_At_End(Got == Text_Reader::End, Placed);
    Has_Last_Problem = Got == Text_Reader::End
                           ? Pairing.Unfinished(Last_Problem)
                           : Line_Problem(romforge_cfg, Got, Last_Problem);
  }
}

Lookup Get_Config_Data(const std::string& BinFilename, ConfigDataStruct& ConfigData,
                       Record_Problem& Problem, std::string_view Typed_Image,
                       std::string_view Whole) {
  // The defaults first, which a record found then replaces: a name that they
  // cannot hold is refused before the database is looked at.
  if (!Init_Default_VCS(BinFilename, ConfigData, Typed_Image)) {
    return Lookup::Name_Too_Long;
  }
  // A .a26 image named as typed has its own record first; the whole name is a
  // base name only where no record has the one taken from it.
  Wanted_Image Wanted[4];
  size_t Count = 0;
  if (!Typed_Image.empty()) {
    Wanted[Count++] = {std::string(Typed_Image), 0};
  }
  Wanted[Count++] = {Lookup_Key(BinFilename), 1};
  if (!Whole.empty()) {
    Wanted[Count++] = {Lookup_Key(Whole), 2};
    Wanted[Count++] = {std::string(Whole) + ".a26", 2};
  }
  return Find_Record(BinFilename, Wanted, Count, ConfigData, Problem);
}
