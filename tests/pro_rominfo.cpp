// The per-ROM files romforge makes of a few records, judged by Debian's stella:
// beside each image it makes in a scratch folder, the .pro text of the image's
// record, and `stella -rominfo IMAGE` must report the record's name, its type
// where the record's type stands, and both controllers. Each text read again
// as Stella reads a per-ROM file must give back the same text. Skipped, exit
// status 77, where stella is not installed.
#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cartdb.h"
#include "fields.h"
#include "proentry.h"
#include "stellaentry.h"
#include "test_records.h"

namespace {

namespace fs = std::filesystem;

// One image to make and what stella should say of it. Fields holds the values laid over the record
// from Init_Default_VCS; a field not listed keeps its default, so a case with neither Controller
// fields nor a Start text expects a joystick in each port.
struct Case {
  std::string_view Why;
  size_t Image_Size;
  std::vector<std::pair<Field_Index, const char*>> Fields;
  std::string_view Start;  // the entry's per-ROM file, empty for Stella's defaults
  // What stella is to report: the type (empty where it is not compared), the
  // controllers in the left and the right port, the display format where it is
  // compared.
  std::string_view Type;
  std::string_view Left;
  std::string_view Right;
  std::string_view Format = {};
};

// A case's place here, counted from 1, names its files: image1.bin, image1.pro and so on. In "the
// ports swapped", paddles 0 and 1 make the entry's left controller paddles while joysticks 1 and 0
// swap the ports, so the paddles are expected on the right. In the last case the record's default
// joysticks have to replace both kinds of paddles that Start brings.
const Case Cases[] = {
    {"paddles on the left, escapes in the name",
     4096,
     {{Cartridge_Name, "Tom \"&\" Jerry \\ (1982) (Mattel)"},
      {Cartridge_Type, "4K"},
      {Controller_Paddle0, "0"},
      {Controller_Paddle1, "1"},
      {Controller_Joystick0, "None"}},
     {},
     "4K",
     "Paddles",
     "Joystick"},
    {"both ports' paddles swapped",
     8192,
     {{Cartridge_Name, "Warlords (1981) (Atari)"},
      {Cartridge_Type, "F8"},
      {Controller_Paddle0, "1"},
      {Controller_Paddle1, "0"},
      {Controller_Paddle2, "3"},
      {Controller_Paddle3, "2"},
      {Controller_Joystick0, "None"},
      {Controller_Joystick1, "None"}},
     {},
     "F8",
     "Paddles",
     "Paddles"},
    {"paddles on the right, swapped",
     8192,
     {{Cartridge_Name, "Right Paddles"},
      {Cartridge_Type, "E0"},
      {Controller_Paddle2, "3"},
      {Controller_Paddle3, "2"},
      {Controller_Joystick1, "None"}},
     {},
     "E0",
     "Joystick",
     "Paddles"},
    // Stella reports the ports as the swap lays them.
    {"the ports swapped",
     16384,
     {{Cartridge_Name, "Ports Swapped"},
      {Cartridge_Type, "F6"},
      {Controller_Paddle0, "0"},
      {Controller_Paddle1, "1"},
      {Controller_Joystick0, "1"},
      {Controller_Joystick1, "0"}},
     {},
     "F6",
     "Joystick",
     "Paddles"},
    {"FASC is Stella's FA",
     12288,
     {{Cartridge_Name, "CBS RAM Plus"}, {Cartridge_Type, "FASC"}},
     {},
     "FA",
     "Joystick",
     "Joystick"},
    {"2K", 2048, {{Cartridge_Name, "Two K"}}, {}, "2K", "Joystick", "Joystick"},
    {"a type of Stella's own",
     8192,
     {{Cartridge_Name, "Tigervision"}, {Cartridge_Type, "3F"}},
     {},
     "3F",
     "Joystick",
     "Joystick"},
    {"the default type on a 32 KiB image says nothing",
     32768,
     {{Cartridge_Name, "Default Type"}},
     {},
     {},
     "Joystick",
     "Joystick"},
    {"Stella's keypads and PAL format kept",
     4096,
     {{Cartridge_Name, "Codebreaker (1978) (Atari) (PAL)"},
      {Cartridge_Type, "4K"},
      {Console_TelevisionType, "Mono"}},
     "\"Cart.MD5\" \"00000000000000000000000000000000\"\n"
     "\"Cart.Note\" \"Uses Keypad Controllers\"\n"
     "\"Controller.Left\" \"KEYBOARD\"\n"
     "\"Controller.Right\" \"KEYBOARD\"\n"
     "\"Display.Format\" \"PAL\"\n"
     "\"\"\n",
     "4K",
     "Keyboard",
     "Keyboard",
     "PAL"},
    {"a joystick in place of Stella's paddles",
     4096,
     {{Cartridge_Name, "Joystick Now"}, {Cartridge_Type, "4K"}},
     "\"Controller.Left\" \"PADDLES_IAXIS\"\n\"Controller.Right\" \"PADDLES\"\n\"\"\n",
     "4K",
     "Joystick",
     "Joystick"},
};

bool Write(const fs::path& Path, std::string_view Bytes) {
  std::ofstream File(Path, std::ios::binary);
  File.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  return File.good();
}

// Walks PATH from colon to colon, skipping empty parts. For "/usr/bin:/usr/games" the first Colon
// is 8 and Start becomes 9; no further colon is found, so Colon is capped at the length, 19, and
// Start becomes 20, which ends the loop. An unset PATH counts as an empty one and gives false.
bool Stella_Installed() {
  const char* Path = std::getenv("PATH");
  std::string_view Folders = Path == nullptr ? "" : Path;
  for (size_t Start = 0; Start <= Folders.size();) {
    const size_t Colon = std::min(Folders.find(':', Start), Folders.size());
    const std::string_view Folder = Folders.substr(Start, Colon - Start);
    if (!Folder.empty() && fs::exists(fs::path(Folder) / "stella")) {
      return true;
    }
    Start = Colon + 1;
  }
  return false;
}

// What `stella -rominfo` says after Label on a line of its own, as it stands.
std::string Said(const std::string& Output, std::string_view Label) {
  const size_t At = Output.find(Label);
  if (At == std::string::npos) {
    return "(nothing)";
  }
  // Skips the spaces that pad the value. A line with nothing after its label gives an empty
  // string, since the search then stops at that line's own newline.
  const size_t Start = Output.find_first_not_of(' ', At + Label.size());
  const size_t End = Output.find('\n', Start);
  // On a last line without a newline, End is npos and as a count takes all that is left.
  return Output.substr(Start, End == std::string::npos ? End : End - Start);
}

}  // namespace

int main() {
  if (!Stella_Installed()) {
    std::printf(
        "SKIP: stella is not installed (Debian: apt-get install stella), so the .pro "
        "files are not held to what it reads of them\n");
    return 77;
  }
  // An array and not a pointer to a literal, because mkdtemp writes the folder's real name over
  // the six X's.
  char Template[] = "/tmp/romforge-pro-XXXXXX";
  if (mkdtemp(Template) == nullptr) {
    std::perror("pro_rominfo: no scratch folder");
    return 1;
  }
  const fs::path Scratch = Template;
  const fs::path Home = Scratch / "home";
  fs::create_directories(Home / ".config");
  // Headless, and with a settings folder of its own that is thrown away.
  const std::string Environment = "env HOME='" + Home.string() + "' XDG_CONFIG_HOME='" +
                                  (Home / ".config").string() +
                                  "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ";

  int Failures = 0;
  unsigned Number = 0;
  for (const Case& Case : Cases) {
    ++Number;
    ConfigDataStruct Record;
    Init_Default_VCS("GAME", Record);
    for (auto [Field, Value] : Case.Fields) {
      std::strcpy(Field_Text(Record, Field), Value);
    }
    const std::string Image = Image_Of(Case.Image_Size, Number);
    Stella_Entry Entry;
    // Without a Start text the entry stays as constructed, which stands for Stella's defaults.
    if (!Case.Start.empty()) {
      Entry = Read_Per_Rom_File(Case.Start).Entry;
    }
    // Changes Entry in place, so what the record cannot say, such as the PAL format of the keypad
    // case, has to come through from Start.
    Put_Record(Record, Image, Entry);
    const std::string Text = Entry_Text(Entry);
    const std::string Base = "image" + std::to_string(Number);
    // The image and its text differ in their extension alone, which is how stella finds the one
    // for the other.
    if (!Write(Scratch / (Base + ".bin"), Image) ||
        !Write(Scratch / (Base + ".pro"), Text)) {
      std::printf("pro_rominfo: %s cannot be written\n", Scratch.c_str());
      return 1;
    }

    // Gathers each mismatch of the case, so that one run shows them together.
    std::vector<std::string> Wrong;
    const Per_Rom_Reading Again = Read_Per_Rom_File(Text);
    if (Again.What != Per_Rom_Reading::Record || Entry_Text(Again.Entry) != Text) {
      Wrong.push_back("read again, the text is not the same");
    }
    // The quotes keep the path one word for the shell. Only standard output is searched for
    // labels; error messages are dropped.
    const std::string Command = Environment + "stella -rominfo '" +
                                (Scratch / (Base + ".bin")).string() + "' 2>/dev/null";
    std::string Output;
    // If the pipe cannot be opened, Output stays empty and the comparisons below fail the case.
    if (std::FILE* Stella = popen(Command.c_str(), "r")) {
      char Piece[4096];
      size_t Count;
      // Reads to the end of the output before pclose, as one fread may return just a part of it.
      while ((Count = std::fread(Piece, 1, sizeof Piece, Stella)) > 0) {
        Output.append(Piece, Count);
      }
      pclose(Stella);
    }
    auto Expect = [&](std::string_view Label, const std::string& Got,
                      std::string_view Wanted) {
      if (Got != Wanted) {
        Wrong.push_back(std::string(Label) + " \"" + Got + "\", not \"" +
                        std::string(Wanted) + "\"");
      }
    };
    // Compared with the name as the record has it, without backslashes, so stella must have undone
    // the escapes that Entry_Text wrote.
    Expect("name", Said(Output, "Cart Name:"), Record.Cart_Name);
    if (!Case.Type.empty()) {
      const std::string Type = Said(Output, "Bankswitch Type:");
      // Keeps the text up to the first space; what stella adds after the type is not compared.
      // Without a space find gives npos and the whole text stays, as with "4K".
      Expect("type", Type.substr(0, Type.find(' ')), Case.Type);
    }
    Expect("left", Said(Output, "Controller 0:"),
           std::string(Case.Left) + " in left port");
    Expect("right", Said(Output, "Controller 1:"),
           std::string(Case.Right) + " in right port");
    if (!Case.Format.empty()) {
      Expect("format", Said(Output, "Display Format:"), Case.Format);
    }
    // A string_view need not end in a NUL, so its length is passed too, as the int that "%.*s"
    // takes.
    std::printf("%.*s: %s\n", static_cast<int>(Case.Why.size()), Case.Why.data(),
                Wrong.empty() ? "as Stella reads it" : "FAIL");
    for (const std::string& What : Wrong) {
      std::printf("  %s\n", What.c_str());
    }
    // Shows the text given and the whole answer, since the folder with the files is removed after
    // the loop.
    if (!Wrong.empty()) {
      std::printf("  the text:\n%s  stella said:\n%s", Text.c_str(), Output.c_str());
      ++Failures;
    }
  }
  fs::remove_all(Scratch);
  std::printf("%zu images, %d failures\n", std::size(Cases), Failures);
  return Failures == 0 ? 0 : 1;
}
