// A Stella list named on the command line: opening it, and looking its records
// up by the MD5 of an image.
#ifndef ROMFORGE_STELLALIST_H_
#define ROMFORGE_STELLALIST_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dostext.h"
#include "md5.h"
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

// A Stella properties file read whole, its records found by their MD5.
struct Stella_Lookup {
  const char* Name = nullptr;
  Stella_List List;
  // The records by their MD5, letters in upper case: where two records have
  // one, the later, as a later record adds to the list.
  std::unordered_map<std::string, size_t> By_Md5;

  // Finds the records of List by their MD5.
  void Index_Records() {
    for (size_t Index = 0; Index < List.Records.size(); ++Index) {
      By_Md5[Upper_Cased(List.Records[Index].Value(Stella_Key::Md5))] = Index;
    }
  }
  // The record of the image whose bytes are Image; nullptr where none is.
  const Stella_Record* Find(std::string_view Image) const {
    return Find_By_Md5(Md5_Hex(Image));
  }
  // The record of the image whose MD5 is Md5, hex digits in any case; nullptr
  // where none is.
  const Stella_Record* Find_By_Md5(std::string_view Md5) const {
    auto Found = By_Md5.find(Upper_Cased(Md5));
    return Found == By_Md5.end() ? nullptr : &List.Records[Found->second];
  }
};

// Reads the list File, its records found by their MD5; its problems are told
// on standard error.
List_Read Read_List(const char* File, Stella_Lookup& Lookup);

#endif  // ROMFORGE_STELLALIST_H_
