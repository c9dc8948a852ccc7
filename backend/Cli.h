#pragma once
// The command line of star-backend: serving (the default) and the admin commands.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "backend/Config.h"

namespace Star::Backend {

// Runs the command line `args` (without the program name) and answers the exit status. Serving
// hands the resolved configuration (file, then flags over it) to `serve`; admin commands write
// to `out`. Errors go to `err`.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::function<int(const BackendConfig&)>& serve);

} // namespace Star::Backend
