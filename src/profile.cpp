#include "profile.h"

#include <algorithm>
#include <map>

#include "md5.h"
#include "romimage.h"

std::string Pro_File_Name(std::string_view Image) {
  return std::string(Image.substr(0, Image.rfind('.'))) + ".pro";
}

namespace {

// Each key that Entry gives a value Stella's Export writes, with its value.
std::map<std::string_view, std::string_view> Written_Pairs(const Stella_Entry& Entry) {
  std::map<std::string_view, std::string_view> Pairs;
  for (size_t Index = 0; Index < Entry_Key_Count; ++Index) {
    if (Entry.Values[Index] != Entry_Keys[Index].Default) {
      Pairs.emplace(Entry_Keys[Index].Key, Entry.Values[Index]);
    }
  }
  for (const auto& [Key, Value] : Entry.Others) {
    Pairs.emplace(Key, Value);
  }
  return Pairs;
}

std::optional<std::string> Value_Of(
    const std::map<std::string_view, std::string_view>& Pairs, std::string_view Key) {
  const auto Found = Pairs.find(Key);
  return Found == Pairs.end() ? std::nullopt
                              : std::optional<std::string>(Found->second);
}

}  // namespace

std::vector<Pro_Change> Pro_Changes(const Stella_Entry& Old, const Stella_Entry& New) {
  const auto Old_Pairs = Written_Pairs(Old);
  const auto New_Pairs = Written_Pairs(New);
  std::vector<std::string_view> Keys;
  for (const auto* Pairs : {&Old_Pairs, &New_Pairs}) {
    for (const auto& Pair : *Pairs) {
      Keys.push_back(Pair.first);
    }
  }
  std::sort(Keys.begin(), Keys.end());
  Keys.erase(std::unique(Keys.begin(), Keys.end()), Keys.end());
  std::vector<Pro_Change> Changes;
  for (std::string_view Key : Keys) {
    Pro_Change Change{std::string(Key), Value_Of(Old_Pairs, Key),
                      Value_Of(New_Pairs, Key)};
    if (Change.Old != Change.New) {
      Changes.push_back(std::move(Change));
    }
  }
  return Changes;
}

Old_Pro_Reading Read_Old_Pro(std::optional<std::string_view> Old,
                             std::string_view Md5) {
  Old_Pro_Reading Read;
  if (!Old) {
    return Read;
  }
  if (Old->size() > Largest_Pro_File) {
    Read.What = Old_Pro::Not_A_Record;
    Read.Why = "is larger than " + Size_Words(Largest_Pro_File) +
               ", which no per-ROM file of Stella's is";
    return Read;
  }
  Per_Rom_Reading Reading = Read_Per_Rom_File(*Old);
  if (Reading.What != Per_Rom_Reading::Record) {
    Read.What = Old_Pro::Not_A_Record;
    Read.Why = Per_Rom_Problem_Words(Reading.What, Reading.Line);
    return Read;
  }
  Read.What =
      Is_Entry_Of(Reading.Entry, Md5) ? Old_Pro::Same_Image : Old_Pro::Other_Image;
  Read.Entry = std::move(Reading.Entry);
  return Read;
}

Pro_File Make_Pro_File(const ConfigDataStruct& Record, std::string_view Image,
                       std::optional<std::string_view> Old, const Stella_Lookup* List) {
  Pro_File Made;
  const std::string Md5 = Md5_Hex(Image);
  Old_Pro_Reading Read = Read_Old_Pro(Old, Md5);
  Made.Old = Read.What;
  if (Read.What == Old_Pro::Not_A_Record) {
    Made.Why = std::move(Read.Why);
    return Made;
  }
  if (Read.What == Old_Pro::Other_Image) {
    Made.Other_Md5 = Read.Entry.Value(Entry_Key::Cart_Md5);
  }
  Stella_Entry Entry;
  if (Read.What == Old_Pro::Same_Image) {
    Entry = Read.Entry;
  } else if (const Stella_Record* Listed =
                 List == nullptr ? nullptr : List->Find_By_Md5(Md5)) {
    Entry = Entry_Of(*Listed);
  }
  Made.Mapping = Put_Record(Record, Image, Md5, Entry);
  Made.Text = Entry_Text(Entry);
  if (Read.What != Old_Pro::None) {
    Made.Changes = Pro_Changes(Read.Entry, Entry);
  }
  return Made;
}
