#include "cartdb.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fatal.h"
#include "platform.h"

namespace {

// Copies Text into a field of Size bytes, which the callers have made sure it
// fits.
void Copy_Text(char* Field, size_t Size, std::string_view Text) {
  size_t Length = Text.size() < Size ? Text.size() : Size - 1;
  std::memcpy(Field, Text.data(), Length);
  Field[Length] = '\0';
}

// Stores field Index, read from line Line_Number of the database. A value too
// long for its field is refused, never cut: a shortened value would be a silent
// lie.
void Store_Field(ConfigDataStruct& ConfigData, size_t Index, std::string_view Value,
                 const Cart_Database& romforge_cfg) {
  const Field_Facts& Field = Fields[Index];
  unsigned long Line_Number = romforge_cfg.Line_Number;
  if (Value.size() > Field.Size - 1) {
    Tell_Record_Error(romforge_cfg, Line_Number, Too_Long{Index, Value});
    Fatal("Error: %.*s in line %lu of ROMFORGE.CFG is longer than %d characters!",
          static_cast<int>(Field.Key.size()), Field.Key.data(), Line_Number,
          static_cast<int>(Field.Size - 1));
  }
  Copy_Text(Field_Text(ConfigData, Index), Field.Size, Value);
}

// Whether a data line's first field (after the spaces that start the line, up to
// its first semicolon or its end, less trailing spaces) is Key.
bool First_Field_Is(std::string_view CurrentLine, std::string_view Key) {
  size_t First = CurrentLine.find_first_not_of(' ');
  if (First == std::string_view::npos || CurrentLine.size() - First < Key.size() ||
      !Equal_Ignoring_Case(CurrentLine.substr(First, Key.size()), Key)) {
    return false;
  }
  std::string_view Rest = CurrentLine.substr(First + Key.size());
  size_t After = Rest.find_first_not_of(' ');
  return (After == std::string_view::npos || Rest[After] == ';') &&
         Key.find(';') == std::string_view::npos;  // the field ends at the first one
}

// The first eight bytes of Text, of Left bytes, or all of them when they are
// fewer, the first in the lowest byte of the word and none where they end.
uint64_t Word_At(const char* Text, size_t Left) {
  uint64_t Word = 0;
  if (Left < sizeof Word) {
    for (size_t Index = Left; Index-- > 0;) {
      Word = Word << 8 | static_cast<unsigned char>(Text[Index]);
    }
    return Word;
  }
  std::memcpy(&Word, Text, sizeof Word);
  if constexpr (std::endian::native == std::endian::big) {
    uint64_t Turned = 0;
    for (size_t Index = 0; Index < sizeof Word; ++Index, Word >>= 8) {
      Turned = Turned << 8 | (Word & 0xFF);
    }
    Word = Turned;
  }
  return Word;
}

// The top bit of each byte of Word that is a semicolon, and no other bit. No
// byte carries into the next, so the marks are exact.
uint64_t Semicolons_In(uint64_t Word) {
  constexpr uint64_t Every_Byte = 0x0101010101010101;
  constexpr uint64_t Low_Bits = 0x7F * Every_Byte;
  uint64_t Zero_At_Semicolon = Word ^ (';' * Every_Byte);
  return ~(((Zero_At_Semicolon & Low_Bits) + Low_Bits) | Zero_At_Semicolon | Low_Bits);
}

}  // namespace

void Init_Default_VCS(const std::string& BinFilename, ConfigDataStruct& ConfigData) {
  const std::string BinFilename2 = BinFilename + ".BIN";
  for (size_t Index = 0; Index < Field_Count; ++Index) {
    const Field_Facts& Field = Fields[Index];
    Copy_Text(Field_Text(ConfigData, Index), Field.Size,
              Field.Default != nullptr ? Field.Default : BinFilename2);
  }
}

size_t Take_Fields(std::string_view CurrentLine, size_t& PtrLine,
                   std::string_view* Values, size_t Most) {
  size_t Count = 0;
  size_t Start = PtrLine;  // of the field at hand
  // Eight bytes at a time, each semicolon found by its mark in the word: a line
  // of short fields then takes no turn per byte, as a loop over the bytes would
  // that misleads a processor's guesses at every field.
  for (size_t At = PtrLine; At < CurrentLine.size() && Count < Most; At += 8) {
    for (uint64_t Marks =
             Semicolons_In(Word_At(CurrentLine.data() + At, CurrentLine.size() - At));
         Marks != 0 && Count < Most; Marks &= Marks - 1) {
      size_t Semicolon = At + static_cast<size_t>(std::countr_zero(Marks)) / 8;
      while (CurrentLine[Start] == ' ') {
        ++Start;
      }
      Values[Count++] = std::string_view(CurrentLine.data() + Start, Semicolon - Start);
      Start = Semicolon + 1;
    }
  }
  PtrLine = Start;
  return Count;
}

bool Holds_Path(std::string_view filename) {
  // A search for each of the few marks of a path: a name is mostly short.
  for (char Mark : Path_Characters()) {
    if (filename.find(Mark) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

std::string_view Base_Name(std::string_view filename) {
  return filename.substr(0, filename.rfind('.'));
}

void Format_Filename(std::string& filename) {
  if (Holds_Path(filename)) {
    Fatal("\nYou must not specify any kind of path with the filename.\n");
  }
  filename.resize(Base_Name(filename).size());
}

bool Open_Database_If_There(Cart_Database& romforge_cfg) {
  // A name that is there but cannot be opened (no permission; a directory on
  // Windows) is unreadable, not missing: its first read is an error.
  return romforge_cfg.Reader.Open(romforge_cfg.Name) ||
         !romforge_cfg.Reader.Not_Found() || Is_Directory(romforge_cfg.Name);
}

void Open_Database(Cart_Database& romforge_cfg) {
  if (!Open_Database_If_There(romforge_cfg)) {
    // A draft named with a path is not looked for in the current directory.
    Fatal("File %s was not found%s.", romforge_cfg.Name,
          Holds_Path(romforge_cfg.Name) ? "" : " in current directory");
  }
}

void Database_Unreadable(const Cart_Database& romforge_cfg) {
  if (romforge_cfg.Reader.Out_Of_Memory()) {
    std::fprintf(stderr,
                 "romforge: line %lu of %s is too long for the memory available\n",
                 romforge_cfg.Line_Number + 1, romforge_cfg.Name);
  }
  Fatal("Error: Could not read %s!", romforge_cfg.Name);
}

bool Database_Line_Missing(const Cart_Database& romforge_cfg,
                           Text_Reader::Result Result) {
  switch (Result) {
    case Text_Reader::Line:
      return true;
    case Text_Reader::End:
      return false;
    case Text_Reader::Error:
      Database_Unreadable(romforge_cfg);
    case Text_Reader::Nul_Byte:
      break;
  }
  Tell_Record_Error(romforge_cfg, romforge_cfg.Line_Number + 1, Nul_Byte_Words);
  Fatal("Error: Line %lu of ROMFORGE.CFG holds a NUL byte!",
        romforge_cfg.Line_Number + 1);
}

void Retrieve_Data(std::string_view CurrentLine, ConfigDataStruct& ConfigData,
                   Cart_Database& romforge_cfg) {
  // Fields First on, Count of them, from the line at hand.
  auto Store_Line = [&](size_t First, size_t Count) {
    std::string_view Values[Field_Count];
    size_t PtrLine = 0;
    size_t Taken = Take_Fields(CurrentLine, PtrLine, Values, Count);
    for (size_t Index = 0; Index < Taken; ++Index) {
      Store_Field(ConfigData, First + Index, Values[Index], romforge_cfg);
    }
    if (Taken < Count) {
      Tell_Record_Error(romforge_cfg, romforge_cfg.Line_Number,
                        Fields[First + Taken].Key, Missing_Words);
      Fatal("Error: Unexpected end of line!");
    }
  };
  const unsigned long Record_Line = romforge_cfg.Line_Number;
  Store_Line(0, First_Line_Fields);
  do {
    if (!Read_Database_Line(romforge_cfg, CurrentLine)) {
      Tell_Record_Error(romforge_cfg, Record_Line, No_Second_Line_Words,
                        romforge_cfg.Name);
      Fatal("Error: End of ROMFORGE.CFG file reached prematurely!");
    }
  } while (!Is_Line_Of_Data(CurrentLine));
  Store_Line(First_Line_Fields, Field_Count - First_Line_Fields);
}

bool Next_Record(Cart_Database& romforge_cfg, ConfigDataStruct& ConfigData,
                 unsigned long& Record_Line) {
  std::string_view CurrentLine;
  while (Read_Database_Line(romforge_cfg, CurrentLine)) {
    if (Is_Line_Of_Data(CurrentLine)) {
      Record_Line = romforge_cfg.Line_Number;
      Retrieve_Data(CurrentLine, ConfigData, romforge_cfg);
      return true;
    }
  }
  return false;
}

bool Get_Config_Data(const std::string& BinFilename, ConfigDataStruct& ConfigData) {
  Cart_Database romforge_cfg;
  Open_Database(romforge_cfg);
  const std::string BinFilename2 = BinFilename + ".bin";
  std::string_view CurrentLine;
  bool Record_Read = false;
  while (!Record_Read && Read_Database_Line(romforge_cfg, CurrentLine)) {
    // Most lines fail the first test at their first letter.
    if (First_Field_Is(CurrentLine, BinFilename2) && Is_Line_Of_Data(CurrentLine)) {
      Retrieve_Data(CurrentLine, ConfigData, romforge_cfg);
      Record_Read = true;
    }
  }
  if (!Record_Read) {
    std::printf(
        "\nWarning: No data found in ROMFORGE.CFG, so default VCS file will be generated.");
    std::printf(
        "\n         Please verify that cartridge Name, Image and Type are correct.\n");
    std::fflush(stdout);  // in its place before the line on standard error
    std::fprintf(stderr, "romforge: no record of ROMFORGE.CFG has the image \"%s\"\n",
                 BinFilename2.c_str());
    Init_Default_VCS(BinFilename, ConfigData);
  }
  return Record_Read;
}
