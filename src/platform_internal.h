// What the platform files of one system share among themselves: the writes hold
// back the end of the run that the terminal's side brings about. Nothing above
// the platform layer includes this header.
#ifndef ROMFORGE_PLATFORM_INTERNAL_H_
#define ROMFORGE_PLATFORM_INTERNAL_H_

// For its lifetime a signal or console event that would end the run waits, so
// that the file at hand is written whole first.
class Run_End_Held_Back {
 public:
  Run_End_Held_Back();
  Run_End_Held_Back(const Run_End_Held_Back&) = delete;
  Run_End_Held_Back& operator=(const Run_End_Held_Back&) = delete;
  ~Run_End_Held_Back();
};

#endif  // ROMFORGE_PLATFORM_INTERNAL_H_
