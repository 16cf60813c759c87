// The check's guesses at the one slip of the hand that gave a record's line a
// field too few or too many, and its values as they were meant. Pure
// functions of a line's fields: they find, the check tells.
#ifndef ROMFORGE_MENDING_H_
#define ROMFORGE_MENDING_H_

#include <cstddef>
#include <string_view>

#include "dblines.h"

// A first line of one field, its semicolon after the image's extension left
// out, typed as a space or as another byte ("GAME.BIN Game;"), or of three, the
// first semicolon typed twice ("GAME.BIN;;Game;").
struct Mended_First_Line {
  enum Slip_Kind { Doubled, Joined, Replaced };
  Slip_Kind Slip = Doubled;
  std::string_view Image;
  std::string_view Name;
  std::string_view Where;  // what the message points at, in the line
};

// The guess for a first line of Taken fields; false when it is neither slip.
bool Mend_First_Line(const Taken_Fields& Taken, Mended_First_Line& Mended);

// A second line as it was meant: which slip, where, and its sixteen values.
struct Mended_Line {
  enum Slip_Kind { None, Joined, Replaced, Missing, Doubled, Extra };
  Slip_Kind Slip = None;
  size_t At = 0;            // the field (of sixteen) the slip comes before
  std::string_view Where;   // what the message points at
  std::string_view Before;  // Joined, Replaced: the first of the two values
  std::string_view Values[Second_Line_Fields];
  size_t Cost = 0;  // how unlikely its values and its slip are
};

// Fifteen fields, of the line Text: a semicolon left out between two values,
// or typed as a space ("B B"), or a value left out with its semicolon. False
// when the likeliest guess is the batch run's own reading, a last value
// without its semicolon.
bool Mend_Short_Line(std::string_view Text, const Taken_Fields& Taken,
                     Mended_Line& Mended);

// Seventeen fields, the sixteen of Taken and the one of More: a semicolon typed
// twice, or a value too many. False when the likeliest guess is the batch run's
// own reading, the seventeenth field ignored. Stops tells whether the batch
// run's reading has a value too long for its field.
bool Mend_Long_Line(const Taken_Fields& Taken, const Taken_Fields& More,
                    Mended_Line& Mended, bool& Stops);

#endif  // ROMFORGE_MENDING_H_
