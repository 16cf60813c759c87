/*
 * Builds the closing line of a check's report: the totals, then a bracketed breakdown by kind,
 * from the counts that Error and Warning keep as problems are added.
 */
#include "checkreport.h"

namespace {

struct Kind_Name {
  std::string_view One;
  std::string_view Many;
};
// Indexed by the Problem_Kind value, so the rows must keep that enumeration's order; a row left
// out at the end would still compile and give empty names.
constexpr Kind_Name Kind_Names[Kind_Count] = {
    {"line out of step", "lines out of step"},
    {"miscounted line", "miscounted lines"},
    {"missing field", "missing fields"},
    {"value too long", "values too long"},
    {"path", "paths"},
    {"record without second line", "records without second line"},
    {"NUL byte", "NUL bytes"},
    {"read error", "read errors"},
    {"invalid value", "invalid values"},
    {"type that does not fit its image", "types that do not fit their images"},
    {"trailing space", "trailing spaces"},
    {"same property file", "same property files"},
    {"short name", "short names"},
    {"device name", "device names"},
    {"image under the other extension", "images under the other extension"},
    {"image not found by name", "images not found by name"},
    {"empty base name", "empty base names"},
    {"tab", "tabs"},
    {"ignored text", "ignored texts"},
    {"data after the end mark", "data after the end mark"},
};

}  // namespace

void Check_Report::Add_Summary(unsigned long Records) {
  Append(Text, Shown{Name});
  Text.Add(": ");
  auto Add_Count = [this](unsigned long long Number, std::string_view One,
                          std::string_view Many) {
    Append(Text, Number);
    Text.Add(' ');
    // 0 takes the plural too, as in "0 errors".
    Text.Add(Number == 1 ? One : Many);
  };
  Add_Count(Records, "record", "records");
  Text.Add(", ");
  Add_Count(Errors, "error", "errors");
  Text.Add(", ");
  Add_Count(Warnings, "warning", "warnings");
  // Opens the bracket before the first kind with a count, then turns into the comma between kinds.
  std::string_view Between = " (";
  for (size_t Kind = 0; Kind < Kind_Count; ++Kind) {
    if (Counts[Kind] != 0) {
      Text.Add(Between);
      Add_Count(Counts[Kind], Kind_Names[Kind].One, Kind_Names[Kind].Many);
      Between = ", ";
    }
  }
  // Error and Warning raise a kind's count together with their total, even for warnings left out
  // under Errors_Only, so this sum is above 0 exactly when the loop opened a bracket.
  Text.Add(Errors + Warnings > 0 ? ")\n" : "\n");
}
