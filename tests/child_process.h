// Runs a program as a child process with its standard output and error captured, so that tests
// can check what the real executable prints, which exit code it gives and how it takes signals.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace orbcat::testing {

struct ChildResult {
  bool exited = false;  // ended by exit(); false when a signal ended it
  int code = -1;        // the exit code, or the number of the signal that ended it
  std::string out;
  std::string err;
};

class ChildProcess {
 public:
  // Bound on how long a child may take before the test gives up on it: not a speed limit, only a
  // guard so that a hung child fails the test instead of hanging the suite.
  static constexpr std::chrono::seconds kGiveUpAfter{600};

  ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv_texts{program};
    argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argv_texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    const std::string out_path = output_.file("out");
    const std::string err_path = output_.file("err");
    pid_ = ::fork();
    if (pid_ == 0) ExecChild(argv.data(), out_path.c_str(), err_path.c_str());
  }
  ~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  [[nodiscard]] bool started() const { return pid_ > 0; }

  bool Running() {
    if (reaped_) return false;
    reaped_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
    return !reaped_;
  }

  void Signal(int signal_number) const { ::kill(pid_, signal_number); }

  // Waits for the child to end; one that outlives kGiveUpAfter is killed (the result then says
  // SIGKILL, which no test expects).
  ChildResult Wait() {
    const auto give_up = std::chrono::steady_clock::now() + kGiveUpAfter;
    while (Running()) {
      if (std::chrono::steady_clock::now() > give_up) Signal(SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ChildResult result;
    result.exited = WIFEXITED(status_);
    result.code = result.exited ? WEXITSTATUS(status_) : WTERMSIG(status_);
    result.out = ReadFile(output_.file("out"));
    result.err = ReadFile(output_.file("err"));
    return result;
  }

  // Waits until the file at `path` holds at least `bytes` bytes while the child still runs.
  // False when the child ended first (or the guard ran out): the moment to act was missed.
  // Waits until the run's temporary file for `final_name` in `folder` holds `bytes`; returns its
  // path, or empty when the program ended first or it took too long.
  std::string WaitForTemporaryFile(const std::string& folder, const std::string& final_name, std::uint64_t bytes) {
    const auto give_up = std::chrono::steady_clock::now() + kGiveUpAfter;
    while (Running() && std::chrono::steady_clock::now() < give_up) {
      const std::string path = TemporaryFileIn(folder, final_name);
      struct stat info {};
      if (!path.empty() && ::stat(path.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_size) >= bytes) {
        return path;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {};
  }

 private:
  // In the child: output into the two files, default signal handling, then the program.
  [[noreturn]] static void ExecChild(char** argv, const char* out_path, const char* err_path) {
    const int out = ::open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(127);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(argv[0], argv);
    ::_exit(127);
  }

  TempFolder output_;  // the captured output lives outside the folder under test
  pid_t pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
};

// Runs a program to its end.
inline ChildResult RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  return ChildProcess(program, arguments).Wait();
}

}  // namespace orbcat::testing
