// The property files that the records of a run write, so that two records that
// write one file are told: by the check, and by the runs that never write over
// a file an earlier record of the same run wrote.
#ifndef ROMFORGE_WRITTEN_H_
#define ROMFORGE_WRITTEN_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The property files written, by their base names compared as file systems that
// ignore case compare them (File_Name_Key: every letter of a UTF-8 name, a to z
// of any other), with the line of the first record that writes each.
// A large database adds one for every record: the names sit end to end in one
// text, in their order, found through a flat table of their hashes, so that a
// search mostly looks at one slot and a record costs no allocation.
class Written_Files {
 public:
  // The line of the first record that writes the property file of the base
  // name Name: Line, of the record at hand, when it is new.
  unsigned long First_Writer(std::string_view Name, unsigned long Line);

 private:
  struct Slot {
    uint32_t Hash;   // the high half of the name's hash
    uint32_t Entry;  // 1 + its place in Entries; 0 for a free slot
  };
  struct Entry {
    size_t End;  // where its name ends in Names; it starts where the last ends
    unsigned long Line;
  };
  std::string_view Name_Of(size_t Index) const {
    size_t Start = Index == 0 ? 0 : Entries[Index - 1].End;
    return std::string_view(Names).substr(Start, Entries[Index].End - Start);
  }
  void Grow();

  std::vector<Slot> Slots = std::vector<Slot>(1024);
  std::vector<Entry> Entries;
  std::string Names;   // folded
  std::string Folded;  // the name at hand
};

#endif  // ROMFORGE_WRITTEN_H_
