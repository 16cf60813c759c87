// Arbitrary bytes as a list of Stella's, read whole and read from a file in
// small pieces: every reading must give the same records, with the same lines,
// keys and values, and the same problems in the same order, and each must end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "stellafile.h"

namespace {

void Require(bool Condition, const char* What) {
  if (!Condition) {
    std::fprintf(stderr, "fuzz_stella_list: %s\n", What);
    std::abort();
  }
}

// Everything the reading of Reader gives, in order, as one text. A reading
// that goes on giving more results than the list has bytes is a loop.
std::string Reading(Stella_Reader& Reader, size_t Size) {
  std::string Text;
  Stella_Record Record;
  Stella_Problem Problem{};
  for (size_t Results = 0;; ++Results) {
    Require(Results <= Size + 1, "the reading does not end");
    const Stella_Reader::Result Got = Reader.Next(Record, Problem);
    switch (Got) {
      case Stella_Reader::Record:
      case Stella_Reader::Without_Md5:
        Text += (Got == Stella_Reader::Record ? "record " : "without an MD5 ") +
                std::to_string(Record.Line);
        for (std::string_view Value : Record.Read) {
          Text.append("\n ").append(Value);
        }
        for (const auto& [Key, Value] : Record.Others) {
          Text.append("\n ").append(Key).append("=").append(Value);
        }
        Text += '\n';
        break;
      case Stella_Reader::Problem:
        Text += "problem " + std::to_string(Problem.What) + " " +
                std::to_string(Problem.Line) + " " + std::to_string(Problem.Values) +
                " " + std::to_string(Problem.Columns) + " " +
                std::to_string(Problem.Same_Record) + '\n';
        break;
      case Stella_Reader::End:
        Require(!Reader.Read_Failed(), "the reading failed");
        return Text;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  Stella_Reader Whole(Bytes);
  const std::string Expected = Reading(Whole, Size);
  for (size_t Piece : {1, 2, 3, 7, 64}) {
    // fmemopen takes no empty buffer on every C library.
    std::FILE* File =
        Size == 0 ? std::tmpfile() : fmemopen(const_cast<uint8_t*>(Data), Size, "rb");
    Require(File != nullptr, "the list could not be opened as a file");
    Stella_Reader In_Pieces(File, Piece);
    Require(Reading(In_Pieces, Size) == Expected,
            "the reading in pieces differs from the reading of the whole");
    std::fclose(File);
  }
  return 0;
}
