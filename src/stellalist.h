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

// Whether a list named Name is standard input: "-".
inline bool Is_Standard_Input(std::string_view Name) {
  return Name == "-";
}

// Opens the Stella list Name, or standard input for "-". Where it is missing or
// cannot be opened, the run ends as the check of a draft ends; so it does where
// standard input is a terminal, which no list is piped through.
std::FILE* Open_Stella_File(const char* Name);

// The file File, closed as the run ends or goes on past it; standard input is
// left open.
struct Closed_At_End {
  explicit Closed_At_End(std::FILE* File) : File(File) {}
  ~Closed_At_End() {
    if (File != stdin) {
      std::fclose(File);
    }
  }
  Closed_At_End(const Closed_At_End&) = delete;
  Closed_At_End& operator=(const Closed_At_End&) = delete;
  std::FILE* File;
};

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

// Reads the list File, its records found by their MD5; false where it has a
// problem, told on standard error.
bool Read_List(const char* File, Stella_Lookup& Lookup);

#endif  // ROMFORGE_STELLALIST_H_
