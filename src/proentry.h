// What a record of the database says over Stella's entry for its image, in
// today's Stella's keys: the image's MD5, the name, the type where it fits the
// image, the difficulties, the television type and the controllers. What today's
// Stella cannot take is given back as notes for the run to tell; nothing here
// prints.
#ifndef ROMFORGE_PROENTRY_H_
#define ROMFORGE_PROENTRY_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fields.h"
#include "stellaentry.h"

// A value of the record that the entry does not take, so that the entry's value
// of Kept_Key stays.
struct Pro_Note {
  enum Kind {
    // Field's Value, a type the property file lists, is not for an image of
    // Image_Size bytes.
    Type_Not_Fitting,
    // Field's Value is none of the values the property file lists for it.
    Outside_Hints,
    // Field's port (Field is its joystick) has neither a paddle nor a joystick.
    No_Controller,
    // Field, of one port, holds Value, a paddle of the other port.
    Other_Ports_Paddle,
    // The two paddles of Field's port (Field is its first) are both paddle Value.
    Paddle_Twice,
    // The paddles are swapped in one port and in order in the other.
    Paddles_Swapped_Differently,
    // The two ports use the one joystick Value.
    Joystick_Twice,
  };
  Kind What;
  Field_Index Field;
  std::string Value;
  Entry_Key Kept_Key;
  std::string Kept;  // the entry's value that stays
  size_t Image_Size = 0;
};

// What putting a record over an entry gives, beside the entry.
struct Pro_Mapping {
  std::vector<Pro_Note> Notes;  // in the order of the record's fields
  // The record has a display window, frame rate or timer adjustment other than
  // the property file's defaults, for which today's Stella has no key.
  bool Loses_Display_Or_Timer = false;
};

// Puts over Entry what Record says of the image whose bytes are Image; Md5 is
// theirs, where the caller has it already.
Pro_Mapping Put_Record(const ConfigDataStruct& Record, std::string_view Image,
                       std::string_view Md5, Stella_Entry& Entry);
Pro_Mapping Put_Record(const ConfigDataStruct& Record, std::string_view Image,
                       Stella_Entry& Entry);

// What Note says, in words that follow the name of the file it is about.
std::string Pro_Note_Words(const Pro_Note& Note);

// That what Loses_Display_Or_Timer tells is left out, once in a run.
std::string_view Lost_Display_Words();

#endif  // ROMFORGE_PROENTRY_H_
