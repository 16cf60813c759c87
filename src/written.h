// The property files that the records of a run write, so that two records that
// write one file are told: by the check, and by the runs that never write over
// a file an earlier record of the same run wrote.
#ifndef ROMFORGE_WRITTEN_H_
#define ROMFORGE_WRITTEN_H_

#include <cstdint>
#include <string>
#include <string_view>

// The property files written, by their base names compared as file systems that
// ignore case compare them (File_Name_Key: every letter of a UTF-8 name, a to z
// of any other), with the line of the first record that writes each.
// A large database adds one for every record: each name and its line sit end to
// end in one block of memory, found through a flat table of their hashes, so
// that a search mostly looks at one slot and a record costs no allocation.
class Written_Files {
 public:
  Written_Files() = default;
  Written_Files(const Written_Files&) = delete;
  Written_Files& operator=(const Written_Files&) = delete;
  ~Written_Files();

  // The line of the first record that writes the property file of the base
  // name Name: Line, of the record at hand, when it is new.
  unsigned long First_Writer(std::string_view Name, unsigned long Line);
  // The line of the record that writes the property file of the base name
  // Name; 0 where none does yet.
  unsigned long Writer(std::string_view Name);

 private:
  struct Slot {
    uint32_t Hash;   // the high half of the name's hash
    uint32_t Entry;  // 1 + where its entry starts in Entries; 0 for a free slot
  };
  // An entry: this, then the name's bytes.
  struct Entry_Head {
    unsigned long Line;
    uint32_t Size;
    uint32_t Hash;
  };
  Entry_Head Head_At(size_t At) const;
  std::string_view Name_At(size_t At) const;
  size_t Free_Slot(uint32_t Hash) const;
  void Add_Entry(std::string_view Name, uint32_t Hash, unsigned long Line);
  void Grow();
  // Where the entry of the name Folded is, or the free slot where it belongs.
  size_t Slot_Of(uint32_t Hash) const;

  // Both blocks only grow, in place where the system can: a large database's
  // table is then not copied, nor built anew in memory the system must hand
  // out page by page, each time it doubles.
  Slot* Slots = nullptr;
  size_t Slot_Count = 0;
  size_t Used_Slots = 0;  // one for each entry
  char* Entries = nullptr;
  size_t Used = 0;
  size_t Room = 0;
  std::string Folded;  // the name at hand
};

#endif  // ROMFORGE_WRITTEN_H_
