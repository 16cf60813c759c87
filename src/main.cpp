#include <new>

#include "cartdb.h"
#include "ending.h"
#include "fatal.h"
#include "platform.h"
#include "romforge.h"

int main(int argc, char** argv) {
  Platform_Init();
  try {
    Exit_Program(Romforge_Main(argc, argv));
  } catch (const std::bad_alloc&) {
    // A mode that knows where it was says so itself; this is the last word.
    End_Out_Of_Memory(Database_Name, 0, {});
  }
}
