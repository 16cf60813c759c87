// Stella's entry for one cartridge, as today's Stella (6.7 and later) holds it
// once loaded: its keys and their defaults, the making of an entry from a
// record of Stella's list, its per-ROM file (the image's name with .pro in
// place of its extension) read as Stella reads it, and the text of that file as
// Stella's Export writes it. Nothing here prints.
#ifndef ROMFORGE_STELLAENTRY_H_
#define ROMFORGE_STELLAENTRY_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stellafile.h"

// Today's Stella's keys, in the order of its own list.
enum class Entry_Key : size_t {
  Cart_Md5,
  Cart_Manufacturer,
  Cart_Model_No,
  Cart_Name,
  Cart_Note,
  Cart_Rarity,
  Cart_Sound,
  Cart_Start_Bank,
  Cart_Type,
  Cart_Highscore,
  Cart_Url,
  Console_Left_Diff,
  Console_Right_Diff,
  Console_Tv_Type,
  Console_Swap_Ports,
  Controller_Left,
  Controller_Left1,
  Controller_Left2,
  Controller_Right,
  Controller_Right1,
  Controller_Right2,
  Controller_Swap_Paddles,
  Controller_Paddles_X_Center,
  Controller_Paddles_Y_Center,
  Controller_Mouse_Axis,
  Display_Format,
  Display_V_Center,
  Display_Phosphor,
  Display_Pp_Blend,
};
constexpr size_t Entry_Key_Count = 29;

// Everything about one key of today's Stella.
struct Entry_Key_Facts {
  std::string_view Key;    // as today's Stella spells it
  std::string_view Older;  // as Stella 1.x to 6.6 spell it; empty where the same
  std::string_view Default;
  bool Upper_Cased;  // Stella upper-cases its value on loading
};

inline constexpr Entry_Key_Facts Entry_Keys[Entry_Key_Count] = {
    {"Cart.MD5", "Cartridge.MD5", "", false},
    {"Cart.Manufacturer", "Cartridge.Manufacturer", "", false},
    {"Cart.ModelNo", "Cartridge.ModelNo", "", false},
    {"Cart.Name", "Cartridge.Name", "", false},
    {"Cart.Note", "Cartridge.Note", "", false},
    {"Cart.Rarity", "Cartridge.Rarity", "", false},
    {"Cart.Sound", "Cartridge.Sound", "MONO", true},
    {"Cart.StartBank", "Cartridge.StartBank", "AUTO", false},
    {"Cart.Type", "Cartridge.Type", "AUTO", true},
    {"Cart.Highscore", "Cartridge.Highscore", "", false},
    {"Cart.Url", "Cartridge.Url", "", false},
    {"Console.LeftDiff", "Console.LeftDifficulty", "B", true},
    {"Console.RightDiff", "Console.RightDifficulty", "B", true},
    {"Console.TVType", "Console.TelevisionType", "COLOR", true},
    {"Console.SwapPorts", "", "NO", true},
    {"Controller.Left", "", "AUTO", true},
    {"Controller.Left1", "", "", true},
    {"Controller.Left2", "", "", true},
    {"Controller.Right", "", "AUTO", true},
    {"Controller.Right1", "", "", true},
    {"Controller.Right2", "", "", true},
    {"Controller.SwapPaddles", "", "NO", true},
    {"Controller.PaddlesXCenter", "", "12", false},
    {"Controller.PaddlesYCenter", "", "12", false},
    {"Controller.MouseAxis", "", "AUTO", true},
    {"Display.Format", "", "AUTO", true},
    {"Display.VCenter", "", "0", false},
    {"Display.Phosphor", "", "NO", true},
    {"Display.PPBlend", "", "0", false},
};

constexpr const Entry_Key_Facts& Facts_Of(Entry_Key Key) {
  return Entry_Keys[static_cast<size_t>(Key)];
}

// Which of today's Stella's keys Key is, in either spelling; nothing for a key
// it does not know.
std::optional<Entry_Key> Entry_Key_Of(std::string_view Key);

// One cartridge's entry: each of today's Stella's keys with its value as Stella
// holds it, and every other key kept as it stands (they are the user's, though
// Stella itself would drop them).
struct Stella_Entry {
  // Stella's defaults, and no other key.
  Stella_Entry();

  std::string_view Value(Entry_Key Key) const {
    return Values[static_cast<size_t>(Key)];
  }
  // Gives Key the value Value as Stella loads it: upper-cased where Stella
  // upper-cases it, AUTO-DETECT read as AUTO.
  void Set(Entry_Key Key, std::string_view Value);
  // The same for any key, in either spelling; a key Stella does not know is
  // kept as it stands, its last value in place of any earlier one.
  void Set(std::string_view Key, std::string_view Value);

  std::array<std::string, Entry_Key_Count> Values;
  std::vector<std::pair<std::string, std::string>> Others;  // in the order given
};

// Stella's defaults with every key that Record gives over them.
Stella_Entry Entry_Of(const Stella_Record& Record);

// The keys of Entry that its per-ROM file gives, with their values, in the byte
// order of the keys: each key whose value is not Stella's default, and every key
// Stella does not know. The texts are Entry's.
std::vector<std::pair<std::string_view, std::string_view>> Written_Pairs(
    const Stella_Entry& Entry);

// The record of Stella's list that gives every value of Entry that is not
// Stella's default; its texts are Entry's.
Stella_Record Record_Of(const Stella_Entry& Entry);

// Whether Entry is the entry of the image whose MD5 is Md5, hex digits compared
// in any case.
bool Is_Entry_Of(const Stella_Entry& Entry, std::string_view Md5);

// The per-ROM file of Entry, byte for byte as Stella's Export writes it: a line
// "KEY" "VALUE" for each key whose value is not Stella's default (every key
// Stella does not know), the keys in byte order, a backslash or a quote in a
// string written after a backslash, then the line "" and an empty line, LF line
// ends.
std::string Entry_Text(const Stella_Entry& Entry);

// An existing per-ROM file, read as Stella reads it: strings in double quotes
// anywhere (a ; starts no comment), \" standing for a quote and \\ for a
// backslash, CRs counting for nothing; key and value after key and value up to
// an empty key "" or the end of the file, whichever comes first. A record cut
// off by the end of the file has the pairs before the cut.
struct Per_Rom_Reading {
  // Record where the bytes are a Stella properties record; else what makes
  // them none, which no writer is to replace.
  enum Result { Record, No_Pairs, Nul_Byte, Unclosed_String };
  Result What = Record;
  unsigned long Line = 0;  // of the NUL byte, or of the string left open
  Stella_Entry Entry;      // Stella's defaults with the pairs read
};
// Reads the per-ROM file whose bytes are Bytes. A string is left open where its
// line ends before its closing quote, wherever in the file it stands.
Per_Rom_Reading Read_Per_Rom_File(std::string_view Bytes);

// Why a file is no Stella properties record, in words that follow its name
// ("holds no quoted pairs"); Line is the reading's.
std::string Per_Rom_Problem_Words(Per_Rom_Reading::Result What, unsigned long Line);

#endif  // ROMFORGE_STELLAENTRY_H_
