// Whether a descriptor is a terminal, and the size of that terminal: what
// a program that writes lines to standard output asks of the console.
#ifndef KESTRA_LIBRARY_TERMINAL_CONSOLE_H_
#define KESTRA_LIBRARY_TERMINAL_CONSOLE_H_

namespace kestra {

/// Tells whether fd is a terminal.
bool IsTerminal(int fd);

/// The rows and columns of the terminal on fd; false when fd is none or
/// the terminal does not tell.
bool TerminalSize(int fd, int* rows, int* columns);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_TERMINAL_CONSOLE_H_
