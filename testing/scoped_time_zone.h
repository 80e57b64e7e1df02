// Sets the TZ variable for the length of a scope.
#ifndef KESTRA_TESTING_SCOPED_TIME_ZONE_H_
#define KESTRA_TESTING_SCOPED_TIME_ZONE_H_

#include <string>

namespace kestra {

/// Sets TZ to the zone given and gives it back (or unsets it, when it was
/// not set) in the destructor, so that a test's times do not hang on the
/// machine's zone and the next test sees the zone as it was.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone = "UTC");
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  bool had_zone_ = false;
  std::string old_zone_;
};

}  // namespace kestra

#endif  // KESTRA_TESTING_SCOPED_TIME_ZONE_H_
