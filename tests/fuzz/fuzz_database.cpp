// Arbitrary bytes as ROMFORGE.CFG, through the reader, the batch walk, the check,
// the single-ROM lookup and the property-file text. Every record the program reads
// must be exactly the one the model reads, every property file must hold those
// values in CR LF lines, and every fault must be given back as a value.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cartdb.h"
#include "dbcheck.h"
#include "fuzz_model.h"
#include "fuzz_scratch.h"
#include "romforge.h"
#include "vcsfile.h"

namespace {

void Require(bool Condition, const char* What) {
  if (!Condition) {
    std::fprintf(stderr, "fuzz_database: %s\n", What);
    std::abort();
  }
}

// The program's walk of the records, without the files: the records it would
// write, and whether it met a problem (for As_Batch, where the run stops).
bool Program_Walk(Record_Walk::Reading How, std::vector<model::Record>& Records) {
  Cart_Database romforge_cfg;
  Require(Open_Database(romforge_cfg), "could not open ROMFORGE.CFG");
  Record_Walk Walk(romforge_cfg, How);
  ConfigDataStruct ConfigData;
  Record_Problem Problem;
  bool Clean = true;
  for (Record_Walk::Result Got;
       (Got = Walk.Next(ConfigData, Problem)) != Record_Walk::End;) {
    if (Got == Record_Walk::Problem) {
      Clean = false;
      if (How == Record_Walk::As_Batch) {
        break;
      }
      continue;
    }
    model::Record Record = model::From_Program(ConfigData);
    Require(model::Text_Holds(model::Property_File(ConfigData), Record),
            "property file does not hold the record");
    Records.push_back(Record);
  }
  return Clean;
}

// Out_Of_Step: whether the batch run takes a second line for a record's first.
bool Model_Walk(const std::vector<std::string>& Lines,
                std::vector<model::Record>& Records, bool& Out_Of_Step) {
  Out_Of_Step = false;
  for (size_t At = 0; At < Lines.size(); ++At) {
    if (model::Has_Nul(Lines[At])) {
      return false;
    }
    if (model::Is_Data(Lines[At])) {
      Out_Of_Step = Out_Of_Step || model::Reads_As_Second_Line(Lines[At]);
      model::Record Record;
      if (!model::Read_Record(Lines, At, Record) ||
          Record[0].find_first_of("/\\") != std::string::npos) {
        return false;
      }
      Records.push_back(Record);
    }
  }
  return true;
}

char Upper(char Letter) {
  return Letter >= 'a' && Letter <= 'z' ? static_cast<char>(Letter - 32) : Letter;
}

bool Same_Ignoring_Case(const std::string& Left, const std::string& Right) {
  if (Left.size() != Right.size()) {
    return false;
  }
  for (size_t Index = 0; Index < Left.size(); ++Index) {
    if (Upper(Left[Index]) != Upper(Right[Index])) {
      return false;
    }
  }
  return true;
}

std::string Trimmed_First_Field(const std::string& Line) {
  size_t First = Line.find_first_not_of(' ');
  std::string Field = Line.substr(First, Line.find(';', First) - First);
  return Field.substr(0, Field.find_last_not_of(' ') + 1);
}

// The lookup of BinFilename: found (or defaulted) record, or false on a fault.
bool Model_Lookup(const std::vector<std::string>& Lines, const std::string& BinFilename,
                  model::Record& Out) {
  for (size_t At = 0; At < Lines.size(); ++At) {
    if (model::Has_Nul(Lines[At])) {
      return false;
    }
    if (model::Is_Data(Lines[At]) &&
        Same_Ignoring_Case(Trimmed_First_Field(Lines[At]), BinFilename + ".bin")) {
      return model::Read_Record(Lines, At, Out);
    }
  }
  Out = {BinFilename + ".BIN",
         BinFilename + ".BIN",
         "2K",
         "60",
         "38",
         "200",
         "0",
         "160",
         "B",
         "B",
         "Color",
         "None",
         "None",
         "None",
         "None",
         "0",
         "1",
         "0"};
  return true;
}

bool Program_Lookup(const std::string& BinFilename, model::Record& Out) {
  ConfigDataStruct ConfigData;
  Record_Problem Problem;
  Lookup Found = Get_Config_Data(BinFilename, ConfigData, Problem);
  Require(Found != Lookup::No_Database, "the lookup found no ROMFORGE.CFG");
  if (Found == Lookup::Problem) {
    return false;
  }
  Out = model::From_Program(ConfigData);
  Require(model::Text_Holds(model::Property_File(ConfigData), Out),
          "property file does not hold the looked-up record");
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Enter_Scratch_Directory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  std::FILE* File = std::fopen(Database_Name, "wb");
  Require(File != nullptr && std::fwrite(Bytes.data(), 1, Size, File) == Size &&
              std::fclose(File) == 0,
          "could not lay ROMFORGE.CFG");

  const std::vector<std::string> Lines = model::Lines(Bytes);
  std::vector<model::Record> Want, Got;
  bool Out_Of_Step;
  bool Want_Ok = Model_Walk(Lines, Want, Out_Of_Step);
  bool Got_Ok = Program_Walk(Record_Walk::As_Batch, Got);
  Require(Got_Ok == Want_Ok, "batch walk ended differently from the model");
  Require(Got == Want, "batch walk read other records than the model");
  // The check finds an error exactly where the batch run would stop, or would
  // read records out of step without stopping; and exactly where the walk in
  // step passes over a record, which otherwise reads what the batch run reads.
  std::vector<model::Record> In_Step;
  bool Step_Ok = Program_Walk(Record_Walk::In_Step, In_Step);
  bool Check_Ok = Check_Database(Database_Name) == 0;
  Require(Check_Ok == (Want_Ok && !Out_Of_Step),
          "the check disagrees with the batch run");
  Require(Check_Ok == Step_Ok, "the check disagrees with the walk in step");
  Require(!Step_Ok || In_Step == Want, "the walk in step read other records");

  // Look up the image of one of the data lines, or a name found nowhere.
  std::string BinFilename = "NOWHERE";
  std::vector<std::string> Data_Lines;
  for (const std::string& Line : Lines) {
    if (model::Is_Data(Line) && !model::Has_Nul(Line)) {
      Data_Lines.push_back(Line);
    }
  }
  if (!Data_Lines.empty()) {
    BinFilename = Trimmed_First_Field(Data_Lines[Size % Data_Lines.size()]);
    BinFilename.resize(std::min(BinFilename.find('.'), BinFilename.size()));
  }
  if (BinFilename.size() <= 75 &&
      BinFilename.find_first_of("/\\") == std::string::npos) {
    model::Record Want_Record, Got_Record;
    Want_Ok = Model_Lookup(Lines, BinFilename, Want_Record);
    Got_Ok = Program_Lookup(BinFilename, Got_Record);
    Require(Got_Ok == Want_Ok, "lookup ended differently from the model");
    Require(!Got_Ok || Got_Record == Want_Record, "lookup read another record");
  }
  return 0;
}
