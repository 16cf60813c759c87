#include "written.h"

#include <functional>

#include "platform.h"

unsigned long Written_Files::First_Writer(std::string_view Name, unsigned long Line) {
  Folded = File_Name_Key(Name);
  auto Hash = static_cast<uint32_t>(std::hash<std::string_view>()(Folded) >> 32);
  size_t Mask = Slots.size() - 1;
  size_t At = Hash & Mask;
  for (; Slots[At].Entry != 0; At = (At + 1) & Mask) {
    if (Slots[At].Hash == Hash && Name_Of(Slots[At].Entry - 1) == Folded) {
      return Entries[Slots[At].Entry - 1].Line;
    }
  }
  Names += Folded;
  Entries.push_back({Names.size(), Line});
  Slots[At] = {Hash, static_cast<uint32_t>(Entries.size())};
  if (Entries.size() * 4 > Slots.size() * 3) {
    Grow();
  }
  return Line;
}

// Twice the slots, each name's hash put where it now belongs.
void Written_Files::Grow() {
  std::vector<Slot> Old(Slots.size() * 2);
  Old.swap(Slots);
  size_t Mask = Slots.size() - 1;
  for (const Slot& Taken : Old) {
    if (Taken.Entry != 0) {
      size_t At = Taken.Hash & Mask;
      while (Slots[At].Entry != 0) {
        At = (At + 1) & Mask;
      }
      Slots[At] = Taken;
    }
  }
}
