#include "library/terminal/ncurses_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <curses.h>
#include <term.h>

#include "library/platform/cp437.h"
#include "library/terminal/key_codes.h"
#include "library/terminal/key_decoder.h"
#include "library/text/cell_text.h"
#include "library/terminal/terminal_guard.h"

namespace kestra {
namespace {

// Text-mode colour numbers to ANSI colour numbers.
constexpr short kAnsiColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,
                                  COLOR_CYAN,  COLOR_RED,     COLOR_MAGENTA,
                                  COLOR_YELLOW, COLOR_WHITE};

// The wait for the rest of a sequence after ESC.
constexpr int kEscWaitMs = 25;

// The write end of the pipe that wakes the input wait on a resize.
int resize_pipe[2] = {-1, -1};

void OnWinch(int) {
  const int saved = errno;
  if (resize_pipe[1] >= 0) {
    const char c = 'r';
    if (write(resize_pipe[1], &c, 1) < 0) {
      // A full pipe already holds a wake-up.
    }
  }
  errno = saved;
}

std::string CapabilityOr(const char* name, const char* fallback) {
  char* cap = tigetstr(const_cast<char*>(name));
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return fallback;
  return cap;
}

constexpr char kMouseOn[] = "\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1003l";
// Cursor to the top left, then the whole screen cleared.
constexpr char kClearNormalScreen[] = "\x1b[H\x1b[2J";

}  // namespace

NcursesTerminal::~NcursesTerminal() { End(); }

bool NcursesTerminal::Start() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  const char* term = getenv("TERM");
  if (term == nullptr || *term == '\0') return false;
  if (newterm(term, stdout, stdin) == nullptr) return false;
  started_ = true;
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  if (has_colors()) {
    start_color();
    sixteen_colours_ = COLORS >= 16 && COLOR_PAIRS > 128;
  }
  getmaxyx(stdscr, rows_, columns_);
  // What puts the terminal back, written by the guard at every exit.
  SetTerminalRestoreSequence(std::string(kMouseOff) + "\x1b[0 q" +
                             CapabilityOr("sgr0", "\x1b[m") +
                             CapabilityOr("cnorm", "\x1b[?25h") +
                             CapabilityOr("rmkx", "") +
                             CapabilityOr("rmcup", ""));
  if (pipe(resize_pipe) == 0) {
    fcntl(resize_pipe[0], F_SETFL, O_NONBLOCK);
    fcntl(resize_pipe[1], F_SETFL, O_NONBLOCK);
    fcntl(resize_pipe[0], F_SETFD, FD_CLOEXEC);
    fcntl(resize_pipe[1], F_SETFD, FD_CLOEXEC);
    struct sigaction sa = {};
    sa.sa_handler = OnWinch;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, nullptr);
  }
  return true;
}

void NcursesTerminal::End() {
  if (!started_) return;
  started_ = false;
  if (mouse_on_) WriteRaw(kMouseOff);
  endwin();
  RestoreTerminal();
}

void NcursesTerminal::Suspend(std::string_view line) {
  if (!started_) return;
  Flush();
  if (mouse_on_) WriteRaw(kMouseOff);
  mouse_on_ = false;
  endwin();
  // The guard writes the rest of what the terminal was given back with
  // (cursor shape, attributes, normal screen) and its own modes.
  RestoreTerminal();
  // The normal screen still shows what was there before the program
  // started: it is cleared, so that the line stands on its top row.
  WriteRaw(std::string(kClearNormalScreen) + std::string(line) + (line.empty() ? "" : "\n"));
}

void NcursesTerminal::Resume() {
  if (!started_) return;
  RearmTerminalGuard();
  // The first refresh after endwin puts the program's modes and the
  // alternate screen back; the whole screen is then sent anew.
  refresh();
  clearok(curscr, TRUE);
  // The cursor's visibility and shape were reset by the restore.
  curs_set(1);
  SetCursorShape(shape_);
  Flush();
}

void NcursesTerminal::WriteRaw(const std::string& bytes) {
  fflush(stdout);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += size_t(n);
  }
}

short NcursesTerminal::PairFor(int fg, int bg) {
  if (!has_colors()) return 0;
  int pair;
  short fore;
  if (sixteen_colours_) {
    pair = bg * 16 + fg + 1;
    fore = short(kAnsiColour[fg & 7] + ((fg & 8) ? 8 : 0));
  } else {
    pair = bg * 8 + (fg & 7) + 1;
    fore = kAnsiColour[fg & 7];
  }
  if (pair >= COLOR_PAIRS) return 0;
  init_pair(short(pair), fore, kAnsiColour[bg & 7]);
  return short(pair);
}

void NcursesTerminal::PutCell(int column, int row, unsigned char ch) {
  const wchar_t text[2] = {wchar_t(Cp437ToUnicode(ch)), L'\0'};
  PutChars(column, row, text);
}

void NcursesTerminal::PutChars(int column, int row, const wchar_t* text) {
  if (!started_) return;
  attr_t attr = A_NORMAL;
  // On eight colours the bright ones show bold.
  if (!sixteen_colours_ && (fg_ & 8)) attr |= A_BOLD;
  if (!has_colors() && fg_ == 0 && bg_ != 0) attr |= A_REVERSE;
  cchar_t cell;
  setcchar(&cell, text, attr, PairFor(fg_, bg_), nullptr);
  mvadd_wch(row - 1, column - 1, &cell);
}

void NcursesTerminal::GoTo(int column, int row) {
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return;
  column_ = column;
  row_ = row;
}

bool NcursesTerminal::Advance() {
  if (++column_ > columns_) {
    if (row_ == rows_) {
      column_ = columns_;
      return false;
    }
    column_ = 1;
    ++row_;
  }
  return true;
}

void NcursesTerminal::Write(std::string_view cp437) {
  for (char ch : cp437) {
    if (row_ > rows_) return;
    PutCell(column_, row_, (unsigned char)ch);
    if (!Advance()) return;
  }
}

void NcursesTerminal::WriteText(std::u32string_view text) {
  size_t i = 0;
  ScreenCell cell;
  while (row_ <= rows_ && NextScreenCell(text, &i, columns_ - column_ + 1, &cell)) {
    wchar_t chars[ScreenCell::kMostMarks + 2];
    for (int k = 0; k < cell.count; ++k) chars[k] = wchar_t(cell.shown[k]);
    chars[cell.count] = L'\0';
    PutChars(column_, row_, chars);
    if (!Advance()) return;
    if (cell.width == 2 && !Advance()) return;
  }
}

void NcursesTerminal::ClearToEndOfRow() {
  for (int c = column_; c <= columns_; ++c) PutCell(c, row_, ' ');
}

void NcursesTerminal::ClearScreen() {
  for (int r = 1; r <= rows_; ++r)
    for (int c = 1; c <= columns_; ++c) PutCell(c, r, ' ');
  column_ = 1;
  row_ = 1;
}

void NcursesTerminal::SetCursorShape(uint16_t shape) {
  shape_ = shape;
  const int start = shape >> 8;
  if (start & 0x20) {
    pending_shape_ = "hide";
  } else {
    // DECSCUSR: 2 steady block, 4 steady underline.
    pending_shape_ = (start & 0x1F) <= 3 ? "\x1b[2 q" : "\x1b[4 q";
  }
}

void NcursesTerminal::Flush() {
  if (!started_) return;
  move(row_ - 1, column_ - 1);
  if (pending_shape_ == "hide") curs_set(0);
  else if (!pending_shape_.empty()) curs_set(1);
  refresh();
  if (!pending_shape_.empty() && pending_shape_ != "hide") WriteRaw(pending_shape_);
  pending_shape_.clear();
}

void NcursesTerminal::CheckResize() {
  char buffer[16];
  bool woken = false;
  while (resize_pipe[0] >= 0 && read(resize_pipe[0], buffer, sizeof buffer) > 0)
    woken = true;
  if (!woken) return;
  struct winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resizeterm(ws.ws_row, ws.ws_col);
    getmaxyx(stdscr, rows_, columns_);
    column_ = std::min(column_, columns_);
    row_ = std::min(row_, rows_);
    clear();
    resized_ = true;
  }
}

bool NcursesTerminal::ReadBytes() {
  char buffer[4096];
  const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
  if (got > 0) {
    // A flood of input is cut rather than kept without bound.
    if (input_.size() < (1u << 20)) input_.append(buffer, size_t(got));
    return true;
  }
  return got < 0 && (errno == EINTR || errno == EAGAIN);
}

void NcursesTerminal::Take(const DecodedInput& in) {
  if (in.kind == DecodedInput::Kind::kKey) {
    keys_.push_back({in.code, in.shift, in.character});
  } else if (in.kind == DecodedInput::Kind::kMouse && mouse_on_) {
    // Motion counts 8 mickeys per character cell.
    if (have_position_) {
      motion_h_ += (in.column - mouse_column_) * 8;
      motion_v_ += (in.row - mouse_row_) * 8;
    }
    have_position_ = true;
    mouse_column_ = in.column;
    mouse_row_ = in.row;
    if (in.release && in.button == 0) ++releases_[0];
    if (in.release && in.button == 2) ++releases_[1];
  }
}

void NcursesTerminal::Decode() {
  DecodedInput in;
  while (!input_.empty()) {
    size_t used = DecodeInput(input_, false, &in);
    if (used == 0) {
      // A sequence cut short, or a lone ESC: give the rest a moment.
      struct pollfd p = {STDIN_FILENO, POLLIN, 0};
      if (poll(&p, 1, kEscWaitMs) > 0 && ReadBytes()) continue;
      used = DecodeInput(input_, true, &in);
      if (used == 0) used = input_.size();
    }
    input_.erase(0, used);
    Take(in);
  }
}

void NcursesTerminal::ReadInput(int timeout_ms) {
  struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {resize_pipe[0], POLLIN, 0}};
  const int n = poll(fds, resize_pipe[0] >= 0 ? 2 : 1, timeout_ms);
  CheckResize();
  if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !ReadBytes()) {
    // The terminal hung up: nothing more will come, so leave as ESC does.
    keys_.push_back({kKeyEsc, 0, 0});
    hung_up_ = true;
  }
  Decode();
}

bool NcursesTerminal::KeyWaiting() {
  if (keys_.empty()) ReadInput(0);
  return !keys_.empty();
}

uint16_t NcursesTerminal::ReadKey() {
  Flush();
  while (keys_.empty()) {
    // After a hang-up every read is ESC, so that no wait is endless.
    if (hung_up_) return kKeyEsc;
    ReadInput(-1);
  }
  const Key k = keys_.front();
  keys_.pop_front();
  shift_ = k.shift;
  typed_char_ = k.code == kKeyTypedChar ? k.character : 0;
  return k.code;
}

void NcursesTerminal::WaitForInput() {
  if (!keys_.empty()) return;
  if (hung_up_) {
    keys_.push_back({kKeyEsc, 0, 0});
    return;
  }
  Flush();
  ReadInput(-1);
}

bool NcursesTerminal::TakeResize() {
  const bool was = resized_;
  resized_ = false;
  return was;
}

bool NcursesTerminal::ResetMouse(bool on) {
  motion_h_ = motion_v_ = 0;
  releases_[0] = releases_[1] = 0;
  have_position_ = false;
  if (!started_) return false;
  // Terminals that know a mouse name its key (kmous) in their entry.
  const bool supported = CapabilityOr("kmous", "") != "";
  mouse_on_ = on && supported;
  WriteRaw(mouse_on_ ? kMouseOn : kMouseOff);
  return mouse_on_;
}

void NcursesTerminal::ReadMouseMotion(int* horizontal, int* vertical) {
  *horizontal = motion_h_;
  *vertical = motion_v_;
  motion_h_ = motion_v_ = 0;
}

int NcursesTerminal::ReadButtonReleases(int button) {
  if (button != 0 && button != 1) return 0;
  const int n = releases_[button];
  releases_[button] = 0;
  return n;
}

}  // namespace kestra
