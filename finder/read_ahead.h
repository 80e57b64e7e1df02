// Reading directories ahead of the walk's lines, on a few threads. The
// walk asks for directories one at a time in the order it writes them
// (depth first); meanwhile the threads read the directories that come
// next in that order, each with its subdirectories, description file,
// selections and archives, up to a fixed number of directories ahead.
#ifndef KESTRA_FINDER_READ_AHEAD_H_
#define KESTRA_FINDER_READ_AHEAD_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "finder/directory_reading.h"

namespace kestra {

/// The threads a run reads with: setting (TRAKKA_THREADS) when it is a
/// number from 1 to 8, else as many as there are processors, at most 8.
int ReadAheadThreads(std::string_view setting, int processors);

/// The directories of one walk, read ahead.
class ReadAhead {
 public:
  /// One directory to read: its place in the walk's order and, once read,
  /// what was read and the directories below it.
  struct Job;
  using Ticket = std::shared_ptr<Job>;

  /// threads read for the walk; with 1 or fewer no thread is started and
  /// every directory is read when the walk asks for it. At most max_ahead
  /// directories are read and held before the walk takes them.
  ReadAhead(const ReadingPlan* plan, int threads, size_t max_ahead);
  /// Stops the threads; what they hold is dropped.
  ~ReadAhead();

  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  /// Allocates the archive read buffer of every thread and of the walk's
  /// own; false when the memory cannot be had.
  bool AllocateArchiveBuffers();

  /// The start of a walk: dir, open, named path, on file system device.
  Ticket Start(std::unique_ptr<Directory> dir, const std::string& path,
               uint64_t device);

  /// The reading of ticket, read on the calling thread when no thread has
  /// started it yet. While it waits for a thread, while_waiting is called
  /// every few hundredths of a second. children receives the tickets of
  /// its subdirectories, in order. The reading stays the caller's until
  /// the ticket is given back with Done.
  DirectoryReading* Wait(const Ticket& ticket,
                         const std::function<void()>& while_waiting,
                         std::vector<Ticket>* children);

  /// The walk is done with ticket's reading: its place is free.
  void Done(const Ticket& ticket);

  /// The reader of the walk's own thread (its archive buffer lists the
  /// archives that were not read ahead).
  DirectoryReader* own_reader() { return &own_reader_; }

 private:
  struct Kept;
  struct ByOrder {
    bool operator()(const Ticket& a, const Ticket& b) const;
  };

  void Work(DirectoryReader* reader);
  // Reads job on this thread.
  static void Run(Job* job, DirectoryReader* reader, bool read_archives);
  // The jobs of the subdirectories job read, in order.
  static std::vector<Ticket> MakeChildren(const Job& job);
  // Marks job read and queues children, its subdirectories; under the lock.
  void Finish(const Ticket& job, std::vector<Ticket> children);

  const size_t max_ahead_;
  DirectoryReader own_reader_;
  std::vector<std::unique_ptr<DirectoryReader>> readers_;
  std::vector<std::thread> threads_;

  std::mutex mutex_;
  std::condition_variable work_ready_;  // a job to take, or stop
  std::condition_variable job_done_;
  // The jobs no one has started, first in the walk's order first.
  std::set<Ticket, ByOrder> waiting_;
  // Jobs started or read by the threads and not yet Done.
  size_t ahead_ = 0;
  // Directories kept open for subdirectories waiting to be read.
  size_t kept_ = 0;
  // Threads waiting for a job.
  size_t idle_ = 0;
  // The job the walk waits for, if any.
  const Job* awaited_ = nullptr;
  bool stopping_ = false;
};

}  // namespace kestra

#endif  // KESTRA_FINDER_READ_AHEAD_H_
