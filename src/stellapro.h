// A Stella properties file, the list in which later Stella releases keep what
// they know of each cartridge, keyed by the MD5 of its image: the reading of its
// records, and the romforge record that one of them gives.
#ifndef ROMFORGE_STELLAPRO_H_
#define ROMFORGE_STELLAPRO_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fields.h"

// The keys as they are kept once read: Stella 1.x to 6.6 write "Cartridge.X"
// and the long console keys, 6.7 and later "Cart.X" and the short ones; either
// spelling is read into the later one.
namespace Stella_Key {
constexpr std::string_view Md5 = "Cart.MD5";
constexpr std::string_view Name = "Cart.Name";
constexpr std::string_view Type = "Cart.Type";
constexpr std::string_view Format = "Display.Format";
constexpr std::string_view Frame_Rate = "Display.FrameRate";
constexpr std::string_view Y_Start = "Display.YStart";
constexpr std::string_view Height = "Display.Height";
constexpr std::string_view X_Start = "Display.XStart";
constexpr std::string_view Width = "Display.Width";
constexpr std::string_view Left_Difficulty = "Console.LeftDiff";
constexpr std::string_view Right_Difficulty = "Console.RightDiff";
constexpr std::string_view Television = "Console.TVType";
constexpr std::string_view Swap_Ports = "Console.SwapPorts";
constexpr std::string_view Left_Controller = "Controller.Left";
constexpr std::string_view Right_Controller = "Controller.Right";
constexpr std::string_view Swap_Paddles = "Controller.SwapPaddles";
constexpr std::string_view Timer = "Timer.Adjustment";
}  // namespace Stella_Key

// One record of the list: its keys in the later spelling, each once, with the
// value it was last given.
struct Stella_Record {
  unsigned long Line = 0;  // of its first key
  std::vector<std::pair<std::string, std::string>> Properties;

  // The value of Key; empty when the record does not give it.
  std::string_view Value(std::string_view Key) const {
    for (const auto& [Its_Key, Its_Value] : Properties) {
      if (Its_Key == Key) {
        return Its_Value;
      }
    }
    return {};
  }
};

// What the reader passes over, and where.
struct Stella_Problem {
  enum Kind { Cut_Off, Unclosed_String };
  Kind What;
  unsigned long Line;  // a cut-off record's first line; the line of the string
};

// What a problem is, in words that follow "FILE:LINE: error: ".
std::string_view Stella_Problem_Words(Stella_Problem::Kind What);

struct Stella_List {
  std::vector<Stella_Record> Records;  // in the file's order
  std::vector<Stella_Problem> Problems;
};

// Reads the records of a properties file whose bytes are Bytes: each a list of
// "key" "value" strings ended by an empty key "", where \" stands for a quote
// and \\ for a backslash; outside the strings a ; starts a comment that runs to
// the end of the line, and anything else is passed over. CRs count for nothing.
// A record without an MD5 is passed over; so is one cut off by the end of the
// file or holding a string whose line ends before its closing quote, each named
// among the problems. Prints nothing.
Stella_List Read_Stella_List(std::string_view Bytes);

// What one record of the list gives.
struct Stella_Import {
  ConfigDataStruct Record;
  // The line that goes before the record in the database, without its line end:
  // that it comes from Stella's list, the MD5, and what of Stella's record the
  // property file cannot hold.
  std::string Comment;
  // Where the record cannot be written: the value it cannot hold (its key,
  // Stella's or Cartridge.Image for the image name), and why, in words that
  // follow the quoted value. Why is empty when the record can be written; where
  // it is not, Record and Comment are not to be used.
  std::string_view Refused_Key;
  std::string Refused_Value;
  std::string Why;
};

// Turns Stella's record into a romforge record naming the image Image_Name:
// Stella's values where the property file has a field for them (one too long
// for its field cut, and the comment says so), the defaults elsewhere. Where
// Stella detects the type, it is read from Image, the image's bytes, when they
// are given, and else is the default.
Stella_Import From_Stella_Record(const Stella_Record& Stella,
                                 std::string_view Image_Name,
                                 std::optional<std::string_view> Image = std::nullopt);

#endif  // ROMFORGE_STELLAPRO_H_
