#include "dblines.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "dostext.h"

namespace {

// The first eight bytes of Text, of Left bytes, or all of them when they are
// fewer, the first in the lowest byte of the word and none where they end.
uint64_t Word_At(const char* Text, size_t Left) {
  uint64_t Word = 0;
  if (Left < sizeof Word) {
    for (size_t Index = Left; Index-- > 0;) {
      Word = Word << 8 | static_cast<unsigned char>(Text[Index]);
    }
    return Word;
  }
  std::memcpy(&Word, Text, sizeof Word);
  if constexpr (std::endian::native == std::endian::big) {
    uint64_t Turned = 0;
    for (size_t Index = 0; Index < sizeof Word; ++Index, Word >>= 8) {
      Turned = Turned << 8 | (Word & 0xFF);
    }
    Word = Turned;
  }
  return Word;
}

// The top bit of each byte of Word that is a semicolon, and no other bit. No
// byte carries into the next, so the marks are exact.
uint64_t Semicolons_In(uint64_t Word) {
  constexpr uint64_t Every_Byte = 0x0101010101010101;
  constexpr uint64_t Low_Bits = 0x7F * Every_Byte;
  uint64_t Zero_At_Semicolon = Word ^ (';' * Every_Byte);
  return ~(((Zero_At_Semicolon & Low_Bits) + Low_Bits) | Zero_At_Semicolon | Low_Bits);
}

// An image name and a cartridge name.
bool Reads_As_First_Line(const Taken_Fields& Taken) {
  return Taken.Count == First_Line_Fields && !Taken.Values[0].empty() &&
         !Leads_With_Type(Taken);
}

// A cartridge type and the fields after it, give or take a slip of the hand.
bool Reads_As_Second_Line(const Taken_Fields& Taken) {
  return Taken.Count >= Second_Line_Fields - 1 ||
         (Taken.Count > 2 && Leads_With_Type(Taken));
}

}  // namespace

size_t Take_Fields(std::string_view CurrentLine, size_t& PtrLine,
                   std::string_view* Values, size_t Most) {
  size_t Count = 0;
  size_t Start = PtrLine;  // of the field at hand
  // Eight bytes at a time, each semicolon found by its mark in the word: a line
  // of short fields then takes no turn per byte, as a loop over the bytes would
  // that misleads a processor's guesses at every field.
  for (size_t At = PtrLine; At < CurrentLine.size() && Count < Most; At += 8) {
    for (uint64_t Marks =
             Semicolons_In(Word_At(CurrentLine.data() + At, CurrentLine.size() - At));
         Marks != 0 && Count < Most; Marks &= Marks - 1) {
      size_t Semicolon = At + static_cast<size_t>(std::countr_zero(Marks)) / 8;
      while (CurrentLine[Start] == ' ') {
        ++Start;
      }
      Values[Count++] = std::string_view(CurrentLine.data() + Start, Semicolon - Start);
      Start = Semicolon + 1;
    }
  }
  PtrLine = Start;
  return Count;
}

bool Leads_With_Type(const Taken_Fields& Taken) {
  // An image name is mostly longer than any type's field: no need to compare.
  if (Taken.Count == 0) {
    return false;
  }
  std::string_view First = Without_Trailing_Spaces(Taken.Values[0]);
  return Fits(Cartridge_Type, First) && Is_Valid_Value(Cartridge_Type, First);
}

Record_Problem Step_Problem(const Placement& Placed) {
  Record_Problem Problem;
  Problem.Kind = Out_Of_Step;
  Problem.Line = Placed.Line.Number;
  Problem.Cause = Placed.Cause;
  Problem.Record_Line = Placed.Record_Line;
  Problem.Commented_Line = Placed.Commented_Line;
  return Problem;
}

size_t Record_Pairing::Place(const Line_At_Hand& Line, const Taken_Fields& Taken,
                             Placement* Placed) {
  Placement* const First = Placed;
  if (Held) {
    Settle_Held(&Taken, false, Placed);
  }
  if (!Second_Line_Due) {
    if (Reads_As_First_Line(Taken)) {
      Start_Record(Line, Taken, Placed);
    } else if (Reads_As_Second_Line(Taken)) {
      Without_First_Line(Line, Taken, Placed);
    } else {
      Hold(Line);
    }
  } else if (Reads_As_First_Line(Taken)) {
    Without_Second_Line(Line, Taken, Placed);
  } else if (Taken.Count < Second_Line_Fields - 1 && !Leads_With_Type(Taken)) {
    Hold(Line);
  } else {
    Finish_Record(Line, Taken, Placed);
  }
  Commented_First = 0;
  return static_cast<size_t>(Placed - First);
}

void Record_Pairing::Watch_Comment(const Line_At_Hand& Line) {
  size_t Mark = Line.Text.find_first_not_of(' ');
  if (Mark == std::string_view::npos ||
      std::memchr(Line.Text.data() + Mark, ';', Line.Text.size() - Mark) == nullptr) {
    return;
  }
  Taken_Fields Taken;
  Take(Line.Text.substr(Mark + 1), Taken);
  if (Second_Line_Due) {
    if (Taken.Count >= Second_Line_Fields - 1 && Leads_With_Type(Taken)) {
      Commented_Second = Line.Number;
    }
  } else if (Reads_As_First_Line(Taken)) {
    Commented_First = Line.Number;
  }
}

size_t Record_Pairing::Settle_At_End(bool Ended, Placement* Placed) {
  Placement* const First = Placed;
  if (Held) {
    Settle_Held(nullptr, Ended, Placed);
  }
  return static_cast<size_t>(Placed - First);
}

bool Record_Pairing::Unfinished(Record_Problem& Problem) const {
  if (!Second_Line_Due) {
    return false;
  }
  Problem = Record_Problem();
  Problem.Kind = No_Second_Line;
  Problem.Stops_As = No_Second_Line;
  Problem.Line = Record_Line;
  Problem.Record_Line = Record_Line;
  Problem.Commented_Line = Commented_Second;
  return true;
}

void Record_Pairing::Start_Record(const Line_At_Hand& Line, const Taken_Fields& Taken,
                                  Placement*& Placed) {
  ++Record_Count;
  Record_Line = Line.Number;
  Record_Text.assign(Line.Text);
  Second_Line_Due = true;
  Commented_Second = 0;
  *Placed++ = {Placement::First_Line, Line, &Taken};
}

void Record_Pairing::Finish_Record(const Line_At_Hand& Line, const Taken_Fields& Taken,
                                   Placement*& Placed) {
  Second_Line_Due = false;
  Last_Second_Record = Record_Line;
  Last_Second_Number = Line.Number;
  Last_Second_Text.assign(Line.Text);
  *Placed++ = {Placement::Second_Line, Line, &Taken};
}

// A first line where the record at hand needs its second line.
void Record_Pairing::Without_Second_Line(const Line_At_Hand& Line,
                                         const Taken_Fields& Taken,
                                         Placement*& Placed) {
  Placement Step{Placement::Out_Of_Step,     Line,        &Taken,
                 Step_Cause::No_Second_Line, Record_Line, Commented_Second};
  if (Commented_Second == 0 && Line.Text == Record_Text) {
    // Typed twice: the record's second line may still come.
    Step.Cause = Step_Cause::Repeats_First;
    *Placed++ = Step;
    return;
  }
  *Placed++ = Step;
  Second_Line_Due = false;
  Start_Record(Line, Taken, Placed);
}

// A second line where a record's first line is due.
void Record_Pairing::Without_First_Line(const Line_At_Hand& Line,
                                        const Taken_Fields& Taken, Placement*& Placed) {
  Placement Step{Placement::Out_Of_Step,    Line, &Taken,
                 Step_Cause::No_First_Line, 0,    Commented_First};
  if (Commented_First == 0 && Last_Second_Record != 0 &&
      Last_Second_Number + 1 == Line.Number && Line.Text == Last_Second_Text) {
    // A copy right below the line: its problems were told there.
    Step.Cause = Step_Cause::Repeats_Second;
    Step.Record_Line = Last_Second_Record;
    ++Last_Second_Number;  // a third copy is one too
    *Placed++ = Step;
    return;
  }
  Last_Second_Record = 0;
  *Placed++ = Step;
}

void Record_Pairing::Stray_Line(const Line_At_Hand& Line, Placement*& Placed) {
  *Placed++ = {Placement::Out_Of_Step,
               Line,
               nullptr,
               Step_Cause::Stray,
               Second_Line_Due ? Record_Line : 0,
               0};
  Last_Second_Record = 0;
}

void Record_Pairing::Hold(const Line_At_Hand& Line) {
  Held = true;
  Held_Text.assign(Line.Text);
  Held_Number = Line.Number;
  Held_Crs = *Line.Crs_Dropped;
}

// The held line is a stray line when the line after it (Next; none at the end
// of the data or where reading stops) takes the place it would have in the
// record; else it is what the batch run reads it as.
void Record_Pairing::Settle_Held(const Taken_Fields* Next, bool Ended,
                                 Placement*& Placed) {
  Held = false;
  // Kept apart from the held line, as the line at hand may be held in its turn
  // while this one's place is still being told.
  Settled_Text.swap(Held_Text);
  Settled_Crs.swap(Held_Crs);
  Line_At_Hand Line{Settled_Text, Held_Number, &Settled_Crs};
  Take(Line.Text, Held_Taken);
  if (!Second_Line_Due) {
    if ((Next == nullptr && Ended) || (Next != nullptr && Reads_As_First_Line(*Next))) {
      Stray_Line(Line, Placed);
    } else {
      Start_Record(Line, Held_Taken, Placed);
    }
  } else if (Next != nullptr && Reads_As_Second_Line(*Next)) {
    Stray_Line(Line, Placed);
  } else {
    Finish_Record(Line, Held_Taken, Placed);
  }
}
