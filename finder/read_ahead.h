// Reading directories ahead of the walk's lines, on a few threads. The
// walk asks for directories one at a time in the order it writes them
// (depth first); meanwhile the threads read the directories that come
// next in that order, each with its subdirectories, description file,
// selections and archives, up to a fixed number of directories ahead.
#ifndef KESTRA_FINDER_READ_AHEAD_H_
#define KESTRA_FINDER_READ_AHEAD_H_

#include <atomic>
#include <chrono>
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

/// How a run reads ahead.
struct ReadAheadSetting {
  /// The threads that read ahead; with 1 or fewer the walk reads alone.
  int threads = 1;
  /// The threads start with the walk. Otherwise the walk reads alone until
  /// its own reading shows that the file system makes it wait (a cold
  /// cache, a slow disk, a network), and the threads start then: while
  /// directories come from memory, handing them between threads costs
  /// more than reading them in turn.
  bool at_once = true;
  /// A directory read that takes longer than this on average, over a few
  /// directories in a row, is slow.
  std::chrono::microseconds slow_read{100};
  /// How often the walk's thread has waited so far (ThreadWaitCount when
  /// null). Reads are slow only when the thread waited often while it
  /// read: a busy processor makes them take long too, and threads do not
  /// help then.
  std::function<uint64_t()> waits = nullptr;
};

/// The most threads a run reads ahead with.
constexpr int kMaxReadAheadThreads = 32;

/// The threads that start once reading is slow. More reads in flight than
/// this gained nothing on the disks measured, and the threads' own cost
/// grows with their number: on a virtual disk, a cold walk took as long
/// with 12 or 16 threads as with 8 and half again as long with 32; with
/// the archive-named files read too, 12 threads took longer than 8.
constexpr int kSlowReadThreads = 8;

/// The setting of a run: setting (TRAKKA_THREADS) pins the threads when it
/// is a number from 1 to kMaxReadAheadThreads, and they start at once;
/// else kSlowReadThreads start once reading is slow. Slow reads wait
/// for a disk or a network, not for the processors, and those serve many
/// reads at once better than a few, so the threads are not one a
/// processor; with a single processor they still start.
ReadAheadSetting ReadAheadThreads(std::string_view setting);

/// Tells from the times of the walk's own directory reads whether they are
/// slow: the reads are taken in rounds of a few, and a round whose reads
/// took longer than the threshold on average, and during which the thread
/// waited often (as it does for a disk or a network), is slow. Used by one
/// thread, whose count of waits waits gives.
class SlowReads {
 public:
  SlowReads(std::chrono::microseconds threshold, std::function<uint64_t()> waits);

  /// Adds the time of one read; true when it ends a slow round.
  bool Add(std::chrono::nanoseconds took);

  /// Adds time spent on the last read after it was added (its archives,
  /// listed later); true when that alone makes the round slow.
  bool AddLater(std::chrono::nanoseconds took);

  /// The reads of one round.
  static constexpr int kRound = 16;
  /// The fewest waits of a slow round. A cold walk waits at nearly every
  /// read; a warm one waits now and then for a block the system let go
  /// for other programs' memory, and one such wait can take milliseconds,
  /// enough for its round's average, while the rest of the walk still
  /// comes from memory and threads would only cost.
  static constexpr uint64_t kRoundWaits = kRound / 4;

 private:
  // Whether the thread waited often since the round began; asked only of
  // a round slow by its time.
  bool WaitedOften() const { return waits_() - round_waits_ >= kRoundWaits; }

  std::chrono::nanoseconds threshold_;
  std::function<uint64_t()> waits_;
  std::chrono::nanoseconds sum_{0};
  int count_ = 0;
  // The count of waits when the round began.
  uint64_t round_waits_ = 0;
};

/// The directories of one walk, read ahead.
class ReadAhead {
 public:
  /// One directory to read: a link to the directory above it and its
  /// name, and once read, what was read and the directories below it.
  struct Job;
  using Ticket = std::shared_ptr<Job>;

  /// The name of ticket's directory in the one above it; for the start,
  /// the path it was started with.
  static const std::string& NameOf(const Ticket& ticket);
  /// How far below the start ticket's directory lies (0 for the start).
  static uint32_t DepthOf(const Ticket& ticket);

  /// setting.threads read for the walk, from its start or once its reads
  /// are slow; with 1 or fewer no thread is started and every directory is
  /// read when the walk asks for it. At most max_ahead directories are read
  /// and held before the walk takes them.
  ReadAhead(const ReadingPlan* plan, ReadAheadSetting setting, size_t max_ahead);
  /// Stops the threads; what they hold is dropped.
  ~ReadAhead();

  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  /// Allocates the archive read buffer of the walk's own reader; false when
  /// the memory cannot be had. Each thread's buffer is made when the
  /// threads start; without the memory for them the walk reads alone.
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

  /// The walk spent took listing archives of a directory it read itself
  /// (not counting the writing of what they hold): it counts with the
  /// reading of that directory towards starting the threads.
  void AddOwnArchiveTime(std::chrono::nanoseconds took);

  /// Whether the threads have started.
  bool engaged() const { return !threads_.empty(); }

  /// The reader of the walk's own thread (its archive buffer lists the
  /// archives that were not read ahead).
  DirectoryReader* own_reader() { return &own_reader_; }

 private:
  struct Kept;
  // Depth-first order, told from the links to the directories above.
  struct ByOrder {
    bool operator()(const Ticket& a, const Ticket& b) const;
  };

  // Whether threads may still start: there are some, and they have not.
  bool MayEngage() const { return threads_.empty() && !readers_.empty(); }
  // Starts the threads, once, when their archive buffers can be had.
  void Engage();
  void Work(DirectoryReader* reader);
  // Reads job on this thread, into spare when there is one.
  static void Run(Job* job, std::unique_ptr<DirectoryReading> spare,
                  DirectoryReader* reader, bool read_archives);
  // The jobs of the subdirectories job read, in order.
  static std::vector<Ticket> MakeChildren(const Ticket& job);
  // Marks job read and queues children, its subdirectories; under the lock.
  void Finish(const Ticket& job, std::vector<Ticket> children);
  // Puts jobs, the subdirectories of one directory in order, among the
  // waiting ones; under the lock.
  void Queue(const std::vector<Ticket>& jobs);
  // A reading the walk is done with, emptied, for a job about to be read;
  // null when none is kept. Under the lock.
  std::unique_ptr<DirectoryReading> TakeSpare();

  const size_t max_ahead_;
  const bool at_once_;
  // The walk's own reads, timed until the threads start.
  SlowReads slow_reads_;
  DirectoryReader own_reader_;
  std::vector<std::unique_ptr<DirectoryReader>> readers_;
  std::vector<std::thread> threads_;

  std::mutex mutex_;
  std::condition_variable work_ready_;  // a job to take, or stop
  std::condition_variable job_done_;
  // Whether the threads take jobs. Until they start, the walk takes every
  // job itself, in its order, and the jobs wait in in_walk_order_; then
  // in waiting_.
  bool threads_take_ = false;
  // The jobs no one has started, first in the walk's order first, once
  // the threads take jobs.
  std::set<Ticket, ByOrder> waiting_;
  // Until the threads take jobs: the jobs waiting, as the walk will take
  // them. Each group holds the subdirectories of one directory, of which
  // the walk has taken those before next; it takes from the last group.
  struct Group {
    std::vector<Ticket> jobs;
    size_t next = 0;
  };
  std::vector<Group> in_walk_order_;
  // Jobs started or read by the threads and not yet Done.
  size_t ahead_ = 0;
  // Directories kept open for subdirectories waiting to be read.
  std::atomic<size_t> kept_{0};
  // Threads waiting for a job.
  size_t idle_ = 0;
  // Readings the walk is done with, emptied, whose room the next
  // directories use.
  std::vector<std::unique_ptr<DirectoryReading>> spares_;
  // The job the walk waits for, if any.
  const Job* awaited_ = nullptr;
  bool stopping_ = false;
  // Walks started, which order the starts among themselves.
  uint32_t walks_ = 0;
};

}  // namespace kestra

#endif  // KESTRA_FINDER_READ_AHEAD_H_
