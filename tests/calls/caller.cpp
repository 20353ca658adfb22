#include "tests/calls/caller.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "tests/support/mini_terminal.h"
#include "tests/support/run_headless.h"

namespace calls_tests {

namespace {
constexpr unsigned char kIac = 255, kSb = 250, kSe = 240, kWill = 251, kWont = 252, kDo = 253, kDont = 254;
}  // namespace

Caller::~Caller() {
  HangUp();
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

namespace {

void Exec(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv = {KOVAPPLY_BINARY};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  execv(KOVAPPLY_BINARY, const_cast<char* const*>(argv.data()));
  _exit(127);
}

}  // namespace

bool Caller::Start(const std::string& directory, const std::vector<std::string>& arguments, int door_fd) {
  static int runs = 0;
  error_path_ = directory + "/../caller-" + std::to_string(getpid()) + "-" + std::to_string(++runs) + ".err";
  if (options_.pty) {
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(options_.rows);
    size.ws_col = static_cast<unsigned short>(options_.columns);
    int master = -1;
    pid_ = forkpty(&master, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0 || !freopen(error_path_.c_str(), "w", stderr)) _exit(127);
      Exec(arguments);
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fd_ = send_fd_ = master;
    return pid_ > 0;
  }
  int pair[2], keys[2] = {-1, -1};
  if (options_.pipes) {
    // pair: the program's output (its side, pair[1], the write end, as with a socket);
    // keys: its input.
    if (pipe2(pair, O_CLOEXEC) != 0 || pipe2(keys, O_CLOEXEC) != 0) return false;
  } else if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    return false;
  }
  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(directory.c_str()) != 0 || !freopen(error_path_.c_str(), "w", stderr)) _exit(127);
    // dup2 clears close-on-exec: the socket is inherited as the board's handle, or as
    // standard input and output (inetd's way).
    if (door_fd >= 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      if (dup2(pair[1], door_fd) < 0) _exit(127);
    } else if (dup2(options_.pipes ? keys[0] : pair[1], STDIN_FILENO) < 0 || dup2(pair[1], STDOUT_FILENO) < 0) {
      _exit(127);
    }
    if (options_.error_on_line && dup2(pair[1], STDERR_FILENO) < 0) _exit(127);
    Exec(arguments);
  }
  close(pair[1]);
  fd_ = pair[0];
  send_fd_ = fd_;
  if (options_.pipes) {
    close(keys[0]);
    send_fd_ = keys[1];
  }
  return pid_ > 0;
}

bool Caller::StartConnecting(const std::string& directory, std::vector<std::string> arguments) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listener);
    return false;
  }
  arguments.insert(arguments.end(), {"--connect", "127.0.0.1:" + std::to_string(ntohs(address.sin_port))});
  static int runs = 0;
  error_path_ = directory + "/../connecting-" + std::to_string(getpid()) + "-" + std::to_string(++runs) + ".err";
  pid_ = fork();
  if (pid_ == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (chdir(directory.c_str()) != 0 || !freopen(error_path_.c_str(), "w", stderr) || dup2(null, STDIN_FILENO) < 0 ||
        dup2(null, STDOUT_FILENO) < 0)
      _exit(127);
    Exec(arguments);
  }
  struct pollfd p = {listener, POLLIN, 0};
  if (pid_ > 0 && poll(&p, 1, 15000) == 1) fd_ = send_fd_ = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  return fd_ >= 0;
}

bool Caller::Connect(int port) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  send_fd_ = fd_;
  return connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

void Caller::Send(const std::string& bytes) {
  if (send_fd_ < 0) return;
  if (send_fd_ == fd_ && !options_.pty) (void)send(send_fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  else (void)write(send_fd_, bytes.data(), bytes.size());
}

void Caller::Take(const char* data, size_t size) {
  received_ += size;
  if (options_.pipes || options_.pty) {  // a board's own lines: the data alone
    screen_.append(data, size);
    return;
  }
  for (size_t i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    switch (parse_) {
      case 0:
        if (c == kIac) parse_ = 1;
        else screen_ += static_cast<char>(c);
        break;
      case 1:
        if (c == kIac) screen_ += static_cast<char>(c), parse_ = 0;
        else if (c >= kWill && c <= kDont) verb_ = c, parse_ = 2, ++protocol_received_;
        else if (c == kSb) sub_.clear(), parse_ = 3, ++protocol_received_;
        else parse_ = 0, ++protocol_received_;
        break;
      case 2: {
        parse_ = 0;
        if (!options_.answer) break;
        std::string reply;
        const auto put = [&](unsigned char verb) { reply += {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(c)}; };
        if (verb_ == kDo) {
          const bool will = c == 31 || c == 24 || c == 0 || c == 3;
          put(will ? kWill : kWont);
          if (c == 31) {  // the window size at once, FFh doubled
            reply += {static_cast<char>(kIac), static_cast<char>(kSb), 31};
            for (const int side : {options_.columns, options_.rows})
              for (const char byte : {static_cast<char>(side >> 8), static_cast<char>(side & 0xFF)}) {
                reply += byte;
                if (static_cast<unsigned char>(byte) == kIac) reply += byte;
              }
            reply += {static_cast<char>(kIac), static_cast<char>(kSe)};
          }
        } else if (verb_ == kWill) {
          put(c == 1 || c == 3 || c == 0 ? kDo : kDont);
        }
        Send(reply);
        break;
      }
      case 3:
        if (c == kIac) parse_ = 4;
        else sub_ += static_cast<char>(c);
        break;
      case 4:
        if (c == kSe) {
          parse_ = 0;
          if (options_.answer && sub_.size() == 2 && sub_[0] == 24 && sub_[1] == 1)
            Send(std::string{static_cast<char>(kIac), static_cast<char>(kSb), 24, 0} + options_.terminal_type +
                 std::string{static_cast<char>(kIac), static_cast<char>(kSe)});
        } else {
          sub_ += static_cast<char>(c);
          parse_ = 3;
        }
        break;
    }
  }
}

bool Caller::ReadUntil(const std::string& text, std::chrono::milliseconds most) {
  const auto until = std::chrono::steady_clock::now() + most;
  for (;;) {
    if (!text.empty() && Shows(text)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || fd_ < 0) return false;
    struct pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 50))) <= 0) continue;
    char buffer[8192];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) {
      if (send_fd_ == fd_) send_fd_ = -1;
      close(fd_);
      fd_ = -1;
      return !text.empty() && Shows(text);
    }
    Take(buffer, static_cast<size_t>(n));
  }
}

bool Caller::Shows(const std::string& text) const {
  testing_support::MiniTerminal screen;
  screen.strict = false;
  screen.cp437 = options_.cp437;
  screen.Feed(screen_);
  for (int row = 0; row < testing_support::MiniTerminal::kHeight; ++row)
    if (screen.RowText(row).find(text) != std::string::npos) return true;
  return false;
}

void Caller::Type(const std::string& text, std::chrono::milliseconds between) {
  for (char c : text) {
    Send(c == '\r' && !options_.pty ? std::string("\r\n") : std::string(1, c));
    Read(between);
  }
}

void Caller::HangUp() {
  if (send_fd_ >= 0 && send_fd_ != fd_) close(send_fd_);
  if (fd_ >= 0) close(fd_);
  fd_ = send_fd_ = -1;
}

int Caller::Wait(std::chrono::milliseconds most) {
  const auto until = std::chrono::steady_clock::now() + most;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() >= until) return -1;
    if (fd_ >= 0) Read(std::chrono::milliseconds(10));
    else std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string Caller::error_text() const { return testing_support::ReadFileText(error_path_); }

}  // namespace calls_tests
