// The floor of the host's start-up: a program linked to the same libraries
// as the host that prints one line as soon as it runs. The start-up bench
// times both from exec to their first output.
#include <cstdio>

int main() {
  std::puts("startup floor");
  return 0;
}
