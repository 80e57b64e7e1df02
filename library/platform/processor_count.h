// How many processors the program may run on, for sizing a pool of
// threads.
#ifndef KESTRA_LIBRARY_PLATFORM_PROCESSOR_COUNT_H_
#define KESTRA_LIBRARY_PLATFORM_PROCESSOR_COUNT_H_

namespace kestra {

/// The processors this process may run on (its affinity mask, else the
/// processors online); at least 1.
int ProcessorCount();

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_PROCESSOR_COUNT_H_
