// Start to menu: the real game on a private Xvfb, from the setup dialog's start button to the
// first frame of the main menu, with the intro skipped by a held key. With a second game (a
// baseline build) the two are started in turn, round after round, so that both meet the same
// load.
//
//   bench_startmenu <game> [<baseline game>] [--rounds N] [--dialog-wait SECONDS]
//                   [--window-manager] [--log FILE]
//
// Each start has a fresh data folder (no settings file: the dialog's first mode and its
// largest texture size). Start is pressed --dialog-wait seconds (default 1) after the dialog
// shows; the span ends when the menu's first help row (orange, bottom left) is on the screen,
// which is looked at every two milliseconds. With --window-manager the server runs openbox, as
// a desktop would: SDL then no longer waits a tenth of a second for a window manager that never
// answers when it makes the game's window full screen.
// --log appends the games' standard error to FILE.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchtools.h"
#include "platform/forms/benchscreen.h"

extern char** environ;

namespace {

using bench::Clock;
using bench::Ms;

std::string g_log = "/dev/null";  // where the games' standard error goes

// The programs running now (server, window manager, game), ended with the benchmark when it
// is interrupted: a game left behind would spin in its menu loop.
constexpr int kMaxChildren = 8;
volatile sig_atomic_t g_children[kMaxChildren] = {};

void Forget(pid_t pid) {
  for (volatile sig_atomic_t& c : g_children)
    if (c == pid) c = 0;
}

void Remember(pid_t pid) {
  for (volatile sig_atomic_t& c : g_children)
    if (c == 0) {
      c = pid;
      return;
    }
}

void EndChildren(int signal) {
  for (volatile sig_atomic_t& c : g_children)
    if (c > 0) kill(static_cast<pid_t>(c), SIGKILL);
  _exit(128 + signal);
}

std::string LoadAverage() {
  std::ifstream f("/proc/loadavg");
  std::string one, five, fifteen;
  f >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// This program's environment with the given entries set (NAME=value) and SDL_VIDEODRIVER
// taken out, so that the game opens the X display.
std::vector<std::string> Environment(const std::vector<std::string>& set) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    bool replaced = v.rfind("SDL_VIDEODRIVER=", 0) == 0;
    for (const std::string& s : set)
      replaced = replaced || v.rfind(s.substr(0, s.find('=') + 1), 0) == 0;
    if (!replaced) env.push_back(v);
  }
  env.insert(env.end(), set.begin(), set.end());
  return env;
}

// Starts a program; its standard output goes to stdoutFd (or is kept), its standard error
// to the log.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            int stdoutFd = -1) {
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, g_log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pid > 0) Remember(pid);
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  Forget(pid);
}

struct tround {
  double toDialog = 0;  // process start to the dialog shown
  double toMenu = 0;    // Start to the first menu frame
};

std::optional<tround> OneStart(BenchScreen& screen, const std::string& display,
                               const std::string& game, double dialogWait) {
  char folder[] = "/tmp/bench_startmenu.XXXXXX";
  if (!mkdtemp(folder)) return std::nullopt;
  const Clock::time_point launched = Clock::now();
  pid_t pid =
      Spawn({game}, Environment({"DISPLAY=" + display, "XDG_DATA_HOME=" + std::string(folder),
                                 "SDL_AUDIODRIVER=dummy"}));
  std::optional<tround> result;
  int x = 0, y = 0;
  bool shown = false;
  while (pid > 0 && !shown && Clock::now() - launched < std::chrono::seconds(60)) {
    shown = screen.FindShownWindow("Tarnwick - Setup", &x, &y);
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (shown) {
    tround r;
    r.toDialog = Ms(Clock::now() - launched);
    std::this_thread::sleep_for(std::chrono::duration<double>(dialogWait));
    // The start button: left 160, top 320, 145 x 41 in the dialog's client area; it acts on
    // the release.
    if (!screen.MovePointer(x + 232, y + 340) || !screen.Button(true)) {
      std::printf("(no XTest library: no input can be sent) ");
      Stop(pid);
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    screen.Button(false);
    const Clock::time_point start = Clock::now();
    // Keys go to the window under the pointer: the game's, once it is there. The key is let go
    // and pressed again every 20 ms, so that the game sees it held whenever it looks.
    screen.MovePointer(512, 384);
    Clock::time_point pressed = start - std::chrono::seconds(1);
    while (Clock::now() - start < std::chrono::seconds(60)) {
      if (Clock::now() - pressed > std::chrono::milliseconds(20)) {
        screen.Key("a", false);
        screen.Key("a", true);
        pressed = Clock::now();
      }
      if (screen.Share(30, 678, 280, 14, 0xF07000) > 0.01) {
        r.toMenu = Ms(Clock::now() - start);
        result = r;
        break;
      }
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        Forget(pid);
        pid = -1;  // ended on its own: nothing to stop
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    screen.Key("a", false);
  }
  Stop(pid);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return result;
}

// A private Xvfb of 1024 x 768 (the size the end-to-end tests drive); its display in *display.
pid_t StartServer(std::string* display) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                           "1024x768x24", "-nolisten", "tcp", "-noreset"},
                          Environment({}));
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    Stop(pid);
    return -1;
  }
  *display = ":" + number;
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> games;
  int rounds = 7;
  double dialogWait = 1.0;
  bool windowManager = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rounds" && i + 1 < argc)
      rounds = std::atoi(argv[++i]);
    else if (a == "--dialog-wait" && i + 1 < argc)
      dialogWait = std::atof(argv[++i]);
    else if (a == "--window-manager")
      windowManager = true;
    else if (a == "--log" && i + 1 < argc)
      g_log = std::filesystem::absolute(argv[++i]).string();
    else
      games.push_back(std::filesystem::absolute(a).string());
  }
  if (games.empty() || games.size() > 2 || rounds < 1) {
    std::printf(
        "usage: bench_startmenu <game> [<baseline game>] [--rounds N] [--dialog-wait S] "
        "[--window-manager] [--log FILE]\n");
    return 0;
  }
  signal(SIGINT, EndChildren);
  signal(SIGTERM, EndChildren);
  std::string display;
  const pid_t server = StartServer(&display);
  std::optional<BenchScreen> screen;
  for (int i = 0; i < 200 && server > 0; ++i) {
    screen.emplace(display);
    if (screen->Connected()) break;
    screen.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!screen) {
    std::printf("no Xvfb: nothing measured\n");
    Stop(server);
    return 0;
  }
  pid_t manager = -1;
  char managerFolder[] = "/tmp/bench_startmenu_wm.XXXXXX";
  const bool managerFolderMade = windowManager && mkdtemp(managerFolder);
  if (managerFolderMade) {
    const std::string f = managerFolder;
    manager = Spawn({"openbox", "--sm-disable"},
                    Environment({"DISPLAY=" + display, "XDG_CONFIG_HOME=" + f,
                                 "XDG_CACHE_HOME=" + f, "XDG_DATA_HOME=" + f}));
    for (int i = 0; i < 100 && manager > 0 && !screen->WindowManaged(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!screen->WindowManaged()) std::printf("openbox did not start: no window manager\n");
  }
  std::printf("start to menu: %d rounds, Start pressed %.2f s after the dialog shows%s\n", rounds,
              dialogWait, screen->WindowManaged() ? ", under openbox" : "");
  std::printf("load average before: %s\n", LoadAverage().c_str());
  std::vector<std::vector<double>> menu(games.size()), dialog(games.size());
  for (int r = 0; r < rounds; ++r) {
    std::printf("round %d:", r + 1);
    for (size_t k = 0; k < games.size(); ++k) {
      // The two take turns at going first.
      const size_t g = (k + static_cast<size_t>(r)) % games.size();
      const std::optional<tround> t = OneStart(*screen, display, games[g], dialogWait);
      if (t) {
        menu[g].push_back(t->toMenu);
        dialog[g].push_back(t->toDialog);
        std::printf("  %s %.0f ms", g == 0 ? "game" : "baseline", t->toMenu);
      } else {
        std::printf("  %s (no menu)", g == 0 ? "game" : "baseline");
      }
      std::fflush(stdout);
    }
    std::printf("\n");
  }
  std::printf("load average after: %s\n", LoadAverage().c_str());
  for (size_t g = 0; g < games.size(); ++g) {
    if (menu[g].empty()) continue;
    const auto [lo, hi] = std::minmax_element(menu[g].begin(), menu[g].end());
    std::printf("%-8s Start to menu: median %.0f ms (%.0f-%.0f); process start to dialog %.0f ms\n",
                g == 0 ? "game" : "baseline", bench::Median(menu[g]), *lo, *hi,
                bench::Median(dialog[g]));
  }
  if (games.size() == 2 && !menu[0].empty() && !menu[1].empty())
    std::printf("game / baseline: %.2f\n", bench::Median(menu[0]) / bench::Median(menu[1]));
  screen.reset();
  Stop(manager);
  if (managerFolderMade) {
    std::error_code ec;
    std::filesystem::remove_all(managerFolder, ec);
  }
  Stop(server);
  return 0;
}
