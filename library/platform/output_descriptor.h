// Writing bytes to an open file descriptor, such as standard output.
#ifndef KESTRA_LIBRARY_PLATFORM_OUTPUT_DESCRIPTOR_H_
#define KESTRA_LIBRARY_PLATFORM_OUTPUT_DESCRIPTOR_H_

#include <string_view>

namespace kestra {

/// The descriptors every process starts with.
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

/// How a write ended.
enum class WriteResult {
  kOk,          ///< every byte was written
  kPipeClosed,  ///< the reading end of a pipe went away
  kFailed,      ///< any other failure
};

/// Writes all of bytes to fd, going on after an interrupted or partial
/// write.
WriteResult WriteAll(int fd, std::string_view bytes);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_OUTPUT_DESCRIPTOR_H_
