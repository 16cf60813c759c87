// The report of the check of a database: its lines, built in memory and
// written out a large piece at a time, as a large database can have a problem
// on every record.
#ifndef ROMFORGE_REPORT_H_
#define ROMFORGE_REPORT_H_

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "blockscan.h"
#include "cartdb.h"

// A value to be shown in double quotes, with tabs, quotes, backslashes and other
// control characters written as escapes, so that every space and tab shows.
struct Quoted {
  std::string_view Value;
};

// The report as it is built: written out a large piece at a time, or, for a
// part of the report that is built beside others, kept whole in memory until
// its place in the report is reached.
class Report_Text {
 public:
  enum Keeping { Written_Out_When_Full, Kept_Whole };
  explicit Report_Text(Keeping How) : Kept(How == Kept_Whole) {}

  // Writes out what is built.
  void Write_Out() {
    std::fwrite(Bytes.get(), 1, Length, stdout);
    Length = 0;
  }
  // Adds bytes that are report lines already.
  void Add(std::string_view Lines) {
    if (Capacity - Length >= Lines.size()) {
      std::memcpy(Bytes.get() + Length, Lines.data(), Lines.size());
      Length += Lines.size();
    } else {
      Length = static_cast<size_t>(Add_Long(Bytes.get() + Length, Lines) - Bytes.get());
    }
  }
  std::string_view Text() const { return std::string_view(Bytes.get(), Length); }
  size_t Size() const { return Length; }
  void Clear() { Length = 0; }

 private:
  friend class Report_Line;
  // Adds Text, with the report built up to At, when there is no room left for
  // it: what is built is written out first, and a text larger than the buffer
  // goes out at once. A report kept whole grows instead. Returns where the
  // next byte goes.
  ROMFORGE_NOINLINE char* Add_Long(char* At, std::string_view Text);

  bool Kept;
  size_t Capacity = size_t{64} * 1024;
  std::unique_ptr<char[]> Bytes{new char[Capacity]};
  size_t Length = 0;
};

// The bytes that a quoted value shows as they are.
constexpr std::array<bool, 256> Shown_As_They_Are() {
  std::array<bool, 256> Shown = {};
  for (int Byte = 0x20; Byte < 256; ++Byte) {
    Shown[static_cast<size_t>(Byte)] = Byte != 0x7F && Byte != '"' && Byte != '\\';
  }
  return Shown;
}
constexpr std::array<bool, 256> Shown_As_Is = Shown_As_They_Are();

// One line of the report, added as it is built and ended when it goes out of
// scope. Its pieces are copied straight into the report's buffer.
class Report_Line {
 public:
  ROMFORGE_ALWAYS_INLINE Report_Line(Report_Text& Out, unsigned long Line,
                                     std::string_view Kind)
      : Out(Out),
        At(Out.Bytes.get() + Out.Length),
        Limit(Out.Bytes.get() + Out.Capacity) {
    *this << std::string_view(Database_Name) << ':' << Line << ": " << Kind << ": ";
  }
  Report_Line(const Report_Line&) = delete;
  Report_Line& operator=(const Report_Line&) = delete;
  ROMFORGE_ALWAYS_INLINE ~Report_Line() {
    *this << '\n';
    Out.Length = static_cast<size_t>(At - Out.Bytes.get());
  }

  ROMFORGE_ALWAYS_INLINE Report_Line& operator<<(std::string_view Text) {
    if (static_cast<size_t>(Limit - At) < Text.size()) {
      Add_Long(Text);
    } else {
      Copy(At, Text);
      At += Text.size();
    }
    return *this;
  }
  ROMFORGE_ALWAYS_INLINE Report_Line& operator<<(char Letter) {
    if (At == Limit) {
      Add_Long(std::string_view(&Letter, 1));
    } else {
      *At++ = Letter;
    }
    return *this;
  }
  ROMFORGE_ALWAYS_INLINE Report_Line& operator<<(unsigned long Number) {
    constexpr size_t Most_Digits = 20;
    if (static_cast<size_t>(Limit - At) < Most_Digits) {
      Add_Long(std::string_view());  // makes room for the digits
    }
    static constexpr char Pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    size_t Digits = 1;
    for (unsigned long Rest = Number; Rest >= 10; Rest /= 10) {
      ++Digits;
    }
    char* Last = At + Digits;
    for (; Number >= 100; Number /= 100) {
      Last -= 2;
      std::memcpy(Last, Pairs + 2 * (Number % 100), 2);
    }
    if (Number >= 10) {
      std::memcpy(Last - 2, Pairs + 2 * Number, 2);
    } else {
      Last[-1] = static_cast<char>('0' + Number);
    }
    At += Digits;
    return *this;
  }
  ROMFORGE_ALWAYS_INLINE Report_Line& operator<<(const Quoted& Text) {
    *this << '"';
    // Most values show as they are.
    bool Plain = true;
    for (char Letter : Text.Value) {
      Plain = Plain && Shown_As_Is[static_cast<unsigned char>(Letter)];
    }
    return (Plain ? *this << Text.Value : Add_Escaped(Text.Value)) << '"';
  }

 private:
  // Most pieces of a line are short: two copies of eight bytes that may
  // overlap beat a call to copy them.
  ROMFORGE_ALWAYS_INLINE static void Copy(char* To, std::string_view Text) {
    size_t Size = Text.size();
    if (Size >= 8 && Size <= 16) {
      std::memcpy(To, Text.data(), 8);
      std::memcpy(To + Size - 8, Text.data() + Size - 8, 8);
    } else if (Size >= 4 && Size < 8) {
      std::memcpy(To, Text.data(), 4);
      std::memcpy(To + Size - 4, Text.data() + Size - 4, 4);
    } else {
      std::memcpy(To, Text.data(), Size);
    }
  }

  // A value with bytes that are shown as escapes.
  ROMFORGE_NOINLINE Report_Line& Add_Escaped(std::string_view Rest);

  void Add_Long(std::string_view Text) {
    At = Out.Add_Long(At, Text);
    Limit = Out.Bytes.get() + Out.Capacity;
  }

  Report_Text& Out;
  char* At;     // where the next byte goes
  char* Limit;  // where the buffer ends
};

#endif  // ROMFORGE_REPORT_H_
