/*
 * Checks how From_Stella_Record turns a record of Stella's list into one of the property file with
 * a comment line. Stella_Of builds the input, Field_Of reads the result's fields as text, and the
 * tests compare those and mostly the whole comment, so that an unexpected note fails too. A value
 * that does not fit is cut, replaced or left out with a note, or it refuses the record: Why then
 * holds the reason, and Refused_Key and Refused_Value name the value. Why is empty for a record
 * that was taken, so the tests look at it before they trust the fields.
 */
#include "stellarecord.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cartdb.h"
#include "fields.h"

namespace {

using namespace std::string_literals;

// A record of Stella's list with the MD5 "0123" and Properties.
Stella_Record Stella_Of(
    std::initializer_list<std::pair<const char*, const char*>> Properties) {
  Stella_Record Record;
  // The MD5 goes in first, because every comment the tests expect quotes it. A later Set of the
  // same key replaces it, which the refused MD5 in the last test relies on.
  Record.Set(Key_Text(Stella_Key::Md5), "0123");
  for (const auto& [Key, Value] : Properties) {
    Record.Set(Key, Value);
  }
  return Record;
}

std::string Field_Of(const Stella_Import& Import, size_t Index) {
  return Field_Text(Import.Record, Index);
}

TEST(FromStellaRecord, ValuesTheirFieldsTakeAsTheyAreAndTheDefaultsElsewhere) {
  // Stella's shorter keys reach the fields with longer names, as Console.LeftDiff does
  // Console_LeftDifficulty. Cart.Note has no field and is dropped without a note.
  Stella_Import Import = From_Stella_Record(Stella_Of({{"Cart.Name", "Space Game"},
                                                       {"Display.FrameRate", "30"},
                                                       {"Display.YStart", "41"},
                                                       {"Display.Height", "210"},
                                                       {"Display.XStart", "8"},
                                                       {"Display.Width", "152"},
                                                       {"Console.LeftDiff", "A"},
                                                       {"Console.RightDiff", "B"},
                                                       {"Timer.Adjustment", "-3"},
                                                       {"Cart.Type", "F8"},
                                                       {"Cart.Note", "not ours"}}),
                                            "Space Game.bin");
  ASSERT_EQ(Import.Why, "");
  // The input says nothing of the television type or the controllers, so their expected values
  // come from the Fields table itself and follow it when a default changes.
  const std::pair<size_t, const char*> Expected[] = {
      {Cartridge_Image, "Space Game.bin"},
      {Cartridge_Name, "Space Game"},
      {Cartridge_Type, "F8"},
      {Display_FrameRate, "30"},
      {Display_YStart, "41"},
      {Display_Height, "210"},
      {Display_XStart, "8"},
      {Display_Width, "152"},
      {Console_LeftDifficulty, "A"},
      {Console_RightDifficulty, "B"},
      {Console_TelevisionType, Fields[Console_TelevisionType].Default},
      {Controller_Paddle0, Fields[Controller_Paddle0].Default},
      {Controller_Joystick0, Fields[Controller_Joystick0].Default},
      {Controller_Joystick1, Fields[Controller_Joystick1].Default},
      {Timer_Adjustment, "-3"},
  };
  for (const auto& [Index, Value] : Expected) {
    EXPECT_EQ(Field_Of(Import, Index), Value) << Fields[Index].Key;
  }
  // Nothing is lost, so the comment says only where the record comes from.
  EXPECT_EQ(Import.Comment, "# From Stella's list, MD5 0123");
}

TEST(FromStellaRecord, WithoutANameTheImagesBaseNameIsTheCartridgesName) {
  for (const char* Image : {"Game.a26", "Space Game.BIN", "v1.0.bin"}) {
    Stella_Import Import = From_Stella_Record(Stella_Of({}), Image);
    // The expected name comes from Base_Name too, so this shows that the two agree, not where
    // Base_Name cuts a name such as v1.0.bin. The image field keeps the name whole.
    EXPECT_EQ(Field_Of(Import, Cartridge_Name), Base_Name(Image));
    EXPECT_EQ(Field_Of(Import, Cartridge_Image), Image);
  }
  EXPECT_EQ(Field_Of(From_Stella_Record(Stella_Of({{"Cart.Name", "Named"}}), "G.bin"),
                     Cartridge_Name),
            "Named");
}

TEST(FromStellaRecord, ValuesStellaReadsInAnyCaseTakeThePropertyFilesSpelling) {
  // Bw shows that more than the case may change: the property file's word for it is Mono. None of
  // these changes leaves a note, since no meaning is lost.
  const struct {
    const char* Key;
    const char* Value;
    size_t Index;
    const char* Field;
  } Cases[] = {
      {"Console.LeftDiff", "a", Console_LeftDifficulty, "A"},
      {"Console.RightDiff", "a", Console_RightDifficulty, "A"},
      {"Console.RightDiff", "b", Console_RightDifficulty, "B"},
      {"Console.TVType", "color", Console_TelevisionType, "Color"},
      {"Console.TVType", "Bw", Console_TelevisionType, "Mono"},
      {"Cart.Type", "f8sc", Cartridge_Type, "F8SC"},
      {"Cart.Type", "e0", Cartridge_Type, "E0"},
      {"Display.FrameRate", "30", Display_FrameRate, "30"},
  };
  for (const auto& Case : Cases) {
    // A type is set first, because a record without one gets a note on detecting it. Where the
    // case is itself about Cart.Type, its value is set later and replaces 4K.
    Stella_Import Import = From_Stella_Record(
        Stella_Of({{"Cart.Type", "4K"}, {Case.Key, Case.Value}}), "G.bin");
    SCOPED_TRACE(Case.Value);
    ASSERT_EQ(Import.Why, "");
    EXPECT_EQ(Field_Of(Import, Case.Index), Case.Field);
    EXPECT_EQ(Import.Comment, "# From Stella's list, MD5 0123");
  }
}

TEST(FromStellaRecord, AValueTooLongForItsFieldIsCutAndTheCommentSaysSo) {
  // The limit is the field's own: 79 characters for the name, 4 for the height, 1 for a
  // difficulty. So 12345 is kept as 1234, with a note under Stella's key. The last case sits right
  // at the limit: 79 characters fit and leave no note. Cutting comes without a check of what
  // remains, as AB becoming A shows.
  const struct {
    const char* Key;
    std::string Value;
    size_t Index;
    std::string Kept;
    const char* Note;
  } Cases[] = {
      {"Cart.Name", std::string(100, 'n'), Cartridge_Name, std::string(79, 'n'),
       "; Cart.Name cut to 79 characters"},
      {"Display.Height", "12345", Display_Height, "1234",
       "; Display.Height cut to 4 characters"},
      {"Console.LeftDiff", "AB", Console_LeftDifficulty, "A",
       "; Console.LeftDiff cut to 1 character"},
      {"Cart.Name", std::string(79, 'n'), Cartridge_Name, std::string(79, 'n'), ""},
  };
  for (const auto& Case : Cases) {
    Stella_Import Import = From_Stella_Record(
        Stella_Of({{Case.Key, Case.Value.c_str()}, {"Cart.Type", "4K"}}), "G.bin");
    SCOPED_TRACE(Case.Key);
    ASSERT_EQ(Import.Why, "");
    EXPECT_EQ(Field_Of(Import, Case.Index), Case.Kept);
    EXPECT_EQ(Import.Comment, "# From Stella's list, MD5 0123"s + Case.Note);
  }
}

TEST(FromStellaRecord, TheTypeAsStellaHasItOrReadFromTheImage) {
  // Bytes that vary, so that no bank looks led by extra RAM, and that hold no
  // sequence of a type but the one written in.
  std::string E0_Image(8192, '\0');
  for (size_t Index = 0; Index < E0_Image.size(); ++Index) {
    // The bytes run from 0x40 to 0x7C, so none of the three written in below can occur elsewhere.
    // As 61 divides no power of two, blocks that far apart differ: the byte at 0 is 0x40, the one
    // at 4096 is 0x49, since 4096 % 61 is 9.
    E0_Image[Index] = static_cast<char>(0x40 + Index % 61);
  }
  // Three bytes replace three, so the image keeps its size of 8192, which the expected notes
  // quote.
  E0_Image.replace(1000, 3, "\x8D\xE0\x1F");
  const std::string No_Image;
  // A type that Stella gives wins over the image: F8 stays F8 although the bytes look like E0. A
  // type the property file lists takes its spelling there; any other keeps its own case, so AR and
  // ar both stand, with a note. 128IN1 is cut to 5 characters, yet its second note quotes it
  // whole. AUTO, auto-detect and no type at all ask for the image's bytes, and 2K stands where
  // these settle nothing.
  const struct {
    const char* Type;  // nullptr: none given
    const std::string& Image;
    bool Given;  // whether the image's bytes are
    const char* Field;
    const char* Note;  // all of the comment after the MD5
  } Cases[] = {
      {"F8", E0_Image, true, "F8", ""},
      {"4K", No_Image, false, "4K", ""},
      {"F8SC", No_Image, false, "F8SC", ""},
      {"AR", E0_Image, true, "AR",
       "; type \"AR\", which is none of those the property file lists"},
      {"f8", No_Image, false, "F8", ""},
      // Stella's FA, CBS RAM Plus, is the property file's FASC.
      {"FA", No_Image, false, "FASC", ""},
      {"fa", No_Image, false, "FASC", ""},
      {"ar", No_Image, false, "ar",
       "; type \"ar\", which is none of those the property file lists"},
      {"128IN1", No_Image, false, "128IN",
       "; Cart.Type cut to 5 characters; type \"128IN1\", which is none of "
       "those the property file lists"},
      {"AUTO", E0_Image, true, "E0",
       "; Stella detects the type: 8192 bytes, holding 8D E0 1F, as E0 code does: "
       "type E0"},
      {"auto-detect", E0_Image, true, "E0",
       "; Stella detects the type: 8192 bytes, holding 8D E0 1F, as E0 code does: "
       "type E0"},
      {nullptr, E0_Image, true, "E0",
       "; Stella detects the type: 8192 bytes, holding 8D E0 1F, as E0 code does: "
       "type E0"},
      {"Auto", No_Image, true, "2K",
       "; Stella detects the type: 0 bytes: no cartridge type has this size, so the "
       "type must be set by hand (2K stands as the default)"},
      {"AUTO", No_Image, false, "2K",
       "; Stella detects the type; with no image to read it from, 2K stands"},
      {nullptr, No_Image, false, "2K",
       "; Stella detects the type; with no image to read it from, 2K stands"},
  };
  for (const auto& Case : Cases) {
    Stella_Record Stella =
        Case.Type != nullptr ? Stella_Of({{"Cart.Type", Case.Type}}) : Stella_Of({});
    // An image of 0 bytes and no image at all are different inputs with different notes, so the
    // absent one goes in as nullopt, not as an empty view.
    Stella_Import Import = From_Stella_Record(
        Stella, "G.bin",
        Case.Given ? std::optional<std::string_view>(Case.Image) : std::nullopt);
    SCOPED_TRACE(Case.Type != nullptr ? Case.Type : "no type");
    ASSERT_EQ(Import.Why, "");
    EXPECT_EQ(Field_Of(Import, Cartridge_Type), Case.Field);
    EXPECT_EQ(Import.Comment, "# From Stella's list, MD5 0123"s + Case.Note);
  }
}

TEST(FromStellaRecord, TheTelevisionTypeAndTheDisplayFormat) {
  // An unknown television type such as Sepia stands as it is, without a note. The display format
  // never changes the television type, which stays at Color; a format other than NTSC or automatic
  // detection is only told in the comment.
  const struct {
    const char* Key;
    const char* Value;
    const char* Television;
    const char* Note;
  } Cases[] = {
      {"Console.TVType", "BlackAndWhite", "Mono", ""},
      {"Console.TVType", "BLACKANDWHITE", "Mono", ""},
      {"Console.TVType", "BW", "Mono", ""},
      {"Console.TVType", "bw", "Mono", ""},
      {"Console.TVType", "Color", "Color", ""},
      {"Console.TVType", "COLOR", "Color", ""},
      {"Console.TVType", "Sepia", "Sepia", ""},
      {"Display.Format", "NTSC", "Color", ""},
      {"Display.Format", "AUTO", "Color", ""},
      {"Display.Format", "Auto-Detect", "Color", ""},
      {"Display.Format", "PAL", "Color",
       "; display format \"PAL\", which the property file cannot hold"},
      {"Display.Format", "SECAM", "Color",
       "; display format \"SECAM\", which the property file cannot hold"},
  };
  for (const auto& Case : Cases) {
    Stella_Import Import = From_Stella_Record(
        Stella_Of({{Case.Key, Case.Value}, {"Cart.Type", "4K"}}), "G.bin");
    SCOPED_TRACE(Case.Value);
    ASSERT_EQ(Import.Why, "");
    EXPECT_EQ(Field_Of(Import, Console_TelevisionType), Case.Television);
    EXPECT_EQ(Import.Comment, "# From Stella's list, MD5 0123"s + Case.Note);
  }
}

TEST(FromStellaRecord, EveryPaddleAndJoystickRule) {
  // Paddles in the left port fill paddles 0 and 1, in the right port 2 and 3, and set that port's
  // joystick to None. Controller.SwapPaddles turns each pair round, 0 1 into 1 0, and does nothing
  // without paddles. Console.SwapPorts exchanges the joystick numbers but leaves the paddles: with
  // paddles on the left, joysticks 0 1 become 1 0, then the first becomes None, which leaves None
  // 0.
  const struct {
    std::vector<std::pair<const char*, const char*>> Stella;
    const char* Controllers;  // paddles 0 to 3, joysticks 0 and 1, one word each
    const char* Note;
  } Cases[] = {
      {{}, "None None None None 0 1", ""},
      {{{"Controller.Left", "JOYSTICK"}, {"Controller.Right", "Joystick"}},
       "None None None None 0 1",
       ""},
      {{{"Controller.Left", "AUTO"}}, "None None None None 0 1", ""},
      // Paddles, in any case and of any kind.
      {{{"Controller.Left", "PADDLES"}}, "0 1 None None None 1", ""},
      {{{"Controller.Left", "paddles_iaxis"}}, "0 1 None None None 1", ""},
      {{{"Controller.Right", "Paddles"}}, "None None 2 3 0 None", ""},
      {{{"Controller.Left", "PADDLES"}, {"Controller.Right", "PADDLES_IAXDR"}},
       "0 1 2 3 None None",
       ""},
      // Swapped paddles swap the two of each port that has them.
      {{{"Controller.Left", "PADDLES"},
        {"Controller.Right", "PADDLES"},
        {"Controller.SwapPaddles", "YES"}},
       "1 0 3 2 None None",
       ""},
      {{{"Controller.Right", "PADDLES"}, {"Controller.SwapPaddles", "yes"}},
       "None None 3 2 0 None",
       ""},
      {{{"Controller.SwapPaddles", "YES"}}, "None None None None 0 1", ""},
      {{{"Controller.Left", "PADDLES"}, {"Controller.SwapPaddles", "NO"}},
       "0 1 None None None 1",
       ""},
      // A port with nothing in it.
      {{{"Controller.Left", "NONE"}}, "None None None None None 1", ""},
      {{{"Controller.Right", "none"}}, "None None None None 0 None", ""},
      // Swapped ports swap the joysticks.
      {{{"Console.SwapPorts", "YES"}}, "None None None None 1 0", ""},
      {{{"Console.SwapPorts", "Yes"}, {"Controller.Left", "PADDLES"}},
       "0 1 None None None 0",
       ""},
      {{{"Console.SwapPorts", "NO"}}, "None None None None 0 1", ""},
      // Controllers the property file has no key for.
      {{{"Controller.Left", "KEYBOARD"}},
       "None None None None 0 1",
       "; left controller \"KEYBOARD\", which the property file has no key for: a "
       "joystick stands"},
      {{{"Controller.Left", "DRIVING"}, {"Controller.Right", "BOOSTERGRIP"}},
       "None None None None 0 1",
       "; left controller \"DRIVING\", which the property file has no key for: a "
       "joystick stands; right controller \"BOOSTERGRIP\", which the property file "
       "has no key for: a joystick stands"},
  };
  for (const auto& Case : Cases) {
    Stella_Record Stella = Stella_Of({{"Cart.Type", "4K"}});
    for (const auto& [Key, Value] : Case.Stella) {
      Stella.Set(Key, Value);
    }
    Stella_Import Import = From_Stella_Record(Stella, "G.bin");
    std::string Controllers;
    // This counts on the paddle and joystick fields standing next to each other, in the order of
    // the words in Controllers; a field put between them would add a word.
    for (size_t Index = Controller_Paddle0; Index <= Controller_Joystick1; ++Index) {
      Controllers.append(Controllers.empty() ? "" : " ")
          .append(Field_Of(Import, Index));
    }
    SCOPED_TRACE(Case.Controllers);
    ASSERT_EQ(Import.Why, "");
    EXPECT_EQ(Controllers, Case.Controllers);
    EXPECT_EQ(Import.Comment, "# From Stella's list, MD5 0123"s + Case.Note);
  }
}

TEST(FromStellaRecord, WhatARecordCannotHoldIsRefused) {
  // An image name that is too long is refused, where a cartridge name is cut: 76 letters and .bin
  // make 80 characters, one too many, while 75 make 79 and pass. The image name is an argument and
  // not a value of Stella's, so it is refused under the property file's key, Cartridge.Image. The
  // MD5 is checked as well, since it goes into the comment, which a CR would break.
  const struct {
    std::string Image;
    std::vector<std::pair<const char*, std::string>> Stella;
    const char* Key;  // of the value refused; nullptr where none is
    std::string Value;
    // Only a part is looked for, so the rest of the wording can change without failing the test.
    const char* Why;  // a part of the reason
  } Cases[] = {
      {"semi;colon.bin", {}, "Cartridge.Image", "semi;colon.bin", "semicolon"},
      {"#hash.bin", {}, "Cartridge.Image", "#hash.bin", "begins with #"},
      {" space.bin", {}, "Cartridge.Image", " space.bin", "begins with a space"},
      {"space.bin ", {}, "Cartridge.Image", "space.bin ", "ends with a space"},
      {"sub/game.bin", {}, "Cartridge.Image", "sub/game.bin", "a slash"},
      {"sub\\game.bin", {}, "Cartridge.Image", "sub\\game.bin", "a backslash"},
      {"tab\t.bin", {}, "Cartridge.Image", "tab\t.bin", "holds a tab"},
      {"cr\r.bin", {}, "Cartridge.Image", "cr\r.bin", "a CR"},
      {"", {}, "Cartridge.Image", "", "empty"},
      {std::string(76, 'L') + ".bin",
       {},
       "Cartridge.Image",
       std::string(76, 'L') + ".bin",
       "longer than 79"},
      {std::string(75, 'L') + ".bin", {}, nullptr, "", ""},
      {"G.bin", {{"Cart.Name", "a;b"}}, "Cart.Name", "a;b", "semicolon"},
      {"G.bin", {{"Cart.Name", "tab\there"}}, "Cart.Name", "tab\there", "holds a tab"},
      {"G.bin", {{"Display.YStart", "3\x7f"}}, "Display.YStart", "3\x7f", "byte 0x7F"},
      {"G.bin", {{"Cart.Type", "F;8"}}, "Cart.Type", "F;8", "semicolon"},
      {"G.bin", {{"Console.TVType", "B\nW"}}, "Console.TVType", "B\nW", "holds an LF"},
      {"G.bin", {{"Cart.MD5", "01\r23"}}, "Cart.MD5", "01\r23", "holds a CR"},
      // Values only the comment tells may hold a semicolon, not a control byte.
      {"G.bin", {{"Controller.Left", "KEY;PAD"}}, nullptr, "", ""},
      {"G.bin", {{"Display.Format", "PAL;60"}}, nullptr, "", ""},
      {"G.bin",
       {{"Controller.Right", "KEY\x1bPAD"}},
       "Controller.Right",
       "KEY\x1bPAD",
       "byte 0x1B"},
      {"G.bin",
       {{"Display.Format", "PAL\t"}},
       "Display.Format",
       "PAL\t",
       "holds a tab"},
      // Other keys are not read, so nothing of theirs counts.
      {"G.bin", {{"Cart.Note", "a;b\x01"}}, nullptr, "", ""},
  };
  for (const auto& Case : Cases) {
    Stella_Record Stella = Stella_Of({});
    for (const auto& [Key, Value] : Case.Stella) {
      Stella.Set(Key, Value);
    }
    // Most of these records have no type, so these bytes are there to detect one from. Whatever
    // note that gives does not matter, as the comment is not compared here.
    Stella_Import Import = From_Stella_Record(Stella, Case.Image, "\x8D\xE0\x1F");
    SCOPED_TRACE(Case.Image + " " + Case.Value);
    // A null Key marks a record that must be taken. The loop has to go on to the next case here,
    // because comparing text with a null pointer below would be undefined.
    if (Case.Key == nullptr) {
      EXPECT_EQ(Import.Why, "");
      continue;
    }
    EXPECT_EQ(Import.Refused_Key, Case.Key);
    EXPECT_EQ(Import.Refused_Value, Case.Value);
    EXPECT_NE(Import.Why.find(Case.Why), std::string::npos) << Import.Why;
  }
}

}  // namespace
