/*
 * Builds, for one record at a time, the name and text of the file a rerun would write, and the
 * lines that tell what replacing the old one changes. The rerun loop calls Name_Of, then Text_Of
 * with the old text where it was read, then Tell_Written once the file is written or, in a dry
 * run, would be. Results go back in a File_Text, where a filled Not_Written stops the write. The
 * .pro kind keeps state between calls: Text_Of leaves its Mapping for the Tell_Written that
 * follows, so the two must run in that order for each file.
 */
#include "rerunfiles.h"

#include <cstring>
#include <utility>

#include "dostext.h"
#include "names.h"
#include "profile.h"
#include "report.h"
#include "vcsfile.h"

namespace {

// The lines of Text, each less its CR, one at a time.
template <typename Each_Line>
void For_Each_Line(std::string_view Text, Each_Line Each) {
  // A last line without a newline is still given, while a newline at the very end starts no
  // further empty line: "A\r\nB" and "A\r\nB\r\n" both give A and B.
  for (size_t Start = 0; Start < Text.size();) {
    size_t End = Text.find('\n', Start);
    End = End == std::string_view::npos ? Text.size() : End;
    std::string_view Line = Text.substr(Start, End - Start);
    if (!Line.empty() && Line.back() == '\r') {
      Line.remove_suffix(1);
    }
    Each(Line);
    Start = End + 1;
  }
}

// The field whose value Line gives, "KEY = VALUE", and the value; false for
// any other line.
bool Field_Line(std::string_view Line, size_t& Index, std::string_view& Value) {
  for (Index = 0; Index < Field_Count; ++Index) {
    std::string_view Key = Fields[Index].Key;
    // The " = " must follow the key directly, so a key that merely begins a longer one does not
    // match the longer one's line. A line that ends right after " = " still counts, with an empty
    // value.
    if (Line.size() >= Key.size() + 3 && Line.substr(0, Key.size()) == Key &&
        Line.substr(Key.size(), 3) == " = ") {
      Value = Line.substr(Key.size() + 3);
      return true;
    }
  }
  return false;
}

// A value as a change line shows it: a space that is all the change shows only
// between quotes.
std::string Shown_Value(std::string_view Value) {
  return !Value.empty() && (Value.front() == ' ' || Value.back() == ' ')
             ? Quoted_Text(Value)
             : Shown_Text(Value);
}

// Adds the line "  KEY: OLD -> NEW", a value not there "(none)".
void Add_Change_Line(std::string& Lines, std::string_view Key,
                     std::optional<std::string_view> Old,
                     std::optional<std::string_view> New) {
  Lines.append("  ").append(Key).append(": ");
  Lines.append(Old ? Shown_Value(*Old) : "(none)").append(" -> ");
  Lines.append(New ? Shown_Value(*New) : "(none)").append("\n");
}

}  // namespace

VCS_Files::VCS_Files() : File_Kind("VCS file", "VCS files", Largest_Property_File) {}

std::string VCS_Files::Name_Of(const ConfigDataStruct& Record,
                               const std::string&) const {
  // Named after the record's own Cart_Image, not after the image as the folder holds it, which the
  // .pro files go by.
  return Property_File_Name(Base_Name(Record.Cart_Image));
}

void VCS_Files::Text_Of(const ConfigDataStruct& Record, const std::string&,
                        std::optional<std::string_view> Old, File_Text& Made) {
  Dos_Text Text;
  VCS_File_Text(Record, Text);
  Made.Text.assign(Text.Bytes());
  if (Old && *Old != Made.Text) {
    Made.Changes = Changes_Between(*Old, Made.Text);
  }
}

Pro_Files::Pro_Files(const char* Database, Stella_Lookup* List)
    : File_Kind(".pro file", ".pro files", Largest_Pro_File),
      Database(Database),
      List(List) {}

std::string Pro_Files::Name_Of(const ConfigDataStruct&,
                               const std::string& Image) const {
  return Pro_File_Name(Image);
}

void Pro_Files::Text_Of(const ConfigDataStruct& Record, const std::string& Image,
                        std::optional<std::string_view> Old, File_Text& Made) {
  // Cleared before the early returns below, so that a record that gets no text leaves no notes of
  // an earlier one behind.
  Mapping = Pro_Mapping();
  // A device answers to the name of its .pro file too: that is told first.
  if (Names_A_Device_Here(Image)) {
    Made.Not_Written = "its image names a device of the system, not a file";
    return;
  }
  switch (Reader.Read(Image.c_str())) {
    case Image_Reader::Whole:
      break;
    case Image_Reader::Too_Large:
      Made.Not_Written = "its image is larger than " + Size_Words(Largest_Image) +
                         ", so not a cartridge image";
      return;
    case Image_Reader::Failed:
      Made.Not_Written = std::string("its image cannot be read (") +
                         std::strerror(Reader.Error()) + ")";
      return;
  }
  Pro_File Pro = Make_Pro_File(Record, Reader.Bytes(), Old, List);
  if (Pro.Old == Old_Pro::Not_A_Record) {
    Made.Not_Written =
        "it " + Pro.Why +
        ": not a Stella properties record, which romforge never replaces";
    return;
  }
  Made.Text = std::move(Pro.Text);
  if (Pro.Old == Old_Pro::Other_Image) {
    Made.Replaced =
        "its Cart.MD5 " + Quoted_Text(Pro.Other_Md5) + " is another image's";
  }
  // These lines are appended, so Made must come in empty, as the rerun hands it over.
  for (const Pro_Change& Change : Pro.Changes) {  // none where the text stays
    Add_Change_Line(Made.Changes, Change.Key, Change.Old, Change.New);
  }
  Mapping = std::move(Pro.Mapping);
}

void Pro_Files::Tell_Written(unsigned long Line, const std::string& Name) {
  const bool Tell_Display = Mapping.Loses_Display_Or_Timer && !Display_Told;
  if (Mapping.Notes.empty() && !Tell_Display) {
    return;
  }
  // Standard output goes out first, so that the line about the file stands before its warnings
  // where both reach one terminal.
  std::fflush(stdout);
  Report_Text Said(stderr);
  for (const Pro_Note& Note : Mapping.Notes) {
    Add_Report_Line(Said, Database, Line, 0, "warning", Quoted{Name}, ": ",
                    Pro_Note_Words(Note));
  }
  if (Tell_Display) {
    Said.Add("romforge: ");
    Said.Add(Lost_Display_Words());
    Said.Add('\n');
    Display_Told = true;  // once in a run
  }
  // The destructor of Report_Text frees the buffer without writing it, so the lines would be lost
  // without this call.
  Said.Write_Out();
}

std::string Changes_Between(std::string_view Old, std::string_view New) {
  // The reader takes one byte past the limit to show that a file is larger: 65,536 bytes are still
  // compared, 65,537 are not.
  if (Old.size() > Largest_Property_File) {
    return "  it is larger than 64 KiB, so it is not romforge's text: its values are "
           "not compared\n";
  }
  // Each key's value where the old text first gives it, and how often it does.
  std::string_view Old_Values[Field_Count];
  unsigned long Times[Field_Count] = {};
  For_Each_Line(Old, [&](std::string_view Line) {
    size_t Index;
    std::string_view Value;
    // The count goes up at each line of the key, but only the first finds it at 0 and sets the
    // value. The values are views into Old, not copies.
    if (Field_Line(Line, Index, Value) && Times[Index]++ == 0) {
      Old_Values[Index] = Value;
    }
  });
  // The old values, to tell whether the rest of the old text is romforge's.
  ConfigDataStruct Old_Record;
  bool Romforge_Text = true;
  for (size_t Index = 0; Index < Field_Count; ++Index) {
    const std::string_view Value = Old_Values[Index];
    // Romforge's text can be rebuilt from the values only if each key stands exactly once and its
    // value fits its field, so the first key that fails settles it.
    Romforge_Text = Times[Index] == 1 && Value.find('\0') == std::string_view::npos &&
                    Put_Field(Old_Record, Index, Value);
    if (!Romforge_Text) {
      break;
    }
  }
  std::string Changes;
  // The keys in the order the property file has them.
  For_Each_Line(New, [&](std::string_view Line) {
    size_t Index;
    std::string_view New_Value;
    if (!Field_Line(Line, Index, New_Value)) {
      return;
    }
    std::string_view Key = Fields[Index].Key;
    // The count, not the value, tells a missing key from an empty one: a key Old lacks is listed
    // as "(none)" even where its new value is empty.
    if (Times[Index] == 0 || Old_Values[Index] != New_Value) {
      Add_Change_Line(Changes, Key,
                      Times[Index] == 0
                          ? std::nullopt
                          : std::optional<std::string_view>(Old_Values[Index]),
                      New_Value);
    }
    if (Times[Index] > 1) {
      Changes += "  its key ";
      Changes += Key;
      Changes += " stands ";
      Changes += std::to_string(Times[Index]);
      Changes += " times\n";
    }
  });
  if (Romforge_Text) {
    Dos_Text Text;
    VCS_File_Text(Old_Record, Text);
    // Rebuilt from the old values and compared byte for byte, which catches what the values cannot
    // show, such as an added line or a different line end.
    Romforge_Text = Text.Bytes() == Old;
  }
  if (!Romforge_Text) {
    Changes +=
        "  its other lines are not romforge's text: edited by hand, or of another "
        "program\n";
  }
  return Changes;
}
