/*
 * Turns each placed line of a cartridge database into errors, warnings and notes in a
 * Check_Report. Judge_Placed_Line picks the path by the line's role: a line whose field count is
 * off is first tried for one slip with the semicolons, so that a single message tells the slip and
 * the other values are judged in the places they were meant for. What comes back is the image's
 * name from a first line and the cartridge type from a second. Judge_Other_Image and
 * Judge_Type_Of_Image are called separately, for what the image files show. Written is shared by
 * the records of a check: lines must be judged in database order, or a clash over a property file
 * would name the wrong record as the earlier one.
 */
#include "judges.h"

#include <string>

#include "cartdb.h"
#include "mending.h"
#include "names.h"

namespace {

// The one message for the slip, where it stands among the values as they were
// meant, which are checked as usual.
void Report_Mended(const Line_At_Hand& Line, const Mended_Line& Mended, size_t Count,
                   bool Stops, size_t Rest_At, Check_Report& Report) {
  for (size_t Index = 0; Index <= Second_Line_Fields; ++Index) {
    if (Index == Mended.At) {
      size_t Column = Line.Column(Mended.Where);
      unsigned long long Fields_Read = Count;
      std::string_view Key = Fields[First_Line_Fields + Index].Key;
      std::string_view Key_Before =
          Fields[First_Line_Fields + (Index == 0 ? 0 : Index - 1)].Key;
      // At the head of the line there is no field before the slip, so the message names the one
      // that follows: Index 0 gives "before Cartridge.Type", while Index 3 gives "after
      // Display.YStart", as Fields[2 + 3 - 1] is that field.
      std::string_view Side = Index == 0 ? " before " : " after ";
      constexpr std::string_view Expected = " fields, 16 are expected: ";
      // The words are the same for both severities; Stops alone decides whether the slip is an
      // error or a warning. The pieces are passed on unjoined, so the report receives each Quoted
      // as its own type.
      auto Tell = [&](const auto&... Pieces) {
        if (Stops) {
          Report.Error(Miscounted_Line, Line.Number, Column, "the line has ",
                       Fields_Read, Expected, Pieces...);
        } else {
          Report.Warning(Miscounted_Line, Line.Number, Column, "the line has ",
                         Fields_Read, Expected, Pieces...);
        }
      };
      switch (Mended.Slip) {
        // Mended.At is the place of the second half, so Key_Before names the first. With At 3, the
        // text runs Display.YStart and Display.Height together, and the message asks for the
        // semicolon after Display.YStart.
        case Mended_Line::Joined:
          Tell("a semicolon is missing after ", Key_Before, "? type ; between ",
               Quoted{Mended.Before}, " and ", Quoted{Mended.Values[Index]});
          break;
        case Mended_Line::Replaced:
          Tell("a semicolon is missing after ", Key_Before, "? type ; for the ",
               Quoted{Mended.Where}, " between ", Quoted{Mended.Before}, " and ",
               Quoted{Mended.Values[Index]});
          break;
        case Mended_Line::Missing:
          Tell(Key, " is missing? type its value and ; before ", Quoted{Mended.Where});
          break;
        case Mended_Line::Doubled:
          Tell("a semicolon is doubled", Side, Index == 0 ? Key : Key_Before,
               "? delete one");
          break;
        case Mended_Line::Extra:
          Tell(Quoted{Mended.Where}, Side, Index == 0 ? Key : Key_Before,
               " is one value too many? delete it and its ;");
          break;
        case Mended_Line::None:
          break;
      }
    }
    // A value that is missing was told as such, and has no text to be judged.
    if (Index < Second_Line_Fields &&
        !(Mended.Slip == Mended_Line::Missing && Index == Mended.At)) {
      Judge_If_Wrong(Line, First_Line_Fields + Index, Mended.Values[Index], Report);
    }
  }
  Judge_Rest(Line, Field_Count - 1, Rest_At, Report);
}

}  // namespace

// Gives one warning at most for a line, at its first tab, however many follow. A line with nothing
// but spaces and tabs gets column 0, as the whole line is meant rather than a place in it.
void Judge_Tabs(const Line_At_Hand& Line, Check_Report& Report) {
  size_t Tab = Line.Text.find('\t');
  if (Tab == std::string_view::npos) {
    return;
  }
  if (Line.Text.find_first_not_of(" \t") == std::string_view::npos) {
    Report.Warning(Tab_In_Line, Line.Number, 0,
                   "a line of spaces and tabs is a data line, not a blank one");
  } else {
    Report.Warning(
        Tab_In_Line, Line.Number, Line.Column(Tab),
        "a tab in a data line: only spaces are dropped before a field, and a tab "
        "is kept in the value");
  }
}

// Rest_At may equal the length of the line, which leaves an empty rest and no warning, but must
// not pass it: substr would throw. Only spaces are passed over, so a lone tab counts as ignored
// text. The column is that of the first character that is no space, while the quote keeps the
// spaces before it.
void Judge_Rest(const Line_At_Hand& Line, size_t Last_Field, size_t Rest_At,
                Check_Report& Report) {
  std::string_view Rest = Line.Text.substr(Rest_At);
  size_t Text_At = Rest.find_first_not_of(' ');
  if (Text_At != std::string_view::npos) {
    Report.Warning(Ignored_Text, Line.Number, Line.Column(Rest_At + Text_At),
                   "the text after ", Fields[Last_Field].Key,
                   " is ignored: ", Quoted{Rest});
  }
}

// Tells up to three things of one value, in this order: that it is too long, that it ends in a
// space, and that it is not valid. Being too long does not end the judging: "F8SCXX" as
// Cartridge.Type has six characters where five fit, and is also told as not one of the choices.
void Judge_Value(const Line_At_Hand& Line, size_t Index, std::string_view Value,
                 Check_Report& Report) {
  const Field_Facts& Field = Fields[Index];
  unsigned long Number = Line.Number;
  size_t Column = Line.Column(Value);
  if (!Fits(Index, Value)) {
    Report.Error(Field_Problem(Value_Too_Long, Number, Column, Index, Value));
  }
  bool Trailing_Space = !Value.empty() && Value.back() == ' ';
  if (Trailing_Space) {
    Report.Warning(Ends_In_Space, Number, Column, Field.Key, " ", Quoted{Value},
                   " ends in a space, which is written into the property file");
  }
  // A value that is valid but for its trailing spaces was warned about above.
  if (Is_Valid_Value(Index, Value) ||
      (Trailing_Space && Is_Valid_Value(Index, Without_Trailing_Spaces(Value)))) {
    return;
  }
  switch (Field.Valid) {
    case Valid_Values::One_Of:
      Report.Warning(Invalid_Value, Number, Column, Field.Key, " ", Quoted{Value},
                     " is not one of ", Field.Choices);
      break;
    case Valid_Values::Whole_Number:
      // A limit of -1 means none and must not reach the cast below, which would make a huge number
      // of it. Display.Height has the limit 200, so "201" is told with that limit.
      if (Field.Maximum >= 0) {
        Report.Warning(Invalid_Value, Number, Column, Field.Key, " ", Quoted{Value},
                       " is not a whole number of at most ",
                       static_cast<unsigned long long>(Field.Maximum));
      } else {
        Report.Warning(Invalid_Value, Number, Column, Field.Key, " ", Quoted{Value},
                       " is not a whole number");
      }
      break;
    // No limit is named here, as the one signed field, Timer.Adjustment, has none. A signed field
    // given a Maximum would need it in these words too.
    case Valid_Values::Signed_Number:
      Report.Warning(Invalid_Value, Number, Column, Field.Key, " ", Quoted{Value},
                     " is not a whole number (a sign may lead)");
      break;
    // Not reached, as Is_Valid_Value accepts whatever such a field holds; the case keeps the
    // switch complete.
    case Valid_Values::Any:
      break;
  }
}

// Returns false only for an image with a path, which is an error and is not entered in Written.
// The other findings are warnings: the name can still be used, so several may be told of one image
// and the result is true.
bool Judge_Image(const Line_At_Hand& Line, std::string_view Image,
                 Written_Files& Written, Check_Report& Report) {
  unsigned long Number = Line.Number;
  size_t Column = Line.Column(Image);
  if (Holds_Path(Image)) {
    Report.Error(Field_Problem(Path_In_Image, Number, Column, Cartridge_Image, Image));
    return false;
  }
  std::string_view Base = Base_Name(Image);
  if (Base.empty()) {
    Report.Warning(Empty_Base_Name, Number, Column, "Cartridge.Image ", Quoted{Image},
                   " has an empty base name: its property file would be the "
                   "hidden \".VCS\"");
  }
  // The base name is the front of Image, so what is left after its length is the extension.
  if (!Lookup_Reaches_Extension(Image.substr(Base.size()))) {
    Report.Warning(
        Not_Found_By_Name, Number, Column, "Cartridge.Image ", Quoted{Image},
        " is not of the form NAME.bin or NAME.a26: only romforge -a writes its "
        "property file");
  }
  unsigned long First_Line = Written.First_Writer(Base, Number);
  if (First_Line != Number) {
    Report.Warning(Same_Property_File, Number, Column, "the record at line ",
                   First_Line, Same_File_Words, Quoted{Property_File_Name(Base)});
  }
  // What Windows makes of the name. A short name is another file's only in a
  // folder of a system that makes them, and only a short base name gives a
  // short property file; a device's name is one wherever the database is
  // checked, as it travels, and the part before the first dot, which makes
  // it, is the same in the base name and the property file's.
  if (May_Be_Short_Name_Here(Base)) {
    const std::string Property_File = Property_File_Name(Base);
    const std::string Long_Name = Long_Name_Behind(Property_File);
    if (!Long_Name.empty()) {
      Report.Warning(Short_Name_File, Number, Column, "the property file ",
                     Quoted{Property_File}, Short_Name_Words, Quoted{Long_Name});
    }
  }
  if (Is_Device_Name(Base)) {
    Report.Warning(Device_Name, Number, Column, "the property file ",
                   Quoted{Property_File_Name(Base)}, Device_Words);
  }
  return true;
}

// Returns the image's name, or an empty view where it holds a path or the values could not be
// judged as a first line. Mending is tried only where the count is not two, so a line with the
// right count is taken as it stands.
std::string_view Judge_First_Line(const Line_At_Hand& Line, const Taken_Fields& Taken,
                                  Written_Files& Written, Check_Report& Report) {
  Judge_Tabs(Line, Report);
  Mended_First_Line Mended;
  if (Taken.Count != First_Line_Fields && Mend_First_Line(Taken, Mended)) {
    switch (Mended.Slip) {
      case Mended_First_Line::Doubled:
        Report.Warning(Miscounted_Line, Line.Number, Line.Column(Mended.Where),
                       "the line has 3 fields, 2 are expected: a semicolon is doubled "
                       "after Cartridge.Image? delete one");
        break;
      case Mended_First_Line::Joined:
        Report.Error(
            Miscounted_Line, Line.Number, Line.Column(Mended.Where),
            "the line has 1 field, 2 are expected: a semicolon is missing after "
            "Cartridge.Image? type ; between ",
            Quoted{Mended.Image}, " and ", Quoted{Mended.Name});
        break;
      case Mended_First_Line::Replaced:
        Report.Error(
            Miscounted_Line, Line.Number, Line.Column(Mended.Where),
            "the line has 1 field, 2 are expected: a semicolon is missing after "
            "Cartridge.Image? type ; for the ",
            Quoted{Mended.Where}, " between ", Quoted{Mended.Image}, " and ",
            Quoted{Mended.Name});
        break;
    }
    Judge_If_Wrong(Line, Cartridge_Image, Mended.Image, Report);
    Judge_If_Wrong(Line, Cartridge_Name, Mended.Name, Report);
    Judge_Rest(Line, Cartridge_Name, Taken.End, Report);
    return Judge_Image(Line, Mended.Image, Written, Report) ? Mended.Image
                                                            : std::string_view();
  }
  // Where the line has more fields than two, the text after the name's.
  size_t Rest_At =
      Taken.Count > First_Line_Fields
          ? static_cast<size_t>(Taken.Values[1].data() - Line.Text.data()) +
                Taken.Values[1].size() + 1
          : Taken.End;
  // In "a.bin;Name;x" the name starts at 6 and is 4 long, so Rest_At is 6 + 4 + 1 = 11, the place
  // of the x; the 1 steps over the semicolon. Where this gives false, Judge_Image is not run and
  // the record claims no property file in Written.
  if (!Judge_Values<0, First_Line_Fields>(Line, Taken.Values, Taken.Count, Rest_At,
                                          Report)) {
    return {};
  }
  // Cartridge_Image is 0, so on a first line a field's index is also its place in Values. On a
  // second line the place is the index less First_Line_Fields.
  const std::string_view Image = Taken.Values[Cartridge_Image];
  return Judge_Image(Line, Image, Written, Report) ? Image : std::string_view();
}

// Returns the cartridge type, the first value of the line, or an empty view for a line without
// fields. Tabs are left to the caller. Fifteen fields may be mended as one too few and seventeen
// as one too many; other counts, and lines that no single slip explains, are judged as they stand.
std::string_view Judge_Second_Line(const Line_At_Hand& Line, const Taken_Fields& Taken,
                                   Check_Report& Report) {
  Mended_Line Mended;
  if (Taken.Count == Second_Line_Fields - 1 &&
      Mend_Short_Line(Line.Text, Taken, Mended)) {
    Report_Mended(Line, Mended, Second_Line_Fields - 1, true, Taken.End, Report);
    return Mended.Values[0];
  }
  // Sixteen fields were taken, but a semicolon after them may mean that a further value was pushed
  // out at the end. The rest is read as fields again, and only exactly one more, seventeen in all,
  // is tried as a slip. Otherwise the rest is left to Judge_Values as text after the last field.
  if (Taken.Count == Second_Line_Fields &&
      Line.Text.find(';', Taken.End) != std::string_view::npos) {
    Taken_Fields More;
    size_t PtrLine = Taken.End;
    More.Count = Take_Fields(Line.Text, PtrLine, More.Values, Second_Line_Fields);
    More.End = PtrLine;
    bool Stops = false;
    if (More.Count == 1 && Mend_Long_Line(Taken, More, Mended, Stops)) {
      Report_Mended(Line, Mended, Second_Line_Fields + 1, Stops, More.End, Report);
      return Mended.Values[0];
    }
  }
  // The result is not used: even from a miscounted line the type is handed back, as long as one
  // field was read.
  Judge_Values<First_Line_Fields, Second_Line_Fields>(Line, Taken.Values, Taken.Count,
                                                      Taken.End, Report);
  return Taken.Count > 0 ? Taken.Values[0] : std::string_view();
}

// The meaning of the view returned depends on the role: the image for a first line, the type for a
// second, and empty for a line out of step. The caller must look at Placed.Role to tell them
// apart.
std::string_view Judge_Placed_Line(const Placement& Placed, Written_Files& Written,
                                   Check_Report& Report) {
  switch (Placed.Role) {
    case Placement::First_Line:
      return Judge_First_Line(Placed.Line, *Placed.Taken, Written, Report);
    case Placement::Second_Line:
      // Judge_First_Line looks for tabs itself and Judge_Second_Line does not, so this call must
      // stand before each use of the latter.
      Judge_Tabs(Placed.Line, Report);
      return Judge_Second_Line(Placed.Line, *Placed.Taken, Report);
    case Placement::Out_Of_Step:
      Report.Error(Step_Problem(Placed));
      // A second line without its first is judged as a second line, unless it
      // is a copy of the one above, whose problems were told there.
      if (Placed.Cause == Step_Cause::No_First_Line) {
        Judge_Tabs(Placed.Line, Report);
        // The type is dropped on purpose: without a first line there is no image to hold it to.
        Judge_Second_Line(Placed.Line, *Placed.Taken, Report);
      }
      break;
  }
  return {};
}

// Looks nothing up: the caller must already know that Image is absent and that the folder holds
// Other.
void Judge_Other_Image(const Line_At_Hand& Line, std::string_view Image,
                       std::string_view Other, Check_Report& Report) {
  Report.Warning(Other_Extension, Line.Number, Line.Column(Image), "Cartridge.Image ",
                 Quoted{Image}, " is not in the folder, which holds ", Quoted{Other});
}

// Holds the type to the image in steps, each of which ends the judging: a type without a known
// size, an image that cannot be read, one too large, one of the wrong size. Only an image of the
// right size has its type compared with the guess from its contents.
void Judge_Type_Of_Image(const Line_At_Hand& Line, std::string_view Type,
                         const std::string& Image, Image_Reader& Reader,
                         Check_Report& Report) {
  // The type as it is read, the spaces at its end not counted (they have a
  // warning of their own); a type the property file does not list is told as
  // such.
  const std::string_view Read_Type = Without_Trailing_Spaces(Type);
  const size_t Type_Size = Size_Of_Type(Read_Type);
  if (Type_Size == 0) {
    return;
  }
  if (Names_A_Device_Here(Image)) {
    return;  // a device is never opened
  }
  const Image_Reader::Result Read = Reader.Read(Image.c_str());
  if (Read != Image_Reader::Whole && Read != Image_Reader::Too_Large) {
    return;  // nothing to hold the type to
  }
  const std::string_view Key = Fields[Cartridge_Type].Key;
  const size_t Column = Line.Column(Type);
  const size_t Size = Reader.Bytes().size();
  if (Read == Image_Reader::Too_Large) {
    Report.Warning(Type_Not_Fitting, Line.Number, Column, Key, " ", Quoted{Type},
                   " is for ", Size_Words(Type_Size),
                   " images; the image is larger than ", Size_Words(Largest_Image),
                   ", which no cartridge type is");
    return;
  }
  const Type_Guess Guess = Guess_Type(Reader.Bytes());
  // A wrong size is a warning, as it is measured. The type read from the code is added only where
  // some type has the image's size, since otherwise no type could be right.
  if (Size != Type_Size) {
    Report.Warning(
        Type_Not_Fitting, Line.Number, Column, Key, " ", Quoted{Type}, " is for ",
        Size_Words(Type_Size), " images; the image is ", Size_Words(Size),
        Types_Of_Size(Size).empty() ? ", which no cartridge type is"
                                    : " and its code reads " + std::string(Guess.Type));
    return;
  }
  // The size fits here, so only a guess speaks against the type, and this is a note rather than a
  // warning. The comparison uses the type without its trailing spaces, while the message quotes it
  // as written.
  if (Guess.Type != Read_Type) {
    Report.Note(Line.Number, Column, Key, " ", Quoted{Type},
                " is not the type read from the image ", Quoted{Image}, ": ",
                static_cast<unsigned long long>(Size), " bytes", Guess.How);
  }
}
