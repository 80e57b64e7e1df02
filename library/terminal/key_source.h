// Single keys without a screen: what a pager that writes to standard
// output reads its answers from.
#ifndef KESTRA_LIBRARY_TERMINAL_KEY_SOURCE_H_
#define KESTRA_LIBRARY_TERMINAL_KEY_SOURCE_H_

namespace kestra {

/// Where keys come from, one byte each.
class KeySource {
 public:
  virtual ~KeySource() = default;
  /// Tells whether a key is waiting, without waiting for one.
  virtual bool KeyWaiting() = 0;
  /// Waits for one key and gives its byte; -1 when no key can be read.
  virtual int ReadKey() = 0;
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_TERMINAL_KEY_SOURCE_H_
