#include "written.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "platform.h"

namespace {

// Block, of Size bytes, made larger; std::bad_alloc when there is no memory
// for it, Block then as it was.
template <typename Item>
Item* Larger_Block(Item* Block, size_t Size) {
  void* Moved = std::realloc(Block, Size);
  if (Moved == nullptr) {
    throw std::bad_alloc();
  }
  return static_cast<Item*>(Moved);
}

}  // namespace

Written_Files::~Written_Files() {
  std::free(Slots);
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

// The first free slot from where Hash belongs on.
size_t Written_Files::Free_Slot(uint32_t Hash) const {
  size_t Mask = Slot_Count - 1;
  size_t At = Hash & Mask;
  while (Slots[At].Entry != 0) {
    At = (At + 1) & Mask;
  }
  return At;
}

size_t Written_Files::Slot_Of(uint32_t Hash) const {
  size_t Mask = Slot_Count - 1;
  size_t At = Hash & Mask;
  while (Slots[At].Entry != 0 &&
         !(Slots[At].Hash == Hash && Name_At(Slots[At].Entry - 1) == Folded)) {
    At = (At + 1) & Mask;
  }
  return At;
}

unsigned long Written_Files::Writer(std::string_view Name) {
  if (Slots == nullptr) {
    return 0;
  }
  Folded = File_Name_Key(Name);
  auto Hash = static_cast<uint32_t>(std::hash<std::string_view>()(Folded) >> 32);
  size_t At = Slot_Of(Hash);
  return Slots[At].Entry != 0 ? Head_At(Slots[At].Entry - 1).Line : 0;
}

unsigned long Written_Files::First_Writer(std::string_view Name, unsigned long Line) {
  // Made with the first name, where the caller tells a lack of memory.
  if (Slots == nullptr) {
    Slot_Count = 1024;
    Slots = static_cast<Slot*>(std::calloc(Slot_Count, sizeof(Slot)));
    if (Slots == nullptr) {
      throw std::bad_alloc();
    }
  }
  Folded = File_Name_Key(Name);
  auto Hash = static_cast<uint32_t>(std::hash<std::string_view>()(Folded) >> 32);
  size_t At = Slot_Of(Hash);
  if (Slots[At].Entry != 0) {
    return Head_At(Slots[At].Entry - 1).Line;
  }
  auto Entry = static_cast<uint32_t>(Used + 1);
  Add_Entry(Folded, Hash, Line);
  Slots[At] = {Hash, Entry};
  if (++Used_Slots * 4 > Slot_Count * 3) {
    Grow();
  }
  return Line;
}

void Written_Files::Add_Entry(std::string_view Name, uint32_t Hash,
                              unsigned long Line) {
  size_t Size = sizeof(Entry_Head) + Name.size();
  if (Size > Room - Used) {
    // A slot holds where an entry starts in 32 bits: more is more memory than
    // any database's names need.
    size_t Larger = 2 * (Used + Size);
    Entries = Larger_Block(Entries, Larger <= UINT32_MAX ? Larger : SIZE_MAX);
    Room = Larger;
  }
  Entry_Head Head{Line, static_cast<uint32_t>(Name.size()), Hash};
  std::memcpy(Entries + Used, &Head, sizeof Head);
  std::memcpy(Entries + Used + sizeof Head, Name.data(), Name.size());
  Used += Size;
}

// Twice the slots, the table built anew from the entries, in their order.
void Written_Files::Grow() {
  Slots = Larger_Block(Slots, 2 * Slot_Count * sizeof(Slot));
  Slot_Count *= 2;
  std::memset(Slots, 0, Slot_Count * sizeof(Slot));
  for (size_t At = 0; At < Used; At += sizeof(Entry_Head) + Head_At(At).Size) {
    Slots[Free_Slot(Head_At(At).Hash)] = {Head_At(At).Hash,
                                          static_cast<uint32_t>(At + 1)};
  }
}
