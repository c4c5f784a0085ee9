/*
 * Passes the arguments after the program name, and the environment, to the launcher.
 */
#include <string>
#include <vector>

#include "launcher/launcher.hpp"

extern char** environ;

int main(int argc, char** argv) {
    return launcher::launch(std::vector<std::string>(argv + 1, argv + argc), environ);
}
