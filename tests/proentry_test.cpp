/*
 * Checks how Put_Record lays a romforge record over a Stella entry, and how the notes it returns
 * are put into words. Most tests fill an entry with values Stella might hold, call Put_Record,
 * which changes that entry in place, and then compare the entry and the returned Pro_Mapping with
 * a table. The entry shows what was written or left alone, and the mapping tells what could not be
 * carried over. The values held beforehand matter: they are chosen so that a kept value can be
 * told from a written one. The last test builds its notes by hand and needs no entry.
 */
#include "proentry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cartdb.h"
#include "md5.h"
#include "stellaentry.h"
#include "test_records.h"

namespace {

// Reduces the notes to their kinds, keeping order and repeats, so a comparison also catches a note
// too many or one given twice.
std::vector<Pro_Note::Kind> Kinds_Of(const Pro_Mapping& Mapping) {
  std::vector<Pro_Note::Kind> Kinds;
  for (const Pro_Note& Note : Mapping.Notes) {
    Kinds.push_back(Note.What);
  }
  return Kinds;
}

// Covers the text made from an untouched entry. Difficulties, television type and controllers are
// absent from it because they stand at Stella's defaults, and Entry_Text leaves those out; the
// type 2K is written because the image is 2048 bytes.
TEST(PutRecord, TheDefaultsOverStellasDefaultsAndANameWithEscapes) {
  const std::string Image = Image_Of(2048);
  Stella_Entry Entry;
  Pro_Mapping Mapping = Put_Record(Record_With({}), Image, Entry);
  EXPECT_TRUE(Mapping.Notes.empty());
  EXPECT_FALSE(Mapping.Loses_Display_Or_Timer);
  EXPECT_EQ(Entry_Text(Entry), "\"Cart.MD5\" \"" + Md5_Hex(Image) +
                                   "\"\n"
                                   "\"Cart.Name\" \"GAME.BIN\"\n"
                                   "\"Cart.Type\" \"2K\"\n"
                                   "\"\"\n"
                                   "\n");

  // The entry holds the name as it is; the backslashes before quotes and backslashes appear only
  // in the text. Both forms are checked, so that escaping done too early, or twice, would show.
  Stella_Entry Named;
  Put_Record(Record_With({{Cartridge_Name, "Tom \"&\" Jerry \\ (1982) (Mattel)"}}),
             Image, Named);
  EXPECT_EQ(Named.Value(Entry_Key::Cart_Name), "Tom \"&\" Jerry \\ (1982) (Mattel)");
  // The newlines around the pair make the search match a whole line.
  EXPECT_NE(Entry_Text(Named).find(
                "\n\"Cart.Name\" \"Tom \\\"&\\\" Jerry \\\\ (1982) (Mattel)\"\n"),
            std::string::npos);
}

// Covers the three outcomes for a type: written, left alone without a note, and left alone with
// Type_Not_Fitting.
TEST(PutRecord, EveryTypeRule) {
  struct Case {
    size_t Image_Size;
    const char* Type;
    std::string_view Held;  // the entry's type before
    std::string_view Written;
    bool Noted;
  };
  // Letter case does not count: "fasc" gives FA and "e7" gives E7. A 2K on a 4096-byte image
  // leaves F8 without a note, as 2K is also what a record says by default, while an F8 on the same
  // size is noted. "AUTO" and an empty type differ: over a held F8 the first writes AUTO and the
  // second leaves F8.
  const Case Cases[] = {
      {4096, "4K", "AUTO", "4K", false},
      {2048, "2K", "4K", "2K", false},
      {8192, "E0", "F8", "E0", false},
      {32768, "F4SC", "AUTO", "F4SC", false},
      {12288, "FASC", "AUTO", "FA", false},
      {12288, "fasc", "AUTO", "FA", false},
      {16384, "e7", "AUTO", "E7", false},
      // The default says nothing of an image of another size.
      {4096, "2K", "F8", "F8", false},
      {65536, "2K", "AUTO", "AUTO", false},
      // A listed type that does not fit the image.
      {4096, "F8", "AUTO", "AUTO", true},
      {8192, "FASC", "E0", "E0", true},
      // Stella's own types, as they stand.
      {8192, "3f", "AUTO", "3F", false},
      {10495, "DPC", "AUTO", "DPC", false},
      {4096, "AR", "4K", "AR", false},
      {4096, "AUTO", "F8", "AUTO", false},
      {4096, "", "F8", "F8", false},
  };
  for (const Case& Case : Cases) {
    Stella_Entry Entry;
    // Set before the call, so that a type left alone shows as Held and not as the default.
    Entry.Set(Entry_Key::Cart_Type, Case.Held);
    Pro_Mapping Mapping = Put_Record(Record_With({{Cartridge_Type, Case.Type}}),
                                     Image_Of(Case.Image_Size), Entry);
    EXPECT_EQ(Entry.Value(Entry_Key::Cart_Type), Case.Written)
        << Case.Type << " " << Case.Image_Size;
    // An ASSERT, because the lines below index Notes[0], which must not happen on an empty vector.
    ASSERT_EQ(Mapping.Notes.size(), Case.Noted ? 1u : 0u) << Case.Type;
    if (Case.Noted) {
      EXPECT_EQ(Mapping.Notes[0].What, Pro_Note::Type_Not_Fitting);
      EXPECT_EQ(Mapping.Notes[0].Image_Size, Case.Image_Size);
      // Kept is the value that stays in the entry, here the same as Held.
      EXPECT_EQ(Mapping.Notes[0].Kept, Case.Held);
    }
  }
}

// Each case changes one field and starts from a new entry, whose difficulties are B and whose
// television type is COLOR. Where Noted is true, Written is therefore that default, left as it
// was.
TEST(PutRecord, DifficultiesAndTheTelevisionType) {
  struct Case {
    Field_Index Field;
    const char* Value;
    Entry_Key Key;
    std::string_view Written;  // over the default
    bool Noted;
  };
  // Values match the record's own hints regardless of letter case, but otherwise exactly. "a"
  // gives A; "Mono " with its trailing space is refused. "BW" is refused too: it is Stella's word
  // for what the record calls "Mono".
  const Case Cases[] = {
      {Console_LeftDifficulty, "A", Entry_Key::Console_Left_Diff, "A", false},
      {Console_LeftDifficulty, "a", Entry_Key::Console_Left_Diff, "A", false},
      {Console_RightDifficulty, "A", Entry_Key::Console_Right_Diff, "A", false},
      {Console_RightDifficulty, "C", Entry_Key::Console_Right_Diff, "B", true},
      {Console_LeftDifficulty, "", Entry_Key::Console_Left_Diff, "B", true},
      {Console_TelevisionType, "Mono", Entry_Key::Console_Tv_Type, "BW", false},
      {Console_TelevisionType, "COLOR", Entry_Key::Console_Tv_Type, "COLOR", false},
      {Console_TelevisionType, "BW", Entry_Key::Console_Tv_Type, "COLOR", true},
      {Console_TelevisionType, "Mono ", Entry_Key::Console_Tv_Type, "COLOR", true},
  };
  for (const Case& Case : Cases) {
    Stella_Entry Entry;
    Pro_Mapping Mapping =
        Put_Record(Record_With({{Case.Field, Case.Value}}), Image_Of(2048), Entry);
    EXPECT_EQ(Entry.Value(Case.Key), Case.Written) << Case.Value;
    // The empty vector spells out its type because both arms of the conditional must have the same
    // one.
    EXPECT_EQ(Kinds_Of(Mapping), Case.Noted ? std::vector{Pro_Note::Outside_Hints}
                                            : std::vector<Pro_Note::Kind>{})
        << Case.Value;
  }
}

// Covers how six record fields become four entry values. Each port's controller is settled by
// itself, whereas the swap of paddles is one value for both ports and the swap of ports depends on
// the two joysticks together. So a port that cannot be carried over does not stop the other from
// being written.
TEST(PutRecord, EveryControllerRule) {
  struct Case {
    std::string_view Why;
    // The record's paddles 0 to 3 and joysticks 0 and 1.
    const char* Fields[6];
    // The entry's left and right controllers, paddles swapped, ports swapped:
    // before, and after.
    std::string_view Held[4];
    // In the same order as Held. A value equal in both shows that the key was left alone only
    // where the record would otherwise have written something else, as with the YES for swapped
    // paddles in the first case.
    std::string_view Written[4];
    // The kinds in the order Put_Record gives them; empty where the whole record can be said.
    std::vector<Pro_Note::Kind> Notes;
  };
  using enum Pro_Note::Kind;
  // With paddles "1" and "1" on the left and "2" and "3" on the right, both ports still become
  // PADDLES. The left pair gives no order and is noted, so the right pair alone turns the held YES
  // into NO. With "0", "1" and "3", "2" the ports disagree, and the held YES stays. One paddle is
  // enough to tell the order: "0" in the second field means swapped, "3" in the fourth means in
  // order. A joystick replaces held paddles but leaves KEYBOARD, DRIVING and AUTO standing.
  const Case Cases[] = {
      {"the defaults",
       {"None", "None", "None", "None", "0", "1"},
       {"AUTO", "AUTO", "YES", "YES"},
       {"AUTO", "AUTO", "YES", "NO"},
       {}},
      {"left paddles in order",
       {"0", "1", "None", "None", "None", "1"},
       {"AUTO", "AUTO", "YES", "NO"},
       {"PADDLES", "AUTO", "NO", "NO"},
       {}},
      {"left paddles swapped",
       {"1", "0", "None", "None", "None", "1"},
       {"JOYSTICK", "AUTO", "NO", "NO"},
       {"PADDLES", "AUTO", "YES", "NO"},
       {}},
      {"right paddles in order, with the joysticks' defaults",
       {"None", "None", "2", "3", "0", "1"},
       {"AUTO", "KEYBOARD", "YES", "NO"},
       {"AUTO", "PADDLES", "NO", "NO"},
       {}},
      {"right paddles swapped",
       {"None", "None", "3", "2", "0", "None"},
       {"AUTO", "AUTO", "NO", "NO"},
       {"AUTO", "PADDLES", "YES", "NO"},
       {}},
      {"both ports' paddles swapped",
       {"1", "0", "3", "2", "None", "None"},
       {"AUTO", "AUTO", "NO", "NO"},
       {"PADDLES", "PADDLES", "YES", "NO"},
       {}},
      {"one paddle where it is in order",
       {"0", "None", "None", "3", "None", "None"},
       {"AUTO", "AUTO", "YES", "NO"},
       {"PADDLES", "PADDLES", "NO", "NO"},
       {}},
      {"one paddle where it is when swapped",
       {"None", "0", "none", "none", "none", "1"},
       {"AUTO", "AUTO", "NO", "NO"},
       {"PADDLES", "AUTO", "YES", "NO"},
       {}},
      {"joysticks where the entry has paddles of any kind",
       {"None", "None", "None", "None", "0", "1"},
       {"PADDLES_IAXIS", "PADDLES_IAXDR", "YES", "NO"},
       {"JOYSTICK", "JOYSTICK", "YES", "NO"},
       {}},
      {"joysticks keep what ROMFORGE.CFG has no key for",
       {"None", "None", "None", "None", "1", "0"},
       {"KEYBOARD", "DRIVING", "NO", "NO"},
       {"KEYBOARD", "DRIVING", "NO", "YES"},
       {}},
      {"joysticks 1 and 1 beside a paddle port say nothing of the ports",
       {"0", "1", "None", "None", "1", "1"},
       {"AUTO", "PADDLES", "NO", "YES"},
       {"PADDLES", "JOYSTICK", "NO", "YES"},
       {}},
      {"a port with nothing",
       {"None", "None", "2", "3", "None", "None"},
       {"KEYBOARD", "AUTO", "NO", "YES"},
       {"KEYBOARD", "PADDLES", "NO", "YES"},
       {No_Controller}},
      {"paddle 2 on the left port",
       {"2", "None", "None", "None", "None", "1"},
       {"KEYBOARD", "AUTO", "NO", "NO"},
       {"KEYBOARD", "AUTO", "NO", "NO"},
       {Other_Ports_Paddle}},
      {"paddle 1 on the right port, beside one of its own",
       {"0", "1", "2", "1", "None", "None"},
       {"AUTO", "AUTO", "YES", "NO"},
       {"PADDLES", "AUTO", "NO", "NO"},
       {Other_Ports_Paddle}},
      {"the ports' paddles swapped differently",
       {"0", "1", "3", "2", "None", "None"},
       {"AUTO", "AUTO", "YES", "NO"},
       {"PADDLES", "PADDLES", "YES", "NO"},
       {Paddles_Swapped_Differently}},
      {"one paddle twice in a port",
       {"1", "1", "2", "3", "None", "None"},
       {"AUTO", "AUTO", "YES", "NO"},
       {"PADDLES", "PADDLES", "NO", "NO"},
       {Paddle_Twice}},
      {"one joystick for both ports",
       {"None", "None", "None", "None", "0", "0"},
       {"AUTO", "AUTO", "NO", "YES"},
       {"AUTO", "AUTO", "NO", "YES"},
       {Joystick_Twice}},
      {"values outside the hints",
       {"4", "None", "None", "None", "None", "2"},
       {"KEYBOARD", "PADDLES", "NO", "NO"},
       {"KEYBOARD", "PADDLES", "NO", "NO"},
       {Outside_Hints, Outside_Hints}},
  };
  // Held and Written are matched to these keys by position, as Fields is to the array below; a
  // change of order in one has to be made in the other.
  const Entry_Key Keys[4] = {Entry_Key::Controller_Left, Entry_Key::Controller_Right,
                             Entry_Key::Controller_Swap_Paddles,
                             Entry_Key::Console_Swap_Ports};
  const Field_Index Controller_Fields[6] = {Controller_Paddle0,   Controller_Paddle1,
                                            Controller_Paddle2,   Controller_Paddle3,
                                            Controller_Joystick0, Controller_Joystick1};
  for (const Case& Case : Cases) {
    ConfigDataStruct Record = Record_With({});
    for (size_t Index = 0; Index < 6; ++Index) {
      // Overwrites all six controller fields, so none of the record's defaults for them takes
      // part.
      std::strcpy(Field_Text(Record, Controller_Fields[Index]), Case.Fields[Index]);
    }
    Stella_Entry Entry;
    for (size_t Index = 0; Index < 4; ++Index) {
      // All four keys are set before the call, including those the case expects to stay.
      Entry.Set(Keys[Index], Case.Held[Index]);
    }
    Pro_Mapping Mapping = Put_Record(Record, Image_Of(2048), Entry);
    for (size_t Index = 0; Index < 4; ++Index) {
      // Names the key as the per-ROM file spells it, since the index alone would say little in a
      // failure.
      EXPECT_EQ(Entry.Value(Keys[Index]), Case.Written[Index])
          << Case.Why << ": " << Facts_Of(Keys[Index]).Key;
    }
    // Compares the whole list, so an unexpected note fails a case even when the four values are
    // right.
    EXPECT_EQ(Kinds_Of(Mapping), Case.Notes) << Case.Why;
  }
}

// Uses a text read from a file rather than an entry set by hand, so that a key unknown to Stella
// goes all the way from reading to writing.
TEST(PutRecord, KeysRomforgeDoesNotWriteAreKept) {
  // Stella's entry of a PAL game with keypads, from a per-ROM file with a key
  // today's Stella does not know.
  const Per_Rom_Reading Reading = Read_Per_Rom_File(
      "\"Cart.MD5\" \"0123456789abcdef0123456789abcdef\"\n"
      "\"Cart.Manufacturer\" \"Atari\"\n"
      "\"Cart.ModelNo\" \"CX2616\"\n"
      "\"Cart.Name\" \"Stella's name\"\n"
      "\"Cart.Note\" \"Uses Keypad Controllers\"\n"
      "\"Cart.Rarity\" \"Uncommon\"\n"
      "\"Controller.Left\" \"KEYBOARD\"\n"
      "\"Controller.Right\" \"KEYBOARD\"\n"
      "\"Display.Format\" \"PAL\"\n"
      "\"Display.VCenter\" \"3\"\n"
      "\"My.Own\" \"kept\"\n"
      "\"\"\n");
  // Nothing below would mean anything without a record that was read.
  ASSERT_EQ(Reading.What, Per_Rom_Reading::Record);
  // A copy to change, as Reading is const.
  Stella_Entry Entry = Reading.Entry;
  const std::string Image = Image_Of(4096);
  Pro_Mapping Mapping =
      Put_Record(Record_With({{Cartridge_Name, "Basic Math (1977) (Atari) (PAL)"},
                              {Cartridge_Type, "4K"},
                              {Console_LeftDifficulty, "A"},
                              {Console_TelevisionType, "Mono"}}),
                 Image, Entry);
  EXPECT_TRUE(Mapping.Notes.empty());
  // The MD5 and name are replaced, and the type, left difficulty and television type are added at
  // their places among the known keys. The keypads stay because the record's default joysticks do
  // not displace them. The unknown key comes after the known ones.
  EXPECT_EQ(Entry_Text(Entry), "\"Cart.MD5\" \"" + Md5_Hex(Image) +
                                   "\"\n"
                                   "\"Cart.Manufacturer\" \"Atari\"\n"
                                   "\"Cart.ModelNo\" \"CX2616\"\n"
                                   "\"Cart.Name\" \"Basic Math (1977) (Atari) (PAL)\"\n"
                                   "\"Cart.Note\" \"Uses Keypad Controllers\"\n"
                                   "\"Cart.Rarity\" \"Uncommon\"\n"
                                   "\"Cart.Type\" \"4K\"\n"
                                   "\"Console.LeftDiff\" \"A\"\n"
                                   "\"Console.TVType\" \"BW\"\n"
                                   "\"Controller.Left\" \"KEYBOARD\"\n"
                                   "\"Controller.Right\" \"KEYBOARD\"\n"
                                   "\"Display.Format\" \"PAL\"\n"
                                   "\"Display.VCenter\" \"3\"\n"
                                   "\"My.Own\" \"kept\"\n"
                                   "\"\"\n"
                                   "\n");
}

// Display and timer fields change neither the text nor the notes; the one trace they leave is the
// flag Loses_Display_Or_Timer.
TEST(PutRecord, WhatTodaysStellaHasNoKeyFor) {
  const std::string Image = Image_Of(2048);
  // The text to compare with: the same image under a record of defaults.
  Stella_Entry Of_Defaults;
  Put_Record(Record_With({}), Image, Of_Defaults);
  for (auto [Field, Value] : std::initializer_list<std::pair<Field_Index, const char*>>{
           {Display_FrameRate, "30"},
           {Display_YStart, "40"},
           {Display_Height, "210"},
           {Display_XStart, "8"},
           {Display_Width, "152"},
           {Timer_Adjustment, "1"}}) {
    // A new entry and record for each field, so that the flag is proved for that field alone.
    Stella_Entry Entry;
    Pro_Mapping Mapping = Put_Record(Record_With({{Field, Value}}), Image, Entry);
    EXPECT_TRUE(Mapping.Loses_Display_Or_Timer) << Fields[Field].Key;
    EXPECT_TRUE(Mapping.Notes.empty()) << Fields[Field].Key;
    EXPECT_EQ(Entry_Text(Entry), Entry_Text(Of_Defaults)) << Fields[Field].Key;
  }
}

// Fixes the exact sentence for each kind, given the fields a note carries.
TEST(ProNoteWords, EachKind) {
  // The image size is given only for Type_Not_Fitting, where 4096 is worded as 4 KiB; the 8 KiB
  // comes from the type F8, as the note does not hold it. The port's name is not in the note
  // either: Controller_Joystick1 and Controller_Paddle2 have to lead to "the right port".
  const std::pair<Pro_Note, std::string_view> Cases[] = {
      {{Pro_Note::Type_Not_Fitting, Cartridge_Type, "F8", Entry_Key::Cart_Type, "AUTO",
        4096},
       "Cartridge.Type \"F8\" is for 8 KiB images and the image is 4 KiB, so "
       "Cart.Type stays \"AUTO\""},
      {{Pro_Note::Outside_Hints, Console_LeftDifficulty, "C",
        Entry_Key::Console_Left_Diff, "B"},
       "Console.LeftDifficulty \"C\" is none of A, B, so Console.LeftDiff stays \"B\""},
      {{Pro_Note::No_Controller, Controller_Joystick1, "None",
        Entry_Key::Controller_Right, "AUTO"},
       "the right port has neither a paddle nor a joystick, which today's Stella "
       "cannot say, so Controller.Right stays \"AUTO\""},
      {{Pro_Note::Other_Ports_Paddle, Controller_Paddle0, "2",
        Entry_Key::Controller_Left, "KEYBOARD"},
       "Controller.Paddle0 \"2\" is a paddle of the right port, which today's Stella "
       "cannot give the left one, so Controller.Left stays \"KEYBOARD\""},
      {{Pro_Note::Paddle_Twice, Controller_Paddle2, "3",
        Entry_Key::Controller_Swap_Paddles, "NO"},
       "the right port's two paddles are both paddle \"3\", which today's Stella "
       "cannot say, so Controller.SwapPaddles stays \"NO\""},
      {{Pro_Note::Paddles_Swapped_Differently, Controller_Paddle0, "0",
        Entry_Key::Controller_Swap_Paddles, "NO"},
       "the paddles are swapped in one port and in order in the other, which today's "
       "Stella cannot say, so Controller.SwapPaddles stays \"NO\""},
      {{Pro_Note::Joystick_Twice, Controller_Joystick0, "1",
        Entry_Key::Console_Swap_Ports, "NO"},
       "both ports use joystick \"1\", which today's Stella cannot say, so "
       "Console.SwapPorts stays \"NO\""},
  };
  for (const auto& [Note, Words] : Cases) {
    EXPECT_EQ(Pro_Note_Words(Note), Words);
  }
}

}  // namespace
