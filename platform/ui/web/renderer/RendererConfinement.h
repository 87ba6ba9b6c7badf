// RendererConfinement: what the page process gives up, in two steps.
//
// At its start, while it has one thread (a user namespace can only be
// made then), `enterOwnSpace` sets hard limits it can no longer raise (its
// CPU time for its whole life, the largest file or shared memory it may
// make, its descriptors, no core) and enters namespaces of its own where
// the kernel lets it: network, IPC and mount namespaces, inside a user
// namespace of its own unless it is root.
//
// Once the engine has opened what it needs (its faces, the character set
// converters, the pictures' shared memory readied), `confine` puts it in
// an empty read-only root (where it has its own mount namespace), takes a
// uid of its own where it runs as root (after the mount, which needs
// root's rights), gives up every capability, confines its paths with
// Landlock where the kernel has it (no file, no TCP, no signal or
// abstract socket outside itself), sets no-new-privileges and a
// system-call filter (seccomp) that allows the calls of its table (in
// RendererConfinement.cpp, and in this folder's README) and refuses every
// other one.
//
// A refused call fails with EPERM and is logged by name on the process's
// error output (which the application reads and logs), so that a call the
// engine needs and the table lacks shows in the tests' logs. Two kinds of
// call are answered by the process itself instead: fstat made as
// newfstatat on a descriptor (the C library's fstat), and access(2) of a
// face handed to `confine` (the text engine's drawing library checks a
// face's file each time it makes a font of it); any other path fails.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace plat::ui::webrenderer {

struct ConfinementOptions {
  // The CPU seconds the process may use in all its life (RLIMIT_CPU, hard).
  double lifetimeCpuSeconds = 120;
  // The largest file the process may make or grow: its shared memory
  // (RLIMIT_FSIZE, hard).
  size_t largestSharedMemory = size_t{128} << 20;
  // The most descriptors it may hold (RLIMIT_NOFILE, hard).
  size_t mostDescriptors = 256;
  // Its socket: the only descriptor it may send and receive on.
  int socket = 3;
  // The process that started it (0: none to check). Taking a uid of its
  // own clears the parent-death signal: it is set again, and the process
  // goes no further unless its parent is still this one.
  pid_t parent = 0;
  // The faces' files the text engine has opened, whose access(2) checks
  // are answered as readable.
  std::vector<std::string> faces;
  // Layers the kernel may refuse; off only to test what the filter alone
  // holds.
  bool namespaces = true;
  bool landlock = true;
};

// What the process got, layer by layer.
struct Confinement {
  bool limits = false;
  bool ownUid = false;        // it ran as root and took a uid of its own
  bool userNamespace = false;
  bool networkNamespace = false;
  bool ipcNamespace = false;
  bool mountNamespace = false;
  bool emptyRoot = false;
  bool capabilitiesDropped = false;
  int landlock = 0;  // the Landlock ABI that confines it; 0: none
  bool filtered = false;
};

// The first step. False (with why) when a limit could not be set: the
// process must not go on. Namespaces and a uid of its own are taken where
// the kernel gives them; what it gave is in `got`.
bool enterOwnSpace(const ConfinementOptions& options, Confinement* got, std::string* why);

// The second step. False (with why) when the filter (or no new
// privileges) could not be set: the process must not read a page.
// Everything else is where the kernel gives it.
bool confine(const ConfinementOptions& options, Confinement* got, std::string* why);

// How many calls the filter has refused so far (the check tells by it
// which refusals were the filter's).
unsigned long refusedCalls();

// One line: each layer and whether it holds.
std::string describe(const Confinement& got);

}  // namespace plat::ui::webrenderer
