// The fatal-error routine of both programs.
#ifndef KESTRA_LIBRARY_FATAL_ERROR_H_
#define KESTRA_LIBRARY_FATAL_ERROR_H_

#include <string_view>

namespace kestra {

/// Writes message to standard output without a line end and ends the
/// program with exit code 255. A hook set with SetFatalErrorHook runs first
/// (the terminal guard uses it to restore the terminal).
[[noreturn]] void RaiseError(std::string_view message);

/// Installs a function that RaiseError calls before it writes its message;
/// nullptr removes it.
void SetFatalErrorHook(void (*hook)());

/// Gives p back when it refers to something, else stops through RaiseError
/// with "NIL Pointer detected!".
template <typename T>
T* CheckNil(T* p) {
  if (p == nullptr) RaiseError("NIL Pointer detected!");
  return p;
}

}  // namespace kestra

#endif  // KESTRA_LIBRARY_FATAL_ERROR_H_
