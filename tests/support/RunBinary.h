#pragma once
// Runs the built game binary as a separate process (no shell), for black-box tests.
#include <filesystem>
#include <string>
#include <vector>

namespace kvtest {

struct RunResult {
    int exitCode = -1;      // -1: could not start, or killed by a signal
    std::string out, err;   // what it printed
};

// Runs KV_GAME_BINARY with these arguments; gives up (and kills it) after timeoutSeconds.
RunResult runGameBinary(const std::vector<std::string>& args, double timeoutSeconds = 120);
// The same with these variables taken out of the environment it inherits.
RunResult runGameBinary(const std::vector<std::string>& args, const std::vector<std::string>& unsetEnv,
                        double timeoutSeconds = 120);

} // namespace kvtest
