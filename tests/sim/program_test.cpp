// The tickwell-sim program, run as a child process.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "platform/unique_fd.h"
#include "tests/sim/cpu_time.h"
#include "tests/sim/peer.h"
#include "tests/support/loopback_listener.h"

// POSIX leaves it to the program to declare this.
extern char** environ;

namespace tickwell::sim::test {
namespace {

using namespace std::chrono_literals;

// Named from the test's side: the test reads from read, and write becomes the program's standard
// output.
struct OutputEnds {
  UniqueFd read;
  UniqueFd write;
};

OutputEnds Pipe() {
  int ends[2];
  // Close-on-exec keeps these ends out of every child. A stray copy of the write end in another
  // child would hold back the end of the stream.
  EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

// A terminal for the program's standard output, in a UTF-8 locale.
OutputEnds Terminal() {
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  // The slave can be opened only after grantpt and unlockpt, in this order.
  EXPECT_TRUE(master && ::grantpt(master.get()) == 0 && ::unlockpt(master.get()) == 0);
  UniqueFd slave(::open(::ptsname(master.get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
  EXPECT_TRUE(slave);
  return {std::move(master), std::move(slave)};
}

// Runs the program as a child with both of its outputs caught. Bytes read but not yet handed out
// wait in out_text_ and err_text_, so ReadLine, ReadPast and RestOfOutput continue where the one
// before stopped. A child that Wait has not collected is killed by the destructor, so a failed
// assertion leaves no process behind.
class Program {
 public:
  explicit Program(std::vector<std::string> args, OutputEnds out = Pipe(),
                   std::vector<std::string> environment = {}) {
    OutputEnds err = Pipe();
    // Only the read ends are kept. The write ends close with out and err once the constructor is
    // done, which leaves the child's copies as the last ones, so its exit ends the stream.
    out_ = std::move(out.read);
    err_ = std::move(err.read);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates made by dup2 do not carry close-on-exec, so just these two survive the exec.
    posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write.get(), STDERR_FILENO);
    // Must come before the pointers are taken, because inserting moves the strings.
    args.insert(args.begin(), TICKWELL_SIM_PROGRAM);
    std::vector<char*> argv;
    for (std::string& arg : args) {
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
      envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    // An empty environment means the test's own. Otherwise the given entries are all that the
    // child gets, not additions.
    EXPECT_EQ(::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(),
                            environment.empty() ? environ : envp.data()),
              0);
    posix_spawn_file_actions_destroy(&actions);
  }

  ~Program() {
    // After Wait pid_ is 0, and kill with 0 would hit the test's own process group.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // The next line of standard output, without its line feed; empty when none comes.
  std::string ReadLine() {
    const auto deadline = std::chrono::steady_clock::now() + kArrivalWait;
    size_t end;
    // Lines may arrive in pieces or several at once, so the buffer is searched before each read.
    // On a time-out the partial line stays in it.
    while ((end = out_text_.find('\n')) == std::string::npos) {
      if (!ReadSome(out_, out_text_, deadline)) {
        return {};
      }
    }
    std::string line = out_text_.substr(0, end);
    out_text_.erase(0, end + 1);
    if (line.ends_with('\r')) {
      line.pop_back();  // a terminal's line end
    }
    return line;
  }

  // Reads up to and including text; false when it does not come.
  bool ReadPast(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + kArrivalWait;
    size_t at;
    while ((at = out_text_.find(text)) == std::string::npos) {
      if (!ReadSome(out_, out_text_, deadline)) {
        ADD_FAILURE() << "no \"" << text << "\" in \"" << out_text_ << "\"";
        return false;
      }
    }
    // What came before text is dropped as well, so the next search finds only later output.
    out_text_.erase(0, at + text.size());
    return true;
  }

  // Must come before a successful Wait, which sets pid_ to 0.
  void Signal(int number) { ::kill(pid_, number); }

  // The qualifier is needed because the member hides the function of the same name.
  std::chrono::nanoseconds CpuTime() const { return test::CpuTime(pid_); }

  // Lowers the program's descriptor limit so that it can open exactly one more.
  void LeaveOneDescriptorFree() {
    // Collects the numbers in use and finds the lowest free one, which is what the next open will
    // get.
    std::set<int> open;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd")) {
      open.insert(std::stoi(entry.path().filename().string()));
    }
    int free = 0;
    while (open.contains(free)) {
      ++free;
    }
    rlimit limit{};
    ASSERT_EQ(::prlimit(pid_, RLIMIT_NOFILE, nullptr, &limit), 0);
    // The limit is one above the highest number allowed. With 0 to 4, 6 and 7 open, free is 5 and
    // the limit 6: the next open gets 5, the one after it fails, and 6 and 7 stay open. Only the
    // soft limit changes.
    limit.rlim_cur = static_cast<rlim_t>(free) + 1;
    ASSERT_EQ(::prlimit(pid_, RLIMIT_NOFILE, &limit, nullptr), 0);
  }

  // The exit status, or -1 when the program does not end by itself.
  int Wait() {
    const auto deadline = std::chrono::steady_clock::now() + kArrivalWait;
    int status = 0;
    // Polls instead of blocking, so a program that hangs fails the test rather than stalling it.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        // pid_ is kept, so the destructor still ends the child.
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The process has been collected and its number may be given to another one, so it must not be
    // signalled again.
    pid_ = 0;
    // Death by a signal is reported as shells do it: SIGKILL, number 9, gives 137, which is none
    // of the statuses expected here.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // What is left of standard output and all of standard error, once the program has ended.
  std::string RestOfOutput() { return ReadToEnd(out_, out_text_); }
  std::string Errors() { return ReadToEnd(err_, err_text_); }

 private:
  // Appends the bytes of one read. False stands for a time-out, the end of the stream or an error,
  // and unlike Peer::Fill it takes nothing once the deadline has passed.
  static bool ReadSome(const UniqueFd& fd, std::string& text,
                       std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd polled{fd.get(), POLLIN, 0};
    if (left.count() <= 0 || ::poll(&polled, 1, static_cast<int>(left.count())) <= 0) {
      return false;
    }
    char buffer[4096];
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n <= 0) {
      return false;
    }
    text.append(buffer, static_cast<size_t>(n));
    return true;
  }

  static std::string ReadToEnd(const UniqueFd& fd, std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + kArrivalWait;
    // Ends when the child's copies of the write end are closed, or at the deadline if the child
    // lives on.
    while (ReadSome(fd, text, deadline)) {
    }
    // Hands the text over and empties the buffer, so a second call returns only what came since.
    return std::exchange(text, {});
  }

  pid_t pid_ = 0;
  UniqueFd out_;
  UniqueFd err_;
  std::string out_text_;
  std::string err_text_;
};

uint16_t ListeningPort(const std::string& line) {
  const std::string prefix = "listening on 127.0.0.1:";
  // substr throws when it starts past the end, so the start is capped at the length of a short
  // line.
  const std::string port = line.substr(std::min(prefix.size(), line.size()));
  if (line.rfind(prefix, 0) != 0 || port.empty() ||
      port.find_first_not_of("0123456789") != std::string::npos) {
    ADD_FAILURE() << "first line: " << line;
    // The callers treat 0 as failure, since a listening socket has no such port.
    return 0;
  }
  return static_cast<uint16_t>(std::stoi(port));
}

TEST(ProgramTest, HelpNamesEveryOption) {
  Program program({"--help"});
  // Nothing reads the pipe until the program has ended, so the help text has to fit in it.
  EXPECT_EQ(program.Wait(), 0);
  const std::string help = program.RestOfOutput();
  for (const char* word :
       {"--listen",      "--pty",  "--node",   "model=", "ext=",       "id=",          "silent",
        "ignore-ot",     "delay=", "--inject", "status", "garbage",    "unterminated", "oversize",
        "--close-after", "doN=",   "running",  "--show", "--pty-link", "--help"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(program.Errors(), "");
}

TEST(ProgramTest, BadOptionsAreRefusedWithStatus2) {
  // Besides bad values, these cover a second value after an option that takes one per use, values
  // given to flags, and the same node address twice.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"stray"},
      {"--node", "1", "2"},
      {"--inject", "status", "garbage"},
      {"--listen"},
      {"--listen", "127.0.0.1"},
      {"--listen", ":0"},
      {"--listen", "127.0.0.1:65536"},
      {"--listen", "127.0.0.1:x"},
      {"--pty=yes"},
      {"--node", "255"},
      {"--node", "-1"},
      {"--node", ""},
      {"--node", "1,model=224"},
      {"--node", "1,model=-33"},
      {"--node", "1,model=168"},
      {"--node", "1,ext=x"},
      {"--node", "1,id=48"},
      {"--node", "1,id=-209"},
      {"--node", "1,id=-153"},
      {"--node", "1,delay=-5"},
      {"--node", "1,colour=3"},
      {"--node", "1,silent=yes"},
      {"--node", "1,do1=on:5:0"},
      {"--node", "1,do6=on:5:5"},
      {"--node", "1,do2=lit:5:5"},
      {"--show=1"},
      {"--node", "1", "--node", "1,model=3"},
      {"--inject", "noise"},
      {"--close-after", "0"},
      {"--close-after=x"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Program program(args);
    EXPECT_EQ(program.Wait(), 2);
    const std::string errors = program.Errors();
    // rfind from position 0 matches only at the start, so the message must begin with the
    // program's name.
    EXPECT_EQ(errors.rfind("tickwell-sim: ", 0), 0u) << errors;
    // Exactly one line feed: a single line without the help text after it.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(program.RestOfOutput(), "");
  }
}

TEST(ProgramTest, ServesItsNodesAndLogsEachFrame) {
  Program program({"--listen", "127.0.0.1:0", "--node", "5,model=15,ext=2,id=7", "--node=6,silent",
                   "--node", "7,ignore-ot", "--inject", "status"});
  const uint16_t port = ListeningPort(program.ReadLine());
  ASSERT_NE(port, 0);
  // Start-up lines come in a fixed order: the port, then the nodes as given on the command line.
  EXPECT_EQ(program.ReadLine(), "node 5: model 15, ext 2, ID 7");
  EXPECT_EQ(program.ReadLine(), "node 6: model 1, ID 3, silent");
  EXPECT_EQ(program.ReadLine(), "node 7: model 1, ID 3, ignores OT");

  Peer peer = Peer::Tcp(port);
  // Both frames go in one write, so the simulator has to split them itself. Node 6 is silent, so
  // the first answer is already node 5's.
  peer.Send(Frame("06MD") + Frame("05OI "));
  // With the status injection this extra frame comes before a node's answer; the silent node
  // causes none.
  EXPECT_EQ(peer.ReadFrame(), Frame("00gq!"));
  // 0A0A is hexadecimal for the start times of 10 and 10.
  EXPECT_EQ(peer.ReadFrame(), Frame("05oi 0A0A"));
  EXPECT_EQ(program.ReadLine(), "rx 06MD");
  EXPECT_EQ(program.ReadLine(), "rx 05OI\\x20");
  EXPECT_EQ(program.ReadLine(), "tx 00gq!");
  EXPECT_EQ(program.ReadLine(), "tx 05oi\\x200A0A");
  // Node 7 answers a write of times and keeps its own.
  peer.Send(Frame("07OT 0102") + Frame("07OI "));
  // Had node 7 taken the times, the last answer would end in 0102.
  for (const char* reply : {"00gq!", "07ot", "00gq!", "07oi 0A0A"}) {
    EXPECT_EQ(peer.ReadFrame(), Frame(reply));
  }

  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0);
}

TEST(ProgramTest, ServesAPtyUntilInterrupted) {
  Program program({"--listen", "127.0.0.1:0", "--pty", "--node", "0,id=-1", "--close-after", "1"});
  const uint16_t port = ListeningPort(program.ReadLine());
  const std::string pty = program.ReadLine();
  ASSERT_EQ(pty.rfind("pty /dev/", 0), 0u) << pty;
  EXPECT_EQ(program.ReadLine(), "node 0: model 1, ID -1");

  // Dropping the four characters of "pty " leaves the device's path.
  EXPECT_EQ(Peer::Pty(pty.substr(4)).Ask("00MD"), Frame("00md0!"));
  Peer tcp = Peer::Tcp(port);
  EXPECT_EQ(tcp.Ask("00MD"), Frame("00md0!"));
  // One answer is the limit set by --close-after 1, and it must arrive before the connection
  // closes.
  EXPECT_TRUE(tcp.ClosedByPeer());

  program.Signal(SIGINT);
  EXPECT_EQ(program.Wait(), 0);
}

// With no descriptor left, accept cannot take the waiting client, yet its connection keeps the
// listener readable. A loop that went on polling the listener would spin.
TEST(ProgramTest, OutOfDescriptorsAWaitingClientCostsNoCpuAndTheOthersAreServed) {
  Program program({"--listen", "127.0.0.1:0"});
  const uint16_t port = ListeningPort(program.ReadLine());
  ASSERT_NE(port, 0);
  ASSERT_EQ(program.ReadLine(), "node 1: model 1, ID 3");
  // Only after the start-up lines, so that the program already has its listener open.
  program.LeaveOneDescriptorFree();
  // Optional, so that the test can close this client while the other one waits.
  std::optional<Peer> first = Peer::Tcp(port);
  ASSERT_EQ(first->Ask("01MD"), Frame("01md,!"));  // it has the last descriptor
  Peer waiting = Peer::Tcp(port);                  // the kernel completes it in the backlog
  // The question rests in the kernel's buffer until the program accepts the connection.
  waiting.Send(Frame("01OJ"));

  const auto cpu_before = program.CpuTime();
  std::this_thread::sleep_for(1s);
  // A spinning loop would use close to the full second; a tenth of it leaves room for normal work.
  EXPECT_LT(program.CpuTime() - cpu_before, 100ms);
  EXPECT_EQ(first->Ask("01MD"), Frame("01md,!"));
  // A wait of 0 takes only what is already there, so an empty result means that no answer has come
  // yet.
  EXPECT_EQ(waiting.ReadFrame(0ms), "");

  // Closing gives the program its descriptor back, and the waiting client must then be served
  // without sending again.
  first.reset();
  EXPECT_EQ(waiting.ReadFrame(), Frame("01oj "));
}

// Asks the default node count times, in rounds, reading every answer.
void AskMany(Peer& peer, int count) {
  // A round is 1000 frames of 5 bytes, or 5000 bytes. Reading its answers before sending more
  // keeps unread data small, so neither side blocks on a full buffer. Counts are rounded up to
  // whole rounds: 1500 would ask 2000 times.
  constexpr int kRound = 1000;
  std::string round;
  for (int i = 0; i < kRound; ++i) {
    round += Frame("01MD");
  }
  for (int asked = 0; asked < count; asked += kRound) {
    peer.Send(round);
    for (int i = 0; i < kRound; ++i) {
      // Leaves only this function on failure; the calling test goes on.
      ASSERT_EQ(peer.ReadFrame(), Frame("01md,!")) << asked + i << " answered";
    }
  }
}

TEST(ProgramTest, UnreadOutputHoldsUpNoClient) {
  Program program({"--listen", "127.0.0.1:0"});
  const uint16_t port = ListeningPort(program.ReadLine());
  ASSERT_NE(port, 0);
  ASSERT_EQ(program.ReadLine(), "node 1: model 1, ID 3");
  Peer peer = Peer::Tcp(port);
  // Several times the log lines that the pipe and the program's backlog hold.
  constexpr int kQuestions = 30'000;
  // Each question logs an rx and a tx line, 8 and 10 bytes with their line feeds, so about 540,000
  // bytes meet a pipe that nobody reads. Every answer must still come.
  AskMany(peer, kQuestions);

  program.Signal(SIGTERM);
  // Read before Wait, so that the program can write out its backlog and end.
  const std::string output = program.RestOfOutput();
  EXPECT_EQ(program.Wait(), 0);
  // The line feed in front ensures that the count stands on a line of its own.
  EXPECT_NE(output.find("\ndropped "), std::string::npos);
}

// The line of --show for node 1 with DO1 and DO2 as given and the other outputs off.
std::string ShowLine(bool running, std::string_view do1, std::string_view do2) {
  return "node 1  model 1  " + std::string(running ? "Active" : "Non-active") + "  DO1 " +
         std::string(do1) + "  DO2 " + std::string(do2) + "  DO3 off  DO4 off  DO5 off";
}

TEST(ProgramTest, ShowWithoutATerminalLogsEachSwitchWhenItHappens) {
  using Clock = std::chrono::steady_clock;
  Program program({"--listen", "127.0.0.1:0", "--show", "--node", "1,do1=on:2:3,do2=on:1:9"});
  const uint16_t port = ListeningPort(program.ReadLine());
  ASSERT_NE(port, 0);
  ASSERT_EQ(program.ReadLine(), "node 1: model 1, ID 3");
  // Both outputs are enabled, but they show off while the node is not running.
  EXPECT_EQ(program.ReadLine(), ShowLine(false, "off", "off"));

  Peer peer = Peer::Tcp(port);
  // The cycling starts somewhere between asked and answered. Earliest times are measured from
  // asked and latest ones from answered, so the unknown moment cannot fail a correct program.
  const auto asked = Clock::now();  // before the cycling starts
  ASSERT_EQ(peer.Ask("01OL("), Frame("01ol"));
  const auto answered = Clock::now();  // after it started
  struct Switch {
    std::string line;
    std::chrono::milliseconds at;  // from the start of the cycling
  };
  // Times count in steps of 100 ms. DO1 is on for 2 and off for 3, so it switches at 200, 500, 700
  // and 1000 ms; DO2 is on for 1 and off for 9, so it switches at 100 and 1000 ms. At 1000 ms both
  // come on together, which must give one line, not two.
  const Switch switches[] = {
      {ShowLine(true, "on", "on"), 0ms},     {ShowLine(true, "on", "off"), 100ms},
      {ShowLine(true, "off", "off"), 200ms}, {ShowLine(true, "on", "off"), 500ms},
      {ShowLine(true, "off", "off"), 700ms}, {ShowLine(true, "on", "on"), 1000ms},
  };
  for (const Switch& expected : switches) {
    std::string line;
    // Frame lines mix with the switches and are skipped. A time-out gives an empty line, which
    // ends the loop and fails the comparison.
    do {
      line = program.ReadLine();
    } while (line.starts_with("rx ") || line.starts_with("tx "));
    const auto arrived = Clock::now();
    EXPECT_EQ(line, expected.line) << expected.at.count() << " ms";
    // Never shown before it happens; shown at once, bar a look at the nodes for the first.
    EXPECT_GE(arrived - asked, expected.at) << line;
    EXPECT_LE(arrived - answered, expected.at + 1s) << line;
  }

  ASSERT_EQ(peer.Ask("01OL "), Frame("01ol"));
  std::string line;
  // Switches from before the stop may still be on their way, so lines of the active node are
  // passed over as well.
  do {
    line = program.ReadLine();
  } while (line.starts_with("rx ") || line.starts_with("tx ") ||
           line.find("  Active  ") != std::string::npos);
  EXPECT_EQ(line, ShowLine(false, "off", "off"));
}

TEST(ProgramTest, ShowOnATerminalKeepsTheNodesBelowTheFrameLines) {
  // The UTF-8 locale lets the program draw the outputs as squares.
  Program program({"--listen", "127.0.0.1:0", "--show", "--node", "1,do1=on:5:5,running"},
                  Terminal(), {"LC_ALL=C.UTF-8"});
  const uint16_t port = ListeningPort(program.ReadLine());
  ASSERT_NE(port, 0);
  ASSERT_EQ(program.ReadLine(), "node 1: model 1, ID 3, running");
  // A filled square is an output that is on, a hollow one an output that is off.
  const std::string on = "node 1  model 1  Active  DO1 \u25A0  DO2 \u25A1";
  ASSERT_TRUE(program.ReadPast(on));

  Peer peer = Peer::Tcp(port);
  // The control codes expected below go to the start of the line, move up one line and erase to
  // the end of the screen.
  ASSERT_EQ(peer.Ask("01OL "), Frame("01ol"));
  // The node's line is taken away, the frame lines take its place, and it comes back below.
  EXPECT_TRUE(program.ReadPast("\r\x1b[1A\x1b[Jrx 01OL\\x20\r\n"));
  EXPECT_TRUE(program.ReadPast("node 1  model 1  Non-active  DO1 \u25A1  DO2 \u25A1"));
}

TEST(ProgramTest, PtyLinkNamesThePtyUntilTheEnd) {
  // The process number keeps test runs at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tickwell-sim-link-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string link = (folder / "ttyUSB-sim").string();
  // A link that leads nowhere must be replaced, not taken for an obstacle.
  std::filesystem::create_symlink("/nonexistent/left-by-an-earlier-run", link);
  {
    Program program({"--listen", "127.0.0.1:0", "--pty-link", link});
    program.ReadLine();  // listening on ...
    const std::string pty = program.ReadLine();
    ASSERT_EQ(pty.rfind("pty /dev/", 0), 0u) << pty;
    EXPECT_EQ(program.ReadLine(), "pty link " + link);
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), pty.substr(4));
    // Opening the link itself shows that a client needs only the fixed name.
    EXPECT_EQ(Peer::Pty(link).Ask("01MD"), Frame("01md,!"));
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
  }
  // symlink_status looks at the link itself. Following it would report nothing there even if a
  // dangling link were left.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));

  // Anything but a link is not the simulator's to replace.
  { std::ofstream(link) << "keep"; }
  Program refused({"--listen", "127.0.0.1:0", "--pty-link", link});
  // Status 1 is for a failure to start; 2 is kept for bad options.
  EXPECT_EQ(refused.Wait(), 1);
  EXPECT_NE(refused.Errors().find("cannot make"), std::string::npos) << refused.Errors();
  // The refusal must leave the user's file in place.
  EXPECT_TRUE(std::filesystem::is_regular_file(link));
  std::filesystem::remove_all(folder);
}

TEST(ProgramTest, PortInUseEndsWithStatus1) {
  // The holder stays open to the end of the test, so the port is taken for as long as the program
  // tries.
  UniqueFd holder(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const uint16_t port = ntohs(tickwell::test::ListenOnLoopback(holder.get(), 1).sin_port);
  ASSERT_NE(port, 0);

  Program program({"--listen", "127.0.0.1:" + std::to_string(port)});
  EXPECT_EQ(program.Wait(), 1);
  EXPECT_NE(program.Errors().find("cannot listen"), std::string::npos);
  // The "listening on" line must not appear when listening failed, since scripts may wait for it.
  EXPECT_EQ(program.RestOfOutput(), "");
}

}  // namespace
}  // namespace tickwell::sim::test
