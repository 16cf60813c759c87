/*
 * Reads a whole Stella list once, noting for each record with a well-formed MD5 where it stands,
 * then answers lookups by binary search over those notes. Read_List opens the list, drains the
 * reader through Next_Unbroken and sorts Places, which the searches rely on, so a lookup belongs
 * after a read that got through. A seekable list stays open and a found record is parsed again
 * from its offset. For a pipe, Keep packs the values into memory and Unpack turns them back into
 * views. Both ways fill the one Found, so each lookup overwrites the record given before.
 */
#include "stellalist.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "ending.h"
#include "md5.h"
#include "platform.h"
#include "report.h"

Opened_List::Opened_List(const char* Name) {
  if (Is_Standard_Input(Name)) {
    if (Standard_Input_Is_Terminal()) {
      Failure = List_Read::Terminal;
    } else {
      File = stdin;
    }
    return;
  }
  File = std::fopen(Name, "rb");
  if (File == nullptr && errno == ENOMEM) {
    throw std::bad_alloc();  // not the list's fault
  }
  // errno is tested before Is_Directory runs, as a further call could change it.
  if (File == nullptr) {
    Failure = errno == ENOENT && !Is_Directory(Name) ? List_Read::Missing
                                                     : List_Read::Unreadable;
  }
}

int End_On_Unread_List(const char* Name, List_Read Why) {
  if (Why == List_Read::Terminal) {
    // Flushed first so that output already printed comes before the message where both streams go
    // to one place.
    std::fflush(stdout);
    std::fputs(
        "romforge: - is standard input, here a terminal: pipe the list in, as in "
        "stella -listrominfo | romforge --import=-\n",
        stderr);
    return 1;
  }
  return Why == List_Read::Missing ? End_On_Missing_Database(stderr, Name)
                                   : End_On_Read_Error(stderr, Name);
}

namespace {

// The 16 bytes that Hex, an MD5 of 32 hexadecimal digits in either case, writes;
// false where it is none.
bool Md5_Bytes(std::string_view Hex, unsigned char (&Into)[16]) {
  // Into is an array reference, so sizeof gives 16 and the text must have 32 digits. On a bad
  // digit Into is left partly written.
  if (Hex.size() != 2 * sizeof Into) {
    return false;
  }
  auto Digit = [](char Letter) {
    return Letter >= '0' && Letter <= '9'   ? Letter - '0'
           : Letter >= 'a' && Letter <= 'f' ? Letter - 'a' + 10
           : Letter >= 'A' && Letter <= 'F' ? Letter - 'A' + 10
                                            : -1;
  };
  for (size_t Index = 0; Index < sizeof Into; ++Index) {
    const int High = Digit(Hex[2 * Index]);
    const int Low = Digit(Hex[2 * Index + 1]);
    if (High < 0 || Low < 0) {
      return false;
    }
    // The first digit of a pair is the high half: "aF" gives 10 * 16 + 15 = 175.
    Into[Index] = static_cast<unsigned char>(High * 16 + Low);
  }
  return true;
}

// The length of a value, seven bits a byte from the lowest, each byte but the
// last with its top bit set: at most 10 bytes.
void Add_Length(size_t Length, std::string& To) {
  // 300 is written as 0xAC 0x02: its low seven bits, 44, with the top bit set, then 300 >> 7 = 2.
  // A length of 0 still takes one byte.
  for (; Length >= 0x80; Length >>= 7) {
    To += static_cast<char>(0x80 | (Length & 0x7F));
  }
  To += static_cast<char>(Length);
}

// Undoes Add_Length and leaves At just past the length. It stops only at a byte below 0x80, so At
// must stand where a whole length was written.
size_t Length_At(std::string_view From, size_t& At) {
  size_t Length = 0;
  for (unsigned Shift = 0;; Shift += 7) {
    const auto Byte = static_cast<unsigned char>(From[At++]);
    Length |= size_t{Byte & 0x7Fu} << Shift;
    if (Byte < 0x80) {
      return Length;
    }
  }
}

}  // namespace

unsigned long long Stella_Lookup::Keep(const Stella_Record& Record) {
  // An upper bound, with 10 bytes for each length, taken before writing so that the appends below
  // never outgrow the block's reserved room.
  size_t Need = 0;
  for (std::string_view Value : Record.Read) {
    Need += Value.size() + 10;
  }
  if (Keeps_Others) {
    Need += 10;
    for (const auto& [Key, Value] : Record.Others) {
      Need += Key.size() + Value.size() + 20;
    }
  }
  if (Kept.empty() || Kept.back().capacity() - Kept.back().size() < Need) {
    // A record that needs more than Kept_Block gets a block of its own size.
    Kept.emplace_back().reserve(std::max(Need, Kept_Block));
  }
  std::string& Block = Kept.back();
  // Byte 5 of the second block gives 0x100000005. These places grow in the order of the calls, so
  // they sort in the list's order just as file offsets do.
  const unsigned long long At =
      (static_cast<unsigned long long>(Kept.size() - 1) << 32) | Block.size();
  for (std::string_view Value : Record.Read) {
    Add_Length(Value.size(), Block);
    Block += Value;
  }
  if (Keeps_Others) {
    Add_Length(Record.Others.size(), Block);
    for (const auto& [Key, Value] : Record.Others) {
      for (std::string_view Text : {Key, Value}) {
        Add_Length(Text.size(), Block);
        Block += Text;
      }
    }
  }
  return At;
}

// Reads the fields in the very order Keep wrote them, so the two must change together, and
// Keeps_Others must be what it was at the writing. The texts are views into Kept, not copies.
void Stella_Lookup::Unpack(const Place& Of) {
  Found.Clear();
  Found.Line = Of.Line;
  const std::string_view Block = Kept[static_cast<size_t>(Of.Offset >> 32)];
  size_t At = static_cast<size_t>(Of.Offset & 0xFFFFFFFFu);
  auto Text_At = [&]() {
    const size_t Length = Length_At(Block, At);
    const std::string_view Text = Block.substr(At, Length);
    At += Length;
    return Text;
  };
  for (std::string_view& Value : Found.Read) {
    Value = Text_At();
  }
  for (size_t Others = Keeps_Others ? Length_At(Block, At) : 0; Others > 0; --Others) {
    // Read in a statement of its own: C++ leaves the order of a call's arguments open, and the key
    // must be taken before its value.
    const std::string_view Key = Text_At();
    Found.Set(Key, Text_At());
  }
}

const Stella_Record* Stella_Lookup::Find(std::string_view Image) {
  return Find_By_Md5(Md5_Hex(Image));
}

const Stella_Record* Stella_Lookup::Find_By_Md5(std::string_view Md5) {
  Place Wanted{};
  // Once a record could not be read again, every later lookup gives nothing too.
  if (Read_Again_Failed || !Md5_Bytes(Md5, Wanted.Md5)) {
    return nullptr;
  }
  auto By_Md5 = [](const Place& Left, const Place& Right) {
    return std::memcmp(Left.Md5, Right.Md5, sizeof Left.Md5) < 0;
  };
  // The last of the records of that MD5 is the later.
  auto After = std::upper_bound(Places.begin(), Places.end(), Wanted, By_Md5);
  // upper_bound gives the first place past Wanted, so a match can only be the one before it. There
  // is none if nothing comes before, or if that one is smaller.
  if (After == Places.begin() || By_Md5(*(After - 1), Wanted)) {
    return nullptr;
  }
  const Place& Of = *(After - 1);
  if (Keeps_Values) {
    Unpack(Of);
    return &Found;
  }
  // The list read again from there must give the record it gave: a list that
  // has changed since, or cannot be read, gives none.
  Stella_Problem Problem{};
  Place Again{};
  // The order matters: go back, parse one record, then compare its MD5 with the one noted. Neither
  // being less than the other means they are equal.
  if (!Reader->Read_From(Of.Offset, Of.Line) ||
      Reader->Next(Found, Problem) != Stella_Reader::Record ||
      !Md5_Bytes(Found.Value(Stella_Key::Md5), Again.Md5) || By_Md5(Again, Of) ||
      By_Md5(Of, Again)) {
    Read_Again_Failed = true;
    return nullptr;
  }
  return &Found;
}

Stella_Reader::Result Next_Unbroken(Stella_Reader& Reader, const char* Name,
                                    Stella_Record& Into, Report_Text& Said,
                                    size_t& Broken) {
  Stella_Problem Problem{};
  Stella_Reader::Result Got;
  while ((Got = Reader.Next(Into, Problem)) == Stella_Reader::Problem) {
    Add_Report_Line(Said, Name, Problem.Line, 0, "error",
                    Stella_Problem_Words(Problem));
    // A record with two open strings gives two lines in the report but adds one here. Broken is
    // added to, never reset.
    Broken += Problem.Same_Record ? 0 : 1;
  }
  return Got;
}

List_Read Read_List(const char* File, Stella_Lookup& Lookup, bool Every_Key) {
  Lookup.Name = File;
  // The file and its reader live in Lookup, as Find_By_Md5 goes on reading from them after this
  // function returns.
  const Opened_List& List_File = Lookup.List_File.emplace(File);
  if (List_File.File == nullptr) {
    return List_File.Failure;
  }
  Stella_Reader& Reader = Lookup.Reader.emplace(List_File.File);
  // Both flags are settled before the first record, as they decide what Keep writes and how Unpack
  // reads it.
  Lookup.Keeps_Values = !Reader.Can_Read_Again();
  Lookup.Keeps_Others = Every_Key;
  std::fflush(stdout);
  Report_Text Said(stderr);
  size_t Broken = 0;
  Stella_Record Record;
  for (;;) {
    const Stella_Reader::Result Got = Next_Unbroken(Reader, File, Record, Said, Broken);
    if (Got == Stella_Reader::End) {
      break;
    }
    Stella_Lookup::Place Place{};
    // A record of any other MD5 is no image's.
    if (Got == Stella_Reader::Record &&
        Md5_Bytes(Record.Value(Stella_Key::Md5), Place.Md5)) {
      Place.Line = Record.Line;
      Place.Offset = Lookup.Keeps_Values ? Lookup.Keep(Record) : Record.Offset;
      Lookup.Places.push_back(Place);
    }
  }
  if (Reader.Read_Failed()) {
    return List_Read::Unreadable;
  }
  // std::sort may reorder equal elements, so the offset breaks ties: of one MD5 at 100 and 900,
  // the record at 900 comes last and is the one found.
  std::sort(Lookup.Places.begin(), Lookup.Places.end(),
            [](const Stella_Lookup::Place& Left, const Stella_Lookup::Place& Right) {
              const int Order = std::memcmp(Left.Md5, Right.Md5, sizeof Left.Md5);
              return Order != 0 ? Order < 0 : Left.Offset < Right.Offset;
            });
  Said.Write_Out();
  // Records without a usable MD5 are left out of Places but do not count as problems here.
  return Broken == 0 ? List_Read::Clean : List_Read::With_Problems;
}
