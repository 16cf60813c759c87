#include "profile.h"

#include <algorithm>
#include <map>

#include "md5.h"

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

Pro_File Make_Pro_File(const ConfigDataStruct& Record, std::string_view Image,
                       std::optional<std::string_view> Old, const Stella_Lookup* List) {
  Pro_File Made;
  const std::string Md5 = Md5_Hex(Image);
  Per_Rom_Reading Reading;
  if (Old) {
    Reading = Read_Per_Rom_File(*Old);
    if (Reading.What != Per_Rom_Reading::Record) {
      Made.Old = Pro_File::Not_A_Record;
      Made.Why = Per_Rom_Problem_Words(Reading.What, Reading.Line);
      return Made;
    }
    if (Is_Entry_Of(Reading.Entry, Md5)) {
      Made.Old = Pro_File::Same_Image;
    } else {
      Made.Old = Pro_File::Other_Image;
      Made.Other_Md5 = Reading.Entry.Value(Entry_Key::Cart_Md5);
    }
  }
  Stella_Entry Entry;
  if (Made.Old == Pro_File::Same_Image) {
    Entry = Reading.Entry;
  } else if (const Stella_Record* Listed =
                 List == nullptr ? nullptr : List->Find_By_Md5(Md5)) {
    Entry = Entry_Of(*Listed);
  }
  Made.Mapping = Put_Record(Record, Image, Md5, Entry);
  Made.Text = Entry_Text(Entry);
  if (Made.Old != Pro_File::None) {
    Made.Changes = Pro_Changes(Reading.Entry, Entry);
  }
  return Made;
}
