#include "mending.h"

#include <algorithm>

#include "cartdb.h"
#include "dostext.h"

namespace {

constexpr size_t Not_Valid = 1000;
// A value typed or left out with its semicolon takes more keystrokes than a
// semicolon alone: as unlikely as a value that is not valid.
constexpr size_t Whole_Value_Slip = Not_Valid;

// Whether Value is a number as long as one of the field's numbers: a value a
// keeper meant for the field ("50" for a frame rate), rather than one shifted
// into it.
bool Shaped_As_A_Choice(const Field_Facts& Facts, std::string_view Value) {
  if (!Is_Whole_Number(Value, -1, false)) {
    return false;
  }
  for (std::string_view Choice : Facts.Choices) {
    if (Choice.size() == Value.size() && Is_Whole_Number(Choice, -1, false)) {
      return true;
    }
  }
  return false;
}

// How unlikely a second line's sixteen values are, passing over the one at
// Skip: most for a value too long for its field, much for one that is not valid
// for it (databases do hold such values: less for one shaped as the field's
// values are, and a number over its field's limit is only unlikely), and for a number a
// little for each digit more or less than its field's default has, as "2000" is rather
// "200" and "0" than "2" and "000". Overflow tells whether a value does not fit its
// field.
size_t Guess_Cost(const std::string_view* Values, size_t Skip, bool& Overflow) {
  constexpr size_t Too_Long = 3 * Not_Valid;
  size_t Cost = 0;
  Overflow = false;
  for (size_t Index = 0; Index < Second_Line_Fields; ++Index) {
    if (Index == Skip) {
      continue;
    }
    size_t Field = First_Line_Fields + Index;
    const Field_Facts& Facts = Fields[Field];
    std::string_view Value = Without_Trailing_Spaces(Values[Index]);
    if (!Fits(Field, Values[Index])) {
      Overflow = true;
      Cost += Too_Long;
      continue;
    }
    bool Number = Facts.Valid == Valid_Values::Whole_Number ||
                  Facts.Valid == Valid_Values::Signed_Number;
    if (!Is_Valid_Value(Field, Value)) {
      bool Over_Limit =
          Number &&
          Is_Whole_Number(Value, -1, Facts.Valid == Valid_Values::Signed_Number);
      Cost += Over_Limit                         ? 1
              : Shaped_As_A_Choice(Facts, Value) ? Not_Valid / 2
                                                 : Not_Valid;
    }
    if (Number) {
      size_t Usual = std::string_view(Facts.Default).size();
      size_t Off = Value.size() > Usual ? Value.size() - Usual : Usual - Value.size();
      Cost += std::min<size_t>(Off, 2) + (Value.size() > 1 && Value[0] == '0' ? 1 : 0);
    }
  }
  return Cost;
}

}  // namespace

bool Mend_First_Line(const Taken_Fields& Taken, Mended_First_Line& Mended) {
  std::string_view Image = Taken.Values[0];
  // The batch run reads an empty name there and goes on: a name too long to
  // fit would be an error it never meets.
  if (Taken.Count == 3 && Taken.Values[1].empty() && !Taken.Values[2].empty() &&
      Fits(Cartridge_Name, Taken.Values[2])) {
    Mended = {Mended_First_Line::Doubled, Image, Taken.Values[2], Taken.Values[1]};
    return true;
  }
  if (Taken.Count != 1) {
    return false;
  }
  // The extension ends at the first byte after it that is no letter or digit:
  // that of an image's extension the lookup reaches, where the line has one,
  // as a dot in the name itself ("(V2.09)") may end letters or digits too.
  size_t End = std::string_view::npos;
  for (size_t Dot = Image.find('.'); Dot != std::string_view::npos;
       Dot = Image.find('.', Dot + 1)) {
    size_t After_Dot = Dot + 1;
    while (After_Dot < Image.size() && Is_Letter_Or_Digit(Image[After_Dot])) {
      ++After_Dot;
    }
    if (After_Dot > Dot + 1 && After_Dot < Image.size() && Image[After_Dot] != '.') {
      bool Reached = Lookup_Reaches_Extension(Image.substr(Dot, After_Dot - Dot));
      End = End == std::string_view::npos || Reached ? After_Dot : End;
      if (Reached) {
        break;
      }
    }
  }
  if (End == std::string_view::npos) {
    return false;
  }
  std::string_view Where = Image.substr(End, 1);
  std::string_view Name = Image.substr(End + (Where == " " ? 0 : 1));
  Name.remove_prefix(std::min(Name.find_first_not_of(' '), Name.size()));
  if (Name.empty()) {
    return false;
  }
  Mended = {Where == " " ? Mended_First_Line::Joined : Mended_First_Line::Replaced,
            Image.substr(0, End), Name, Where};
  return true;
}

bool Mend_Short_Line(std::string_view Text, const Taken_Fields& Taken,
                     Mended_Line& Mended) {
  constexpr size_t Count = Second_Line_Fields - 1;
  const std::string_view* Read = Taken.Values;
  bool Overflow;
  // The batch run's reading, the text after the last semicolon as the last value.
  Mended_Line Best;
  std::copy(Read, Read + Count, Best.Values);
  std::string_view Rest = Text.substr(Taken.End);
  size_t Rest_Text = Rest.find_first_not_of(' ');
  Best.Values[Count] =
      Rest.substr(Rest_Text == std::string_view::npos ? Rest.size() : Rest_Text);
  bool Last_Left_Out = Rest_Text == std::string_view::npos;
  Best.Cost =
      Guess_Cost(Best.Values, Last_Left_Out ? Count : Second_Line_Fields, Overflow) +
      (Last_Left_Out ? Whole_Value_Slip : 0);
  Mended_Line Guess;
  // Two values in one, split where a semicolon would part them: at a space, at
  // a byte typed in place of the semicolon, or between two bytes.
  for (size_t At = 0; At < Count && Best.Cost > 0; ++At) {
    std::string_view Value = Read[At];
    if (Value.size() < 2 ||
        Value.size() > 2 * Fields[First_Line_Fields + At].Size + 8) {
      continue;
    }
    size_t Space = Without_Trailing_Spaces(Value).find(' ');
    size_t From = Space == std::string_view::npos ? 1 : Space;
    size_t To = Space == std::string_view::npos ? Value.size() - 1 : Space;
    for (size_t Split = From; Split <= To; ++Split) {
      for (int Dropped = 0; Dropped <= 1; ++Dropped) {
        char Letter = Value[Split];
        bool Separator = Letter != ' ' && !Is_Letter_Or_Digit(Letter);
        if (Dropped == 1 && !Separator) {
          continue;
        }
        std::string_view Left = Without_Trailing_Spaces(Value.substr(0, Split));
        std::string_view Right = Value.substr(Split + static_cast<size_t>(Dropped));
        Right.remove_prefix(std::min(Right.find_first_not_of(' '), Right.size()));
        if (Left.empty() || Right.empty()) {
          continue;
        }
        std::copy(Read, Read + At, Guess.Values);
        Guess.Values[At] = Left;
        Guess.Values[At + 1] = Right;
        std::copy(Read + At + 1, Read + Count, Guess.Values + At + 2);
        Guess.Cost = Guess_Cost(Guess.Values, Second_Line_Fields, Overflow);
        if (Guess.Cost < Best.Cost) {
          Guess.Slip = Dropped == 1 ? Mended_Line::Replaced : Mended_Line::Joined;
          Guess.At = At + 1;
          Guess.Where = Value.substr(Split, 1);
          Guess.Before = Left;
          Best = Guess;
        }
      }
    }
  }
  // A value left out, with its semicolon.
  for (size_t At = Count; At-- > 0 && Best.Cost > 0;) {
    std::copy(Read, Read + At, Guess.Values);
    Guess.Values[At] = std::string_view();
    std::copy(Read + At, Read + Count, Guess.Values + At + 1);
    Guess.Cost = Guess_Cost(Guess.Values, At, Overflow) + Whole_Value_Slip;
    if (Guess.Cost < Best.Cost) {
      Guess.Slip = Mended_Line::Missing;
      Guess.At = At;
      Guess.Where = Read[At];
      Best = Guess;
    }
  }
  if (Best.Slip == Mended_Line::None) {
    return false;
  }
  Mended = Best;
  return true;
}

bool Mend_Long_Line(const Taken_Fields& Taken, const Taken_Fields& More,
                    Mended_Line& Mended, bool& Stops) {
  const std::string_view* Read = Taken.Values;
  Mended_Line Best;
  std::copy(Read, Read + Second_Line_Fields, Best.Values);
  Best.Cost = Guess_Cost(Best.Values, Second_Line_Fields, Stops) +
              (More.Values[0].empty() ? 0 : Whole_Value_Slip);
  Mended_Line Guess;
  // An empty field is likelier the slip than a value.
  for (int Empty = 1; Empty >= 0; --Empty) {
    for (size_t At = 0; At < Second_Line_Fields && Best.Cost > 0; ++At) {
      if (Read[At].empty() != (Empty == 1)) {
        continue;
      }
      std::copy(Read, Read + At, Guess.Values);
      std::copy(Read + At + 1, Read + Second_Line_Fields, Guess.Values + At);
      Guess.Values[Second_Line_Fields - 1] = More.Values[0];
      bool Overflow;
      Guess.Cost = Guess_Cost(Guess.Values, Second_Line_Fields, Overflow) +
                   (Empty == 1 ? 0 : Whole_Value_Slip);
      // A value too long for its field, where the batch run reads none, would
      // be an error that the batch run does not meet.
      if (Guess.Cost < Best.Cost && (Stops || !Overflow)) {
        Guess.Slip = Empty == 1 ? Mended_Line::Doubled : Mended_Line::Extra;
        Guess.At = At;
        Guess.Where = Read[At];
        Best = Guess;
      }
    }
  }
  if (Best.Slip == Mended_Line::None) {
    return false;
  }
  Mended = Best;
  return true;
}
