#include "written.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "platform.h"

Written_Files::~Written_Files() {
  std::free(Entries);
}

Written_Files::Entry_Head Written_Files::Head_At(size_t At) const {
  Entry_Head Head;
  std::memcpy(&Head, Entries + At, sizeof Head);
  return Head;
}

std::string_view Written_Files::Name_At(size_t At) const {
  return std::string_view(Entries + At + sizeof(Entry_Head), Head_At(At).Size);
}

unsigned long Written_Files::First_Writer(std::string_view Name, unsigned long Line) {
  Folded = File_Name_Key(Name);
  auto Hash = static_cast<uint32_t>(std::hash<std::string_view>()(Folded) >> 32);
  size_t Mask = Slots.size() - 1;
  size_t At = Hash & Mask;
  for (; Slots[At].Entry != 0; At = (At + 1) & Mask) {
    if (Slots[At].Hash == Hash && Name_At(Slots[At].Entry - 1) == Folded) {
      return Head_At(Slots[At].Entry - 1).Line;
    }
  }
  auto Entry = static_cast<uint32_t>(Used + 1);
  Add_Entry(Folded, Line);
  Slots[At] = {Hash, Entry};
  if (++Used_Slots * 4 > Slots.size() * 3) {
    Grow();
  }
  return Line;
}

void Written_Files::Add_Entry(std::string_view Name, unsigned long Line) {
  size_t Size = sizeof(Entry_Head) + Name.size();
  if (Size > Room - Used) {
    // A slot holds where an entry starts in 32 bits: more is more memory than
    // any database's names need.
    size_t Larger = 2 * (Used + Size);
    void* Moved = Larger <= UINT32_MAX ? std::realloc(Entries, Larger) : nullptr;
    if (Moved == nullptr) {
      throw std::bad_alloc();
    }
    Entries = static_cast<char*>(Moved);
    Room = Larger;
  }
  Entry_Head Head{Line, Name.size()};
  std::memcpy(Entries + Used, &Head, sizeof Head);
  std::memcpy(Entries + Used + sizeof Head, Name.data(), Name.size());
  Used += Size;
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
