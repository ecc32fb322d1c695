/*
 * Starts a program with posix_spawn, waits for it under a time limit and returns its exit code and
 * what it wrote. The child's stdout and stderr go to files in a temporary directory made for this
 * one run and are read back once the child has been reaped; files, unlike pipes, cannot fill up
 * and stall a child while nobody reads. The three ways out after the directory is made all remove
 * it again.
 */
#include "support/RunBinary.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kvtest {

namespace {

std::string slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

RunResult runGameBinary(const std::vector<std::string>& args, double timeoutSeconds)
{
    return runGameBinary(args, {}, timeoutSeconds);
}

RunResult runGameBinary(const std::vector<std::string>& args, const std::vector<std::string>& unsetEnv,
                        double timeoutSeconds)
{
    RunResult r;
    namespace fs = std::filesystem;
    // Process id plus clock ticks keep apart the directories of parallel test processes and of
    // successive runs in one process.
    fs::path dir = fs::temp_directory_path() / ("kv-run-" + std::to_string(::getpid()) + "-" +
                                                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir);
    fs::path outPath = dir / "out.txt", errPath = dir / "err.txt";

    std::vector<std::string> argv{KV_GAME_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // These pointers refer to the strings inside argv, so argv must not change until the spawn is
    // done.
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        bool drop = false;
        // The added "=" makes the match exact: unsetting HOME drops HOME=/x but keeps HOMEDIR=/y.
        for (const auto& name : unsetEnv) drop |= std::string(*e).rfind(name + "=", 0) == 0;
        if (!drop) env.push_back(*e);
    }
    env.push_back(nullptr);
    int rc = posix_spawn(&pid, argv[0].c_str(), &fa, nullptr, cargv.data(), env.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        r.err = "cannot start " + argv[0];
        fs::remove_all(dir);
        return r;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int status = 0;
    for (;;) {
        pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // exitCode stays -1 here, and whatever the child printed so far is dropped.
            r.err = "timed out";
            fs::remove_all(dir);
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    fs::remove_all(dir);
    return r;
}

} // namespace kvtest
