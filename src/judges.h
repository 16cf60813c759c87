// The check's judges: each looks at one thing of a record's line (its values,
// its image, its tabs, the text after its fields) and adds what is wrong with it
// to the check's report.
#ifndef ROMFORGE_JUDGES_H_
#define ROMFORGE_JUDGES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "checkreport.h"
#include "dblines.h"
#include "romimage.h"
#include "written.h"

// A tab in a data line, or a line of spaces and tabs.
void Judge_Tabs(const Line_At_Hand& Line, Check_Report& Report);

// Value, of field Index: too long for its field, ending in a space, or not what
// the property file calls valid.
void Judge_Value(const Line_At_Hand& Line, size_t Index, std::string_view Value,
                 Check_Report& Report);

inline void Judge_If_Wrong(const Line_At_Hand& Line, size_t Index,
                           std::string_view Value, Check_Report& Report) {
  // Most values fit, end in no space and are valid: nothing to tell.
  if (!Fits(Index, Value) || (!Value.empty() && Value.back() == ' ') ||
      !Is_Valid_Value(Index, Value)) {
    Judge_Value(Line, Index, Value, Report);
  }
}

// Text after the last field due, Last_Field, which starts at Rest_At.
void Judge_Rest(const Line_At_Hand& Line, size_t Last_Field, size_t Rest_At,
                Check_Report& Report);

template <size_t First, size_t... Index>
void Judge_Each(const Line_At_Hand& Line, const std::string_view* Values,
                Check_Report& Report, std::index_sequence<Index...>) {
  (Judge_If_Wrong(Line, First + Index, Values[Index], Report), ...);
}

// The values of a record's line as the batch run reads them: Count values
// taken, of fields First on, where Needed are due; the text after the last one
// due starts at Rest_At. False when the line has fewer than due.
template <size_t First, size_t Needed>
bool Judge_Values(const Line_At_Hand& Line, const std::string_view* Values,
                  size_t Count, size_t Rest_At, Check_Report& Report) {
  if (Count < Needed) {
    for (size_t Index = 0; Index < Count; ++Index) {
      Judge_If_Wrong(Line, First + Index, Values[Index], Report);
    }
    Report.Error(Field_Problem(Missing_Field, Line.Number,
                               Line.Column(Line.Text.size()), First + Count));
    return false;
  }
  // Each value judged by its own field's rule, its kind and choices known to
  // the compiler: the common line takes no turn to find them.
  Judge_Each<First>(Line, Values, Report, std::make_index_sequence<Needed>());
  Judge_Rest(Line, First + Needed - 1, Rest_At, Report);
  return true;
}

// The image of a record: a path, an empty base name, out of the lookup's reach,
// or a property file that an earlier record of Written writes. False where it
// holds a path, so that it names no file here.
bool Judge_Image(const Line_At_Hand& Line, std::string_view Image,
                 Written_Files& Written, Check_Report& Report);

// A record's first line, unless one slip of the hand explains why it has one
// field too few or too many. Returns the record's image as meant, or nothing
// where the line names none that a file can have (it lacks a field, or its
// image holds a path).
std::string_view Judge_First_Line(const Line_At_Hand& Line, const Taken_Fields& Taken,
                                  Written_Files& Written, Check_Report& Report);

// A second line as the batch run reads it, unless one slip of the hand explains
// why it has one field too few or too many. Returns its type as meant.
std::string_view Judge_Second_Line(const Line_At_Hand& Line, const Taken_Fields& Taken,
                                   Check_Report& Report);

// A line in the place the pairing gives it, all but the type held to the
// record's image: a record's first line, its second, or a line out of step.
// Returns the image a first line names, or the type a second line gives, as
// Judge_First_Line and Judge_Second_Line return them; else nothing.
std::string_view Judge_Placed_Line(const Placement& Placed, Written_Files& Written,
                                   Check_Report& Report);

// The image Image of a record, not in the folder, where the folder holds Other
// of the other extension in its place.
void Judge_Other_Image(const Line_At_Hand& Line, std::string_view Image,
                       std::string_view Other, Check_Report& Report);

// The type Type of a record whose image is the file Image of the current
// folder: a type the property file lists for images of another size, or a type
// that the image's code reads otherwise (a note only, as the code may mislead).
// Reader reads the image.
void Judge_Type_Of_Image(const Line_At_Hand& Line, std::string_view Type,
                         const std::string& Image, Image_Reader& Reader,
                         Check_Report& Report);

#endif  // ROMFORGE_JUDGES_H_
