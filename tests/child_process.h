// Runs a program as a child process with its standard output and error captured, so that tests
// can check what the real executable prints, which exit code it gives and how it takes signals.
// The one way tests start programs: orbcat-cli, the loopback test server, an X server.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <stdexcept>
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

// What the child reads as its standard input.
enum class ChildInput {
  kInherited,  // the test's own
  kHeldPipe,   // a pipe the test holds: end of input once CloseInput() or the test process ends
};

// `program` as execv takes it: a name without a slash is looked up on PATH, as a shell does. Done
// before fork, since the child of a threaded process may only make async-signal-safe calls.
inline std::string ProgramPath(const std::string& program) {
  const char* search_path = std::getenv("PATH");
  if (program.find('/') != std::string::npos || search_path == nullptr) return program;
  std::istringstream folders(search_path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return program;
}

class ChildProcess {
 public:
  // Bound on how long a child may take before the test gives up on it: not a speed limit, only a
  // guard so that a hung child fails the test instead of hanging the suite.
  static constexpr std::chrono::seconds kGiveUpAfter{600};

  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               ChildInput input = ChildInput::kInherited) {
    std::vector<std::string> argv_texts{ProgramPath(program)};
    argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argv_texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    // The test's end is close-on-exec, so that no other child holds the input open.
    int input_pipe[2] = {-1, -1};
    if (input == ChildInput::kHeldPipe && ::pipe2(input_pipe, O_CLOEXEC) != 0) {
      throw std::runtime_error("cannot make a pipe for " + program);
    }
    const std::string out_path = output_.file("out");
    const std::string err_path = output_.file("err");
    pid_ = ::fork();
    if (pid_ == 0) ExecChild(argv.data(), input_pipe[0], out_path.c_str(), err_path.c_str());
    if (input_pipe[0] >= 0) ::close(input_pipe[0]);
    input_fd_ = input_pipe[1];
    if (pid_ < 0) {
      CloseInput();
      throw std::runtime_error("cannot start " + program);
    }
  }
  ~ChildProcess() {
    CloseInput();
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Running() {
    if (reaped_ || pid_ <= 0) return false;
    reaped_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
    return !reaped_;
  }

  void Signal(int signal_number) const {
    if (pid_ > 0) ::kill(pid_, signal_number);
  }

  // Ends the input pipe (ChildInput::kHeldPipe): the child reads end of file.
  void CloseInput() {
    if (input_fd_ >= 0) ::close(input_fd_);
    input_fd_ = -1;
  }

  // Waits for the child to end; one that outlives `give_up` is killed (the result then says
  // SIGKILL, which no test expects).
  ChildResult Wait(std::chrono::milliseconds give_up = kGiveUpAfter) {
    const auto give_up_at = std::chrono::steady_clock::now() + give_up;
    while (Running()) {
      if (std::chrono::steady_clock::now() > give_up_at) Signal(SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ChildResult result;
    result.exited = WIFEXITED(status_);
    result.code = result.exited ? WEXITSTATUS(status_) : WTERMSIG(status_);
    result.out = ReadFile(output_.file("out"));
    result.err = ReadFile(output_.file("err"));
    return result;
  }

  // Waits until the run's temporary file for `final_name` in `folder` holds `bytes`; returns its
  // path, or empty when the program ended first or it took too long: the moment to act was missed.
  std::string WaitForTemporaryFile(const std::string& folder, const std::string& final_name, std::uint64_t bytes) {
    return PollWhileRunning(kGiveUpAfter, [&]() -> std::string {
      const std::string path = TemporaryFileIn(folder, final_name);
      struct stat info {};
      const bool grown = !path.empty() && ::stat(path.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_size) >= bytes;
      return grown ? path : std::string();
    });
  }

  // Waits for the first line the child writes to its standard output (a server saying where it
  // listens) and returns it without its line end; empty when the child ended or `give_up` passed
  // without one.
  std::string WaitForFirstLine(std::chrono::milliseconds give_up) {
    const auto first_line = [this] {
      const std::string out = ReadFile(output_.file("out"));
      const std::size_t end = out.find('\n');
      return end == std::string::npos ? std::string() : out.substr(0, end);
    };
    const std::string line = PollWhileRunning(give_up, first_line);
    return line.empty() ? first_line() : line;  // a line written just before the child ended
  }

  // What the child has written to its standard error so far.
  [[nodiscard]] std::string ErrorOutput() const { return ReadFile(output_.file("err")); }

 private:
  // Asks `found` every millisecond while the child runs, until it gives a text or `give_up` passes.
  std::string PollWhileRunning(std::chrono::milliseconds give_up, const std::function<std::string()>& found) {
    const auto give_up_at = std::chrono::steady_clock::now() + give_up;
    while (Running() && std::chrono::steady_clock::now() < give_up_at) {
      if (std::string text = found(); !text.empty()) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {};
  }

  // In the child: the input and the output files, default signal handling, then the program.
  [[noreturn]] static void ExecChild(char** argv, int input, const char* out_path, const char* err_path) {
    const int out = ::open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(127);
    if (input >= 0 && ::dup2(input, STDIN_FILENO) < 0) ::_exit(127);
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
  int input_fd_ = -1;
  int status_ = 0;
  bool reaped_ = false;
};

// Runs a program to its end.
inline ChildResult RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  return ChildProcess(program, arguments).Wait();
}

}  // namespace orbcat::testing
