// RendererConfinement: what the page process gives up before it reads a
// page. Once confined it gains no privileges (PR_SET_NO_NEW_PRIVS) and a
// system-call filter (seccomp, through libseccomp) refuses it every new
// socket and every opening of a file for writing, creating or truncating,
// and every call that changes a path (removing, renaming, linking, making
// folders, changing modes or owners): it can still read files (the text
// engine opens its faces as it needs them) and map memory, and talk over
// the socket it was given. The calls fail with EACCES; nothing is killed,
// so the sanitizers' runtimes, which read files and trace their own
// threads at exit, keep working.
#pragma once

#include <string>

namespace plat::ui::webrenderer {

// False (with why) when the filter could not be set.
bool confine(std::string* why);

}  // namespace plat::ui::webrenderer
