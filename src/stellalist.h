// A Stella list named on the command line: opening it, and looking its records
// up by the MD5 of an image.
#ifndef ROMFORGE_STELLALIST_H_
#define ROMFORGE_STELLALIST_H_

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report.h"
#include "stellafile.h"

// How far a Stella list was read: whole, with problems or none, or not at all,
// as it is missing, cannot be read, or is standard input at a terminal, where
// no list is piped in.
enum class List_Read { Clean, With_Problems, Missing, Unreadable, Terminal };

// Whether a list was not read at all, as Read says.
inline bool Is_Unread(List_Read Read) {
  return Read != List_Read::Clean && Read != List_Read::With_Problems;
}

// Whether a list named Name is standard input: "-".
inline bool Is_Standard_Input(std::string_view Name) {
  return Name == "-";
}

// The Stella list Name, or standard input for "-", open to be read, and closed
// as the run ends or goes on past it (standard input is left open). File is
// nullptr where it is missing or cannot be opened, or where standard input is a
// terminal, as Failure says.
struct Opened_List {
  explicit Opened_List(const char* Name);
  ~Opened_List() {
    if (File != nullptr && File != stdin) {
      std::fclose(File);
    }
  }
  Opened_List(const Opened_List&) = delete;
  Opened_List& operator=(const Opened_List&) = delete;
  std::FILE* File = nullptr;
  List_Read Failure = List_Read::Clean;
};

// Ends the run at the list Name that could not be read, Why, as the check of a
// draft ends but on standard error; returns the exit status.
int End_On_Unread_List(const char* Name, List_Read Why);

// A Stella list read through, its records found by the MD5 of an image: of each
// it keeps only its MD5 and where it stands, and reads a record found again
// from there, so that a list of any length takes little memory. A list that
// cannot be read again, as from a pipe, keeps of each record the values of the
// keys romforge reads, and no more.
class Stella_Lookup {
 public:
  const char* Name = nullptr;

  // The record of the image whose bytes are Image; nullptr where none is, or
  // where it cannot be read again (Failed). Where two records have one MD5,
  // the later, as a later record adds to the list. It lasts until the next.
  const Stella_Record* Find(std::string_view Image);
  // The same for the image whose MD5 is Md5, 32 hex digits in either case.
  const Stella_Record* Find_By_Md5(std::string_view Md5);
  // Whether a record found could not be read again, so that images may have
  // been given no record of the list though it has one.
  bool Failed() const { return Read_Again_Failed; }
  // For the reading of a list that cannot be read again: adds Record's values
  // to those kept, and returns where they start.
  unsigned long long Keep(const Stella_Record& Record);

 private:
  friend List_Read Read_List(const char* File, Stella_Lookup& Lookup, bool Every_Key);

  // A record that gives an MD5 of 32 hexadecimal digits, as an image's is.
  struct Place {
    unsigned char Md5[16];
    unsigned long Line;
    // Where it starts in the list; where the list cannot be read again, its
    // block of Kept in the high 32 bits, and where it starts there in the low.
    unsigned long long Offset;
  };
  void Unpack(const Place& Of);

  std::optional<Opened_List> List_File;
  std::optional<Stella_Reader> Reader;
  std::vector<Place> Places;  // by their MD5, then in the list's order
  bool Keeps_Values = false;
  bool Keeps_Others = false;  // the values of every other key too
  // The values romforge reads of each record, each after its length, in
  // blocks that never move: a new one is taken where the last has no room for
  // a record, so that a list of any length is never copied as it grows.
  static constexpr size_t Kept_Block = size_t{1} << 20;
  std::vector<std::string> Kept;
  Stella_Record Found;
  bool Read_Again_Failed = false;
};

// The next result of Reader, the list Name, that is not a problem: each
// problem met on the way is told in Said, and the records it passes over are
// counted in Broken.
Stella_Reader::Result Next_Unbroken(Stella_Reader& Reader, const char* Name,
                                    Stella_Record& Into, Report_Text& Said,
                                    size_t& Broken);

// Reads the list File through, its records to be found by their MD5; its
// problems are told on standard error. A record found gives every key of the
// list where Every_Key, as Stella's entry for an image is made of them all;
// else, from a list that cannot be read again, the keys romforge reads.
List_Read Read_List(const char* File, Stella_Lookup& Lookup, bool Every_Key = false);

#endif  // ROMFORGE_STELLALIST_H_
