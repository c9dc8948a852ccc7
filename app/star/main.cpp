// The game's executable: the command line, then one run of the game (app/star/Game.h).
#include "app/star/Game.h"
#include "app/star/Options.h"

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = Star::App::ParseCommandLine(argc, argv, exitCode);
    if (!options) return exitCode;
    return Star::App::RunGame(*options);
}
