/*
 * Works out the new text of a per-ROM file and the keys it changes, without writing anything.
 * Make_Pro_File hashes the image once, has Read_Old_Pro sort the old bytes by that MD5, picks a
 * starting entry, puts the record over it, and compares the result with the old entry through
 * Pro_Changes.
 */
#include "profile.h"

#include <map>
#include <utility>

#include "md5.h"
#include "romimage.h"

std::vector<Pro_Change> Pro_Changes(const Stella_Entry& Old, const Stella_Entry& New) {
  // Keys in byte order, as a text's bytes compare as unsigned.
  std::map<std::string_view, Pro_Change> By_Key;
  for (const auto& [Key, Value] : Written_Pairs(Old)) {
    By_Key[Key].Old = Value;
  }
  // A key only one entry writes leaves the other side empty, which differs even from an empty
  // text, so it counts as a change.
  for (const auto& [Key, Value] : Written_Pairs(New)) {
    By_Key[Key].New = Value;
  }
  std::vector<Pro_Change> Changes;
  for (auto& [Key, Change] : By_Key) {
    if (Change.Old != Change.New) {
      Change.Key = Key;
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
    Read.Why = "is larger than " + Size_Words(Largest_Pro_File);
    return Read;
  }
  Per_Rom_Reading Reading = Read_Per_Rom_File(*Old);
  if (Reading.What != Per_Rom_Reading::Record) {
    Read.What = Old_Pro::Not_A_Record;
    Read.Why = Per_Rom_Problem_Words(Reading.What, Reading.Line);
    return Read;
  }
  // The MD5 is compared before the entry is moved out of Reading.
  Read.What =
      Is_Entry_Of(Reading.Entry, Md5) ? Old_Pro::Same_Image : Old_Pro::Other_Image;
  Read.Entry = std::move(Reading.Entry);
  return Read;
}

Pro_File Make_Pro_File(const ConfigDataStruct& Record, std::string_view Image,
                       std::optional<std::string_view> Old, Stella_Lookup* List) {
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
    // Copied, not moved: Read.Entry must stay as the file had it for Pro_Changes below.
    Entry = Read.Entry;
  } else if (const Stella_Record* Listed =
                 List == nullptr ? nullptr : List->Find_By_Md5(Md5)) {
    Entry = Entry_Of(*Listed);
  }
  Made.Mapping = Put_Record(Record, Image, Md5, Entry);
  Made.Text = Entry_Text(Entry);
  // Only a file that changes has its changes told: most files are right.
  if (Read.What != Old_Pro::None && *Old != Made.Text) {
    // Old is dereferenced only past the None test, as None means no file. For Other_Image the
    // comparison is with the other image's entry, though Entry did not start from it.
    Made.Changes = Pro_Changes(Read.Entry, Entry);
  }
  return Made;
}
