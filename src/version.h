// The version of romforge: shown by the help and --version, written into every
// property file, and read from here by the build for the packages.
#ifndef ROMFORGE_VERSION_H_
#define ROMFORGE_VERSION_H_

constexpr const char* Romforge_Version = "0.2a";

#endif  // ROMFORGE_VERSION_H_
