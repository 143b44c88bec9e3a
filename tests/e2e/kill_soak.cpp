// The kill soak: the real kv in a pseudo-terminal on a folder filled by
// kvdemo, driven through its screens with random changing operations and
// killed (SIGKILL) at random moments: 0 to 2 s after a key, or a share of a
// change's time after its journal appears in the folder (seen through
// inotify), so that many kills land inside a change. After each kill kv is
// started again: it must start on the folder and open tournament 1, and
// kvcheck must call the folder sound.
//
//   kv_kill_soak KV KVCHECK KVDEMO
//
// KV_KILL_SOAK_KILLS sets the number of kills (default 20), KV_KILL_SOAK_SEED
// the random seed (default: a fresh one, printed), KV_KILL_SOAK_TRACE=1 shows
// the screen after each operation and the time of each life. The keys are
// real-time: the soak drives a real process. The figures are printed at
// the end; a folder kv refused or kvcheck called unsound is kept beside the
// work folder, named in the output, and the soak goes on with a new one.
// Exit status: 0 when every kill left a folder kv takes and kvcheck calls
// sound, 1 otherwise, 2 when the soak could not run.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 25;
constexpr int kCols = 80;
// Milliseconds between keys; after a lone Esc longer than kv's wait for the
// rest of a sequence (50 ms).
constexpr int kKeyPause = 10;
constexpr int kEscPause = 75;

// ---- a small terminal: enough of xterm's controls to hold what curses
// draws, as text (attributes and colours are dropped)

class Screen {
 public:
  Screen() { clear(); }

  void clear() {
    for (auto& row : cells_) row.assign(kCols, U' ');
    row_ = col_ = 0;
    top_ = 0;
    bottom_ = kRows - 1;
    wrap_ = false;
  }

  void feed(const char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) byte(static_cast<unsigned char>(data[i]));
  }

  // The row's text, code points above ASCII shown as '?'.
  std::string row(int r) const {
    std::string s;
    for (char32_t c : cells_[r]) s += c < 128 ? static_cast<char>(c) : '?';
    return s;
  }
  std::string text_at(int col, int r, int len) const { return row(r).substr(col, len); }
  bool contains(const std::string& what) const {
    for (int r = 0; r < kRows; ++r)
      if (row(r).find(what) != std::string::npos) return true;
    return false;
  }
  std::string dump() const {
    std::string s;
    for (int r = 0; r < kRows; ++r) {
      std::string line = row(r);
      line.erase(line.find_last_not_of(' ') + 1);
      s += "  |" + line + "\n";
    }
    return s;
  }

 private:
  enum class State { kText, kEsc, kCsi, kCharset, kOsc, kOscEsc };

  void byte(unsigned char b) {
    switch (state_) {
      case State::kText:
        break;
      case State::kEsc:
        escape(b);
        return;
      case State::kCsi:
        if (b >= 0x40 && b <= 0x7e) {
          state_ = State::kText;
          csi(static_cast<char>(b));
        } else {
          csi_ += static_cast<char>(b);
        }
        return;
      case State::kCharset:
        state_ = State::kText;
        return;
      case State::kOsc:
        if (b == 7) state_ = State::kText;
        if (b == 0x1b) state_ = State::kOscEsc;
        return;
      case State::kOscEsc:
        state_ = State::kText;
        return;
    }
    if (utf8_left_ > 0 && (b & 0xc0) == 0x80) {
      utf8_ = (utf8_ << 6) | (b & 0x3f);
      if (--utf8_left_ == 0) put(utf8_);
      return;
    }
    utf8_left_ = 0;
    if (b >= 0xc0) {
      utf8_left_ = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : 1;
      utf8_ = b & (0x3f >> utf8_left_);
      return;
    }
    switch (b) {
      case 0x1b:
        state_ = State::kEsc;
        return;
      case '\r':
        col_ = 0;
        wrap_ = false;
        return;
      case '\n':
      case 0x0b:
      case 0x0c:
        line_feed();
        return;
      case '\b':
        if (col_ > 0) --col_;
        wrap_ = false;
        return;
      case '\t':
        col_ = std::min(kCols - 1, (col_ / 8 + 1) * 8);
        return;
      default:
        if (b >= 0x20 && b != 0x7f) put(b);
        return;
    }
  }

  void put(char32_t c) {
    if (wrap_) {
      col_ = 0;
      line_feed();
    }
    cells_[row_][col_] = c;
    last_ = c;
    if (col_ == kCols - 1) {
      wrap_ = true;
    } else {
      ++col_;
    }
  }

  void line_feed() {
    wrap_ = false;
    if (row_ == bottom_) {
      scroll_up(top_, bottom_, 1);
    } else if (row_ < kRows - 1) {
      ++row_;
    }
  }
  void scroll_up(int from, int to, int n) {
    for (int i = 0; i < n; ++i) {
      for (int r = from; r < to; ++r) cells_[r] = cells_[r + 1];
      cells_[to].assign(kCols, U' ');
    }
  }
  void scroll_down(int from, int to, int n) {
    for (int i = 0; i < n; ++i) {
      for (int r = to; r > from; --r) cells_[r] = cells_[r - 1];
      cells_[from].assign(kCols, U' ');
    }
  }

  void escape(unsigned char b) {
    state_ = State::kText;
    switch (b) {
      case '[':
        state_ = State::kCsi;
        csi_.clear();
        return;
      case ']':
        state_ = State::kOsc;
        return;
      case '(':
      case ')':
      case '*':
      case '+':
        state_ = State::kCharset;
        return;
      case '7':
        saved_row_ = row_;
        saved_col_ = col_;
        return;
      case '8':
        row_ = saved_row_;
        col_ = saved_col_;
        wrap_ = false;
        return;
      case 'M':
        if (row_ == top_) {
          scroll_down(top_, bottom_, 1);
        } else if (row_ > 0) {
          --row_;
        }
        return;
      case 'D':
        line_feed();
        return;
      case 'E':
        col_ = 0;
        line_feed();
        return;
      case 'c':
        clear();
        return;
      default:
        return;  // keypad modes and the like
    }
  }

  void csi(char final) {
    std::vector<int> p;
    bool is_private = false;
    std::string digits;
    for (char c : csi_) {
      if (c == '?' || c == '>' || c == '=') {
        is_private = true;
      } else if (c == ';') {
        p.push_back(digits.empty() ? 0 : std::atoi(digits.c_str()));
        digits.clear();
      } else if (c >= '0' && c <= '9') {
        digits += c;
      }
    }
    p.push_back(digits.empty() ? 0 : std::atoi(digits.c_str()));
    if (is_private) return;  // modes
    const int n = std::max(1, p[0]);
    auto arg = [&](size_t i) { return i < p.size() && p[i] > 0 ? p[i] : 1; };
    wrap_ = false;
    switch (final) {
      case 'H':
      case 'f':
        row_ = std::clamp(arg(0) - 1, 0, kRows - 1);
        col_ = std::clamp(arg(1) - 1, 0, kCols - 1);
        return;
      case 'A':
        row_ = std::max(0, row_ - n);
        return;
      case 'B':
        row_ = std::min(kRows - 1, row_ + n);
        return;
      case 'C':
        col_ = std::min(kCols - 1, col_ + n);
        return;
      case 'D':
        col_ = std::max(0, col_ - n);
        return;
      case 'G':
      case '`':
        col_ = std::clamp(n - 1, 0, kCols - 1);
        return;
      case 'd':
        row_ = std::clamp(n - 1, 0, kRows - 1);
        return;
      case 'J':
        if (p[0] == 0) {
          erase(row_, col_, kCols);
          for (int r = row_ + 1; r < kRows; ++r) erase(r, 0, kCols);
        } else if (p[0] == 1) {
          for (int r = 0; r < row_; ++r) erase(r, 0, kCols);
          erase(row_, 0, col_ + 1);
        } else {
          for (int r = 0; r < kRows; ++r) erase(r, 0, kCols);
        }
        return;
      case 'K':
        if (p[0] == 0) erase(row_, col_, kCols);
        if (p[0] == 1) erase(row_, 0, col_ + 1);
        if (p[0] == 2) erase(row_, 0, kCols);
        return;
      case 'X':
        erase(row_, col_, std::min(kCols, col_ + n));
        return;
      case '@': {
        auto& line = cells_[row_];
        line.insert(line.begin() + col_, std::min(n, kCols - col_), U' ');
        line.resize(kCols);
        return;
      }
      case 'P': {
        auto& line = cells_[row_];
        line.erase(line.begin() + col_, line.begin() + std::min(kCols, col_ + n));
        line.resize(kCols, U' ');
        return;
      }
      case 'L':
        if (row_ >= top_ && row_ <= bottom_) scroll_down(row_, bottom_, n);
        return;
      case 'M':
        if (row_ >= top_ && row_ <= bottom_) scroll_up(row_, bottom_, n);
        return;
      case 'S':
        scroll_up(top_, bottom_, n);
        return;
      case 'T':
        scroll_down(top_, bottom_, n);
        return;
      case 'b':
        for (int i = 0; i < n; ++i) put(last_);
        return;
      case 'r':
        top_ = std::clamp(arg(0) - 1, 0, kRows - 1);
        bottom_ = p.size() > 1 && p[1] > 0 ? std::clamp(p[1] - 1, top_, kRows - 1) : kRows - 1;
        row_ = col_ = 0;
        return;
      case 's':
        saved_row_ = row_;
        saved_col_ = col_;
        return;
      case 'u':
        row_ = saved_row_;
        col_ = saved_col_;
        return;
      default:
        return;  // attributes, colours, reports
    }
  }

  void erase(int r, int from, int to) {
    for (int c = from; c < to; ++c) cells_[r][c] = U' ';
  }

  std::u32string cells_[kRows];
  int row_ = 0, col_ = 0, top_ = 0, bottom_ = kRows - 1;
  int saved_row_ = 0, saved_col_ = 0;
  bool wrap_ = false;
  char32_t last_ = U' ';
  State state_ = State::kText;
  std::string csi_;
  char32_t utf8_ = 0;
  int utf8_left_ = 0;
};

// ---- keys as an xterm sends them

namespace keys {
const std::string Enter = "\r", Esc = "\x1b", Tab = "\t", Up = "\x1b[A", Down = "\x1b[B",
                  Right = "\x1b[C", Home = "\x1b[H", End = "\x1b[F", F2 = "\x1bOQ",
                  CtrlF10 = "\x18";  // Ctrl-X
}  // namespace keys

// One step of an operation: bytes to send, and whether this is a key after
// which the operation writes (a kill is aimed there more often).
struct Step {
  std::string bytes;
  bool writes = false;
};

// ---- one kv in a pseudo-terminal

// True when the folder's KV.JNL holds a change (its head is not cleared):
// the journal stays in place between changes, its 16-byte head zero.
bool journal_waits(const std::string& dir) {
  const int fd = open((dir + "/KV.JNL").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char head[16] = {};
  const ssize_t n = read(fd, head, sizeof head);
  close(fd);
  if (n < static_cast<ssize_t>(sizeof head)) return true;  // torn, or unreadable
  for (const unsigned char c : head)
    if (c != 0) return true;
  return false;
}

class Kv {
 public:
  ~Kv() {
    kill_now();
    if (watch_ >= 0) ::close(watch_);
  }

  bool start(const std::string& kv, const std::string& dir) {
    winsize ws{};
    ws.ws_row = kRows;
    ws.ws_col = kCols;
    int fd = -1;
    const pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
    if (pid < 0) return false;
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm", 1);
      unsetenv("NO_COLOR");
      execl(kv.c_str(), kv.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    pid_ = pid;
    fd_ = fd;
    dir_ = dir;
    in_change_ = false;
    if (watch_ < 0) {
      watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (watch_ >= 0) inotify_add_watch(watch_, dir.c_str(), IN_CREATE | IN_DELETE | IN_MODIFY);
    }
    on_journal_.reset();
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    screen_.clear();
    started_ = Clock::now();
    deadline_.reset();
    status_ = -1;
    return true;
  }

  bool running() const { return pid_ > 0 && !ended_; }
  const Screen& screen() const { return screen_; }
  // The exit status when kv ended by itself; -1 while running or killed.
  int exit_status() const { return status_; }
  bool killed() const { return killed_; }

  // The kill is sent at `at` (kept while the operation goes on).
  void arm(Clock::time_point at) { deadline_ = at; }
  bool armed() const { return deadline_.has_value() || on_journal_.has_value(); }
  bool has_deadline() const { return deadline_.has_value(); }
  // The kill is sent when the next journal appears in the folder, after
  // `share` of the time the last change kept its journal: inside a change,
  // while its journal is written, the files changed or the journal removed.
  void arm_on_journal(double share) { on_journal_ = share; }

  // Reads what kv draws for ms milliseconds (less when it ends or is killed).
  void pump(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (running()) {
      auto now = Clock::now();
      if (deadline_ && now >= *deadline_) {
        kill_now();
        return;
      }
      auto stop = until;
      if (deadline_) stop = std::min(stop, *deadline_);
      if (now >= until) return;
      const int wait = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(stop - now).count());
      pollfd p[2] = {{fd_, POLLIN, 0}, {watch_, POLLIN, 0}};
      const int r = poll(p, watch_ >= 0 ? 2 : 1, std::max(1, wait));
      if (r > 0 && (p[0].revents & POLLIN)) drain();
      if (r > 0 && watch_ >= 0 && (p[1].revents & POLLIN)) journal_seen();
      reap(false);
    }
  }

  // Waits up to ms for the screen to satisfy done.
  bool wait_for(const std::function<bool(const Screen&)>& done, int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (running() && Clock::now() < until) {
      if (done(screen_)) return true;
      pump(10);
    }
    return running() && done(screen_);
  }

  void send(const std::string& bytes) {
    if (!running()) return;
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }

  // A key and the time kv gets to read it alone: after a lone Esc longer
  // than the wait that tells it from the start of a longer sequence.
  void key(const std::string& bytes) {
    send(bytes);
    pump(bytes == keys::Esc ? kEscPause : kKeyPause);
  }

  void kill_now() {
    if (pid_ <= 0 || ended_) return;
    ::kill(pid_, SIGKILL);
    killed_ = true;
    reap(true);
  }

  // Waits for kv to end by itself (after Quit).
  bool wait_exit(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (running() && Clock::now() < until) pump(10);
    return !running();
  }

  void close() {
    kill_now();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pid_ = -1;
    ended_ = false;
    killed_ = false;
  }

 private:
  void drain() {
    char buf[4096];
    for (;;) {
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return;
      screen_.feed(buf, static_cast<size_t>(n));
    }
  }
  void journal_seen() {
    alignas(inotify_event) char buf[4096];
    bool seen = false;
    for (;;) {
      const ssize_t n = read(watch_, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + i);
        if (e->len > 0 && std::strcmp(e->name, "KV.JNL") == 0) {
          // The journal stays in place: a change begins when it is written
          // (or made) and ends when its head is cleared (or it is removed).
          const bool live = (e->mask & IN_DELETE) == 0 && journal_waits(dir_);
          if (live && !in_change_) {
            in_change_ = true;
            seen = true;
            journal_at_ = Clock::now();
          } else if (!live && in_change_) {
            in_change_ = false;
            last_journal_ =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - journal_at_);
          }
        }
        i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    if (seen && on_journal_ && !deadline_) {
      const auto span = std::max(last_journal_, std::chrono::microseconds(500));
      deadline_ =
          journal_at_ + std::chrono::microseconds(static_cast<long>(span.count() * *on_journal_));
    }
  }
  void reap(bool block) {
    if (pid_ <= 0 || ended_) return;
    int st = 0;
    const pid_t r = waitpid(pid_, &st, block ? 0 : WNOHANG);
    if (r != pid_) return;
    drain();
    ended_ = true;
    if (WIFEXITED(st)) status_ = WEXITSTATUS(st);
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  bool ended_ = false;
  bool killed_ = false;
  int status_ = -1;
  Screen screen_;
  Clock::time_point started_;
  std::optional<Clock::time_point> deadline_;
  int watch_ = -1;  // inotify on the data folder
  Clock::time_point journal_at_;
  std::optional<double> on_journal_;
  std::chrono::microseconds last_journal_{0};
  bool in_change_ = false;  // the journal was last seen live
  std::string dir_;
};

bool at_main_menu(const Screen& s) {
  return s.text_at(8, 1, 9) == "Main Menu" && s.text_at(16, 9, 18) == "Tournament Details" &&
         s.text_at(42, 17, 4) == "Quit";
}

// The main menu with nothing over it: no message about the files.
bool clean_main_menu(const Screen& s) {
  return at_main_menu(s) && s.text_at(16, 13, 14) == "Player Details" &&
         s.text_at(16, 14, 14) == "Player Seeding" &&
         s.text_at(42, 12, 19) == "Print Advice Labels" && s.text_at(42, 14, 9) == "Postcodes";
}

// A message naming a data file or a fault in one.
bool complains(const Screen& s) {
  return s.contains("Missing data files") || s.contains("ERROR") || s.contains("mathing") ||
         s.contains("damaged") || s.contains(".DTA") || s.contains(".NDX") || s.contains(".JNL") ||
         s.contains("kvcheck");
}

// ---- the operations, each from the main menu, with tournament 1 made
// current first

struct Ops {
  std::mt19937& gen;

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }

  static void add(std::vector<Step>& s, const std::string& bytes, bool writes = false) {
    s.push_back({bytes, writes});
  }
  static void text(std::vector<Step>& s, const std::string& t) {
    for (char c : t) add(s, std::string(1, c));
  }
  static void open_with_tournament(std::vector<Step>& s, int down) {
    add(s, keys::Enter);
    text(s, "1\r");
    add(s, keys::Esc);
    add(s, keys::Esc);
    for (int i = 0; i < down; ++i) add(s, keys::Down);
    add(s, keys::Enter);
  }
  static void open_draws(std::vector<Step>& s) {
    add(s, keys::Enter);
    text(s, "1\r");
    add(s, keys::Esc);
    add(s, keys::Esc);
    add(s, keys::Right);
    add(s, keys::Down);
    add(s, keys::Enter);
  }
  // A player of the soak's own: KILLA .. KILLL, given name Sam, male.
  void player_key(std::vector<Step>& s) {
    text(s, std::string("kill") + static_cast<char>('a' + pick(0, 11)) + "\rSam\r");
    add(s, keys::Tab);
    text(s, "M\r");
  }
  // Singles events the soak adds and deletes (7, 8) or finds (1, 2, 6).
  int singles_event() {
    static const int kEvents[] = {7, 7, 8, 8, 1, 2, 6};
    return kEvents[pick(0, 6)];
  }
  static void draw_item(std::vector<Step>& s, int index, bool confirm) {
    add(s, keys::Home);
    for (int i = 0; i < index; ++i) add(s, keys::Down);
    add(s, keys::Enter, !confirm);
    if (confirm) add(s, "y", true);
  }

  // One operation: its name and its keys.
  std::pair<std::string, std::vector<Step>> random_operation() {
    std::vector<Step> s;
    std::string name;
    add(s, keys::Home);  // the menu keeps its bar where it was last chosen
    // Weights: the adds that later operations need come up most.
    static const int kKinds[] = {0, 1, 2, 3, 3, 3, 4,  5,  5,  5,  6, 7,
                                 7, 7, 7, 8, 8, 9, 10, 10, 10, 10, 11};
    switch (kKinds[pick(0, static_cast<int>(std::size(kKinds)) - 1)]) {
      case 0: {
        name = "tournament title";
        add(s, keys::Enter);
        text(s, "1\r");
        text(s, pick(0, 1) ? "Kill Open\r" : "Soak Cup\r");
        add(s, keys::Esc, true);
        add(s, keys::Esc);
        break;
      }
      case 1: {
        name = "add tournament 2";
        add(s, keys::Enter);
        text(s, "2\r");
        add(s, "y");
        text(s, "Second Cup\r");
        add(s, keys::Esc, true);
        add(s, keys::Esc);
        break;
      }
      case 2: {
        name = "delete tournament 2";
        add(s, keys::Enter);
        text(s, "2\r");
        add(s, keys::CtrlF10);
        add(s, "y", true);
        add(s, keys::Esc);
        break;
      }
      case 3: {
        const int n = pick(7, 8);
        name = "add event " + std::to_string(n);
        open_with_tournament(s, 1);
        text(s, std::to_string(n) + "\rS\rM\r\r\r");
        text(s, "Kill Singles\r");
        add(s, keys::Esc, true);
        break;
      }
      case 4: {
        static const int kEvents[] = {7, 8, 3, 4, 5};
        const int n = kEvents[pick(0, 4)];
        name = "delete event " + std::to_string(n);
        open_with_tournament(s, 1);
        text(s, std::to_string(n) + "\r");
        add(s, keys::CtrlF10);
        add(s, "y", true);
        add(s, keys::Esc);
        break;
      }
      case 5: {
        name = "add or edit player";
        open_with_tournament(s, 3);
        player_key(s);
        if (pick(0, 1)) text(s, std::to_string(pick(1, 99)) + " Soak St\r");
        add(s, keys::Esc, true);
        break;
      }
      case 6: {
        name = "delete player";
        open_with_tournament(s, 3);
        player_key(s);
        add(s, keys::CtrlF10);
        add(s, "y", true);
        break;
      }
      case 7: {
        const int n = singles_event();
        name = "enter in event " + std::to_string(n);
        open_with_tournament(s, 3);
        player_key(s);
        add(s, keys::End);
        add(s, keys::Enter);
        text(s, std::to_string(n) + "\r");
        add(s, keys::Esc, true);
        break;
      }
      case 8: {
        name = "withdraw";
        open_with_tournament(s, 3);
        player_key(s);
        add(s, keys::End);
        add(s, keys::Enter);
        add(s, keys::Up);
        add(s, keys::CtrlF10);
        add(s, "y", true);
        break;
      }
      case 9: {
        const int n = singles_event();
        name = "seed event " + std::to_string(n);
        open_with_tournament(s, 4);
        text(s, std::to_string(n) + "\r" + std::to_string(pick(1, 4)) + "\r");
        add(s, keys::F2);
        add(s, keys::Enter);
        add(s, keys::Esc, true);
        add(s, keys::Esc);
        break;
      }
      case 10: {
        // Draw menu items from the top: TA 0, Masters 1, Compass 2, KEL 3,
        // round robin 4, add FIC 5, delete FIC 6, undraw 7.
        const int n = singles_event();
        static const int kItems[] = {0, 0, 1, 2, 5, 6, 7, 7, 7};
        const int item = kItems[pick(0, 8)];
        name = "draw menu item " + std::to_string(item) + " on event " + std::to_string(n);
        open_draws(s);
        text(s, std::to_string(n) + "\r");
        draw_item(s, item, item == 6 || item == 7);
        break;
      }
      case 11: {
        name = "quit";
        add(s, keys::End);
        add(s, keys::Enter, true);
        break;
      }
    }
    return {name, s};
  }
};

struct Figures {
  int kills = 0;
  int refused = 0;  // refused or complained about at start or on opening
  int unsound = 0;
  int operations = 0;
  int lost = 0;      // operations after which Esc did not lead back to the menu
  int quits = 0;     // kv ended by Quit before its kill
  int journals = 0;  // kills that left a journal (a change was under way)
};

std::string run_capture(const std::string& command, int& status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int st = pclose(p);
  status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

long env_number(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

class Soak {
 public:
  Soak(std::string kv, std::string kvcheck, std::string kvdemo, fs::path work, uint32_t seed)
      : kv_(std::move(kv)),
        kvcheck_(std::move(kvcheck)),
        kvdemo_(std::move(kvdemo)),
        work_(std::move(work)),
        seed_(seed),
        gen_(seed) {}

  bool fill() {
    fs::remove_all(data());
    fs::create_directories(data());
    int status = 0;
    const std::string out =
        run_capture(shell_quoted(kvdemo_) + " " + shell_quoted(data().string()) + " 2>&1", status);
    if (status != 0) {
      std::printf("kvdemo failed (%d): %s\n", status, out.c_str());
      return false;
    }
    return true;
  }

  // Starts kv and waits for the main menu; false (and the figures and a
  // report) when kv refuses the folder.
  bool start_kv() {
    kv_proc_.close();
    if (!kv_proc_.start(kv_, data().string())) {
      std::printf("cannot start kv\n");
      std::exit(2);
    }
    const bool up = kv_proc_.wait_for(at_main_menu, 20000);
    // A message about the files comes up over the menu at once.
    kv_proc_.pump(150);
    if (up && clean_main_menu(kv_proc_.screen())) return true;
    if (kv_proc_.running()) {
      report("kv complained about the folder at start");
    } else {
      report("kv refused the folder (exit status " + std::to_string(kv_proc_.exit_status()) + ")");
    }
    return false;
  }

  // Tournament 1 is chosen without a complaint about its files.
  bool open_tournament() {
    kv_proc_.key(keys::Enter);
    kv_proc_.key("1");
    kv_proc_.key("\r");
    kv_proc_.pump(150);
    if (complains(kv_proc_.screen())) {
      report("kv refused tournament 1");
      return false;
    }
    back_to_menu();
    return true;
  }

  bool check_sound() {
    int status = 0;
    const std::string out =
        run_capture(shell_quoted(kvcheck_) + " " + shell_quoted(data().string()) + " 2>&1", status);
    if (status == 0) return true;
    report("kvcheck exit status " + std::to_string(status) + ":\n" + out);
    return false;
  }

  bool back_to_menu() {
    kv_proc_.pump(kKeyPause);
    for (int i = 0; i < 25 && kv_proc_.running(); ++i) {
      if (at_main_menu(kv_proc_.screen())) return true;
      kv_proc_.send(keys::Esc);
      if (kv_proc_.wait_for(at_main_menu, 150)) return true;
    }
    return !kv_proc_.running() || at_main_menu(kv_proc_.screen());
  }

  // One life of kv: operations until the kill lands.
  void one_life() {
    // Where the kill goes: 0 to 2 s after a key after which the operation
    // writes, or after any key; a few ms after a change has begun its
    // journal; now and then early in the start (playing back a journal).
    const int aim = std::uniform_int_distribution<int>(0, 19)(gen_);
    const bool at_journal = aim >= 1 && aim <= 7;
    // Half the delays fall in the first 150 ms, where the writes are (a
    // store on Esc comes once kv has told the lone Esc from a sequence).
    const bool near = std::uniform_int_distribution<int>(0, 1)(gen_) == 0;
    const auto delay = std::chrono::microseconds(
        std::uniform_int_distribution<long>(0, near ? 150000 : 2000000)(gen_));
    const int ops_before = std::uniform_int_distribution<int>(0, 1)(gen_);
    if (aim == 0) kv_proc_.arm(Clock::now() + delay / 8);
    history_.clear();
    for (int op = 0; kv_proc_.running(); ++op) {
      Ops ops{gen_};
      auto [name, steps] = ops.random_operation();
      history_.push_back(name);
      if (history_.size() > 8) history_.erase(history_.begin());
      ++figures_.operations;
      // A kill waiting for a journal that three operations did not write
      // goes at a key instead.
      const bool this_one =
          op >= ops_before &&
          (!kv_proc_.armed() || (op == ops_before + 3 && !kv_proc_.has_deadline()));
      int target = -1;
      if (this_one && at_journal && op == ops_before) {
        kv_proc_.arm_on_journal(std::uniform_real_distribution<double>(0.0, 1.1)(gen_));
      } else if (this_one) {
        std::vector<int> writes;
        for (size_t i = 0; i < steps.size(); ++i)
          if (steps[i].writes) writes.push_back(static_cast<int>(i));
        if (aim < 15 && !writes.empty()) {
          target = writes[std::uniform_int_distribution<size_t>(0, writes.size() - 1)(gen_)];
        } else {
          target = std::uniform_int_distribution<int>(0, static_cast<int>(steps.size()) - 1)(gen_);
        }
      }
      for (int i = 0; i < static_cast<int>(steps.size()) && kv_proc_.running(); ++i) {
        kv_proc_.send(steps[i].bytes);
        if (i == target) kv_proc_.arm(Clock::now() + delay);
        kv_proc_.pump(steps[i].bytes == keys::Esc ? kEscPause : kKeyPause);
      }
      if (trace_) {
        kv_proc_.pump(200);
        std::printf("%s:\n%s", name.c_str(), kv_proc_.screen().dump().c_str());
      }
      if (!back_to_menu()) ++figures_.lost;
    }
  }

  int run(long kills) {
    std::printf("kill soak: %ld kills, KV_KILL_SOAK_SEED=%u\n", kills, seed_);
    std::fflush(stdout);
    if (!fill()) return 2;
    if (!start_kv()) return finish();
    while (figures_.kills < kills) {
      const auto t0 = Clock::now();
      one_life();
      const auto t1 = Clock::now();
      if (kv_proc_.killed()) {
        ++figures_.kills;
        if (journal_waits(data().string())) ++figures_.journals;
      } else {
        ++figures_.quits;
        if (kv_proc_.exit_status() != 0) {
          report("kv ended with status " + std::to_string(kv_proc_.exit_status()));
          ++figures_.unsound;
          if (!fill()) return 2;
        }
      }
      kv_proc_.close();
      bool good = start_kv();
      if (!good) {
        ++figures_.refused;
      } else if (!open_tournament()) {
        ++figures_.refused;
        good = false;
      } else if (!check_sound()) {
        ++figures_.unsound;
        good = false;
      }
      if (trace_) {
        const auto ms = [](auto d) {
          return static_cast<long>(
              std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
        };
        std::printf("life %ld ms, restart and checks %ld ms\n", ms(t1 - t0), ms(Clock::now() - t1));
      }
      if (!good) {
        keep_folder();
        if (!fill() || !start_kv()) return finish();
      }
    }
    // The last kv quits as usual, and leaves a sound folder.
    if (back_to_menu()) {
      kv_proc_.key(keys::End);
      kv_proc_.key(keys::Enter);
      if (!kv_proc_.wait_exit(10000) || kv_proc_.exit_status() != 0) {
        report("the last kv did not quit");
        ++figures_.unsound;
      } else if (!check_sound()) {
        ++figures_.unsound;
      }
    }
    return finish();
  }

 private:
  fs::path data() const { return work_ / "data"; }

  void report(const std::string& what) {
    std::printf("after kill %d (KV_KILL_SOAK_SEED=%u): %s\n", figures_.kills, seed_, what.c_str());
    std::printf("last operations:");
    for (const auto& h : history_) std::printf(" [%s]", h.c_str());
    std::printf("\nscreen:\n%s", kv_proc_.screen().dump().c_str());
    std::fflush(stdout);
  }

  void keep_folder() {
    kv_proc_.close();
    const fs::path kept = work_.string() + "-fault-" + std::to_string(++kept_);
    std::error_code ec;
    fs::remove_all(kept, ec);
    fs::copy(data(), kept, fs::copy_options::recursive, ec);
    std::printf("the folder is kept in %s\n", kept.c_str());
  }

  int finish() {
    kv_proc_.close();
    std::printf(
        "kill soak figures: %d kills, %d folders refused, %d unsound, %d operations, %d quits, "
        "%d operations that lost their way, %d kills left a journal (KV_KILL_SOAK_SEED=%u)\n",
        figures_.kills, figures_.refused, figures_.unsound, figures_.operations, figures_.quits,
        figures_.lost, figures_.journals, seed_);
    return figures_.refused == 0 && figures_.unsound == 0 ? 0 : 1;
  }

  std::string kv_, kvcheck_, kvdemo_;
  fs::path work_;
  uint32_t seed_;
  std::mt19937 gen_;
  Kv kv_proc_;
  Figures figures_;
  std::vector<std::string> history_;
  int kept_ = 0;
  bool trace_ = env_number("KV_KILL_SOAK_TRACE", 0) != 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kv_kill_soak KV KVCHECK KVDEMO\n");
    return 2;
  }
  const long kills = env_number("KV_KILL_SOAK_KILLS", 20);
  const auto seed = static_cast<uint32_t>(
      env_number("KV_KILL_SOAK_SEED", static_cast<long>(std::random_device{}())));
  std::string pattern = (fs::temp_directory_path() / "kv-kill-soak-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 2;
  }
  const fs::path work = pattern;
  int status = 0;
  {
    Soak soak(fs::absolute(argv[1]), fs::absolute(argv[2]), fs::absolute(argv[3]), work, seed);
    status = soak.run(kills);
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  return status;
}
