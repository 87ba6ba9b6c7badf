// A program linked with every library of the tree, each archive whole, so
// that every static initialiser in them runs before main. Its main checks,
// before it does anything else, that the process still has one thread: a
// thread started during static initialisation may hold a lock (the clock's
// set-up, the allocator's) when a program forks, and the child then waits
// for ever. Prints the threads it finds and fails when there is more than
// one.
#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The names of the process's threads (its tasks), its own first.
std::vector<std::string> threadNames() {
  std::vector<std::string> names;
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return names;
  while (const dirent* entry = ::readdir(tasks)) {
    const std::string id = entry->d_name;
    if (id == "." || id == "..") continue;
    std::ifstream comm("/proc/self/task/" + id + "/comm");
    std::string name;
    std::getline(comm, name);
    names.push_back(id + " " + name);
  }
  ::closedir(tasks);
  return names;
}

}  // namespace

int main() {
  const std::vector<std::string> names = threadNames();
  if (names.empty()) {
    std::fprintf(stderr, "cannot read /proc/self/task\n");
    return 2;
  }
  if (names.size() == 1) {
    std::printf("one thread at main\n");
    return 0;
  }
  std::fprintf(stderr, "%zu threads at main (static initialisation started threads):\n", names.size());
  for (const std::string& name : names) std::fprintf(stderr, "  %s\n", name.c_str());
  return 1;
}
