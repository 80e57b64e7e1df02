#include "finder/read_ahead.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "library/platform/paths.h"
#include "library/platform/thread_waits.h"

namespace kestra {

namespace {

// How long the walk waits for a thread before it looks for a break.
constexpr auto kWaitStep = std::chrono::milliseconds(20);

// Directories kept open for their subdirectories still to read. Beyond
// this many, a subdirectory is reached from a kept directory higher up,
// through the directories between...
constexpr size_t kMaxKept = 64;
// ...but through at most this many, so that a deep tree costs a bounded
// number of openings per directory.
constexpr size_t kMaxSteps = 64;

// Readings the walk is done with, kept emptied for the next directories.
constexpr size_t kMaxSpares = 16;

}  // namespace

/// A directory kept open while subdirectories of it (or below it) wait to
/// be read; counted among the kept ones.
struct ReadAhead::Kept {
  Kept(std::shared_ptr<Directory> d, std::atomic<size_t>* count)
      : dir(std::move(d)), kept(count) {
    ++*kept;
  }
  ~Kept() { --*kept; }
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;

  std::shared_ptr<Directory> dir;
  // Counted atomically: the last job of a kept directory may be dropped
  // outside the pool's lock, when a walk ends early.
  std::atomic<size_t>* kept;
};

ReadAheadSetting ReadAheadThreads(std::string_view setting) {
  ReadAheadSetting result;
  int value = 0;
  const char* end = setting.data() + setting.size();
  const auto parsed = std::from_chars(setting.data(), end, value);
  if (!setting.empty() && parsed.ec == std::errc() && parsed.ptr == end &&
      value >= 1 && value <= kMaxReadAheadThreads) {
    result.threads = value;
    result.at_once = true;
  } else {
    // A walk that waits for the disk keeps many reads in flight, however
    // few the processors.
    result.threads = kSlowReadThreads;
    result.at_once = false;
  }
  return result;
}

SlowReads::SlowReads(std::chrono::microseconds threshold,
                     std::function<uint64_t()> waits)
    : threshold_(threshold),
      waits_(waits ? std::move(waits) : std::function<uint64_t()>(&ThreadWaitCount)),
      round_waits_(waits_()) {}

bool SlowReads::Add(std::chrono::nanoseconds took) {
  sum_ += took;
  if (++count_ < kRound) return false;
  const bool slow = sum_ > threshold_ * kRound && WaitedOften();
  sum_ = std::chrono::nanoseconds(0);
  count_ = 0;
  // The waits are counted once a round: the count is a call into the
  // system.
  round_waits_ = waits_();
  return slow;
}

bool SlowReads::AddLater(std::chrono::nanoseconds took) {
  sum_ += took;
  return sum_ > threshold_ * kRound && WaitedOften();
}

struct ReadAhead::Job {
  enum class State { kWaiting, kRunning, kRead };

  Job() = default;
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
  // A long line of directories above is let go one by one, not by a
  // destructor calling the next: a tree of any depth ends without running
  // out of stack.
  ~Job() {
    std::shared_ptr<Job> up = std::move(parent);
    while (up != nullptr && up.use_count() == 1) {
      std::shared_ptr<Job> next = std::move(up->parent);
      up = std::move(next);
    }
  }

  /// The directory above (null for the start), held while this one lives:
  /// the walk's order and the way down are told from these links.
  std::shared_ptr<Job> parent;
  /// The place among the subdirectories of the one above; for a start,
  /// the walk's number.
  uint32_t index = 0;
  uint32_t depth = 0;
  /// The name in the directory above; the path of the start.
  std::string name;
  /// Where the directory is opened from (null for the start): the kept
  /// directory, then through the steps nearest directories above it, then
  /// name.
  std::shared_ptr<Kept> base;
  uint32_t steps = 0;
  /// The start of the walk, opened already.
  std::unique_ptr<Directory> opened;
  uint64_t device = 0;
  /// The directory's identity on its device, once opened (0: unknown).
  uint64_t inode = 0;
  State state = State::kWaiting;
  /// Read by a thread of the pool: it counts among the directories ahead.
  bool by_thread = false;
  /// What was read, from the start of the reading until the walk is done
  /// with it: a job that waits holds no reading.
  std::unique_ptr<DirectoryReading> reading;
  std::vector<Ticket> children;
};

const std::string& ReadAhead::NameOf(const Ticket& ticket) { return ticket->name; }

uint32_t ReadAhead::DepthOf(const Ticket& ticket) { return ticket->depth; }

bool ReadAhead::ByOrder::operator()(const Ticket& a, const Ticket& b) const {
  // Depth first, a directory comes before everything below it, and the
  // subtrees of two siblings come in the siblings' order: from the same
  // depth, the two lines up meet at a common directory, below which the
  // places of the two decide.
  const Job* x = a.get();
  const Job* y = b.get();
  while (x->depth > y->depth) x = x->parent.get();
  while (y->depth > x->depth) y = y->parent.get();
  if (x == y) return a->depth < b->depth;
  while (x->parent != y->parent) {
    x = x->parent.get();
    y = y->parent.get();
  }
  return x->index < y->index;
}

ReadAhead::ReadAhead(const ReadingPlan* plan, ReadAheadSetting setting,
                     size_t max_ahead)
    : max_ahead_(std::max<size_t>(max_ahead, 1)),
      at_once_(setting.at_once),
      slow_reads_(setting.slow_read, setting.waits),
      own_reader_(plan) {
  if (setting.threads <= 1) return;
  for (int i = 0; i < setting.threads; ++i)
    readers_.push_back(std::make_unique<DirectoryReader>(plan));
}

void ReadAhead::AddOwnArchiveTime(std::chrono::nanoseconds took) {
  if (MayEngage() && slow_reads_.AddLater(took)) Engage();
}

void ReadAhead::Engage() {
  if (!MayEngage()) return;
  // Without the memory for every thread's archive buffer, the walk reads
  // on alone.
  for (auto& reader : readers_) {
    if (!reader->AllocateArchiveBuffer()) {
      readers_.clear();
      return;
    }
  }
  {
    // From now on the threads take jobs too, first in the walk's order
    // first.
    std::lock_guard<std::mutex> lock(mutex_);
    threads_take_ = true;
    for (const Group& group : in_walk_order_)
      for (size_t i = group.next; i < group.jobs.size(); ++i)
        if (group.jobs[i]->state == Job::State::kWaiting) waiting_.insert(group.jobs[i]);
    in_walk_order_.clear();
  }
  for (auto& reader : readers_)
    threads_.emplace_back([this, r = reader.get()] { Work(r); });
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    waiting_.clear();
    in_walk_order_.clear();
  }
  work_ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool ReadAhead::AllocateArchiveBuffers() {
  // The threads' buffers are made when they start.
  return own_reader_.AllocateArchiveBuffer();
}

ReadAhead::Ticket ReadAhead::Start(std::unique_ptr<Directory> dir,
                                   const std::string& path, uint64_t device) {
  if (at_once_) Engage();
  auto job = std::make_shared<Job>();
  job->device = device;
  job->name = path;
  job->inode = dir->Inode();
  job->index = walks_++;
  job->opened = std::move(dir);
  std::lock_guard<std::mutex> lock(mutex_);
  Queue({job});
  work_ready_.notify_one();
  return job;
}

void ReadAhead::Run(Job* job, std::unique_ptr<DirectoryReading> spare,
                    DirectoryReader* reader, bool read_archives) {
  job->reading = spare ? std::move(spare) : std::make_unique<DirectoryReading>();
  DirectoryReading& reading = *job->reading;
  if (job->opened != nullptr) {
    reading.dir = std::move(job->opened);
    reader->ReadOpened(read_archives, &reading);
    return;
  }
  // The way down from the kept directory: the names of the steps nearest
  // directories above, from the highest.
  std::vector<const std::string*> via(job->steps);
  const Job* above = job->parent.get();
  for (uint32_t i = job->steps; i-- > 0; above = above->parent.get())
    via[i] = &above->name;
  if (!reader->Open(job->base->dir.get(), via, job->name, job->device, &reading))
    return;
  job->inode = reading.dir->Inode();
  // A directory already on the way down (a bind mount of a directory
  // inside itself) is not entered again: the walk would never end.
  if (job->inode != 0) {
    for (above = job->parent.get(); above != nullptr; above = above->parent.get()) {
      if (above->inode == job->inode) {
        reading.OpenCode = kDosPathNotFound;
        reading.dir.reset();
        return;
      }
    }
  }
  reader->ReadOpened(read_archives, &reading);
}

std::vector<ReadAhead::Ticket> ReadAhead::MakeChildren(const Ticket& job) {
  // The names move from the reading, which is emptied for reuse anyway.
  std::vector<std::string>& names = job->reading->subdirectories;
  std::vector<Ticket> children;
  children.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    auto child = std::make_shared<Job>();
    child->parent = job;
    child->index = static_cast<uint32_t>(i);
    child->depth = job->depth + 1;
    child->name = std::move(names[i]);
    child->device = job->device;
    children.push_back(std::move(child));
  }
  names.clear();
  return children;
}

void ReadAhead::Finish(const Ticket& job, std::vector<Ticket> children) {
  job->state = Job::State::kRead;
  // The subdirectories are opened from this directory, kept open for them,
  // or, when many are kept already, from the directory this one was
  // opened from (it stays open anyway), one step further down.
  if (!children.empty()) {
    std::shared_ptr<Kept> base;
    uint32_t steps = 0;
    if (job->base == nullptr || kept_ < kMaxKept || job->steps >= kMaxSteps) {
      base = std::make_shared<Kept>(job->reading->dir, &kept_);
    } else {
      base = job->base;
      steps = job->steps + 1;
    }
    for (const Ticket& child : children) {
      child->base = base;
      child->steps = steps;
    }
    Queue(children);
  }
  // Once its last subdirectory is open, a directory is closed.
  job->base.reset();
  job->children = std::move(children);
}

void ReadAhead::Queue(const std::vector<Ticket>& jobs) {
  if (threads_take_) {
    for (const Ticket& job : jobs) waiting_.insert(job);
    return;
  }
  // The walk takes its jobs in order, each group from its front, the
  // last group first: the ones it took are let go here.
  while (!in_walk_order_.empty()) {
    Group& group = in_walk_order_.back();
    while (group.next < group.jobs.size() &&
           group.jobs[group.next]->state != Job::State::kWaiting)
      ++group.next;
    if (group.next < group.jobs.size()) break;
    in_walk_order_.pop_back();
  }
  in_walk_order_.push_back(Group{jobs, 0});
}

void ReadAhead::Work(DirectoryReader* reader) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    work_ready_.wait(lock, [this] {
      return stopping_ || (!waiting_.empty() && ahead_ < max_ahead_);
    });
    --idle_;
    if (stopping_) return;
    Ticket job = *waiting_.begin();
    waiting_.erase(waiting_.begin());
    job->state = Job::State::kRunning;
    job->by_thread = true;
    ++ahead_;
    std::unique_ptr<DirectoryReading> spare = TakeSpare();
    lock.unlock();
    Run(job.get(), std::move(spare), reader, true);
    std::vector<Ticket> children = MakeChildren(job);
    lock.lock();
    Finish(job, std::move(children));
    // Wake only who waits: the walk for this very directory, idle threads
    // for its subdirectories.
    const bool wake_walk = awaited_ == job.get();
    const bool wake_threads = !job->children.empty() && idle_ > 0;
    lock.unlock();
    if (wake_walk) job_done_.notify_all();
    if (wake_threads) work_ready_.notify_all();
    lock.lock();
  }
}

DirectoryReading* ReadAhead::Wait(const Ticket& ticket,
                                  const std::function<void()>& while_waiting,
                                  std::vector<Ticket>* children) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (ticket->state == Job::State::kWaiting) {
    // No thread has it: read it here, its archives when it is written.
    if (threads_take_) waiting_.erase(ticket);
    ticket->state = Job::State::kRunning;
    std::unique_ptr<DirectoryReading> spare = TakeSpare();
    lock.unlock();
    // Until the threads start, the walk times its reads to tell when they
    // would help.
    const bool timed = MayEngage();
    const auto started = timed ? std::chrono::steady_clock::now()
                               : std::chrono::steady_clock::time_point();
    Run(ticket.get(), std::move(spare), &own_reader_, false);
    if (timed && slow_reads_.Add(std::chrono::steady_clock::now() - started))
      Engage();
    std::vector<Ticket> below = MakeChildren(ticket);
    lock.lock();
    Finish(ticket, std::move(below));
    if (!ticket->children.empty() && idle_ > 0) work_ready_.notify_all();
  }
  awaited_ = ticket.get();
  while (ticket->state != Job::State::kRead) {
    if (job_done_.wait_for(lock, kWaitStep) == std::cv_status::timeout) {
      lock.unlock();
      while_waiting();
      lock.lock();
    }
  }
  awaited_ = nullptr;
  *children = std::move(ticket->children);
  ticket->children.clear();
  return ticket->reading.get();
}

void ReadAhead::Done(const Ticket& ticket) {
  EmptyForReuse(ticket->reading.get());
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spares_.size() < kMaxSpares) spares_.push_back(std::move(ticket->reading));
    if (ticket->by_thread) wake = ahead_-- == max_ahead_ && idle_ > 0;
  }
  if (wake) work_ready_.notify_one();
}

std::unique_ptr<DirectoryReading> ReadAhead::TakeSpare() {
  if (spares_.empty()) return nullptr;
  std::unique_ptr<DirectoryReading> spare = std::move(spares_.back());
  spares_.pop_back();
  return spare;
}

}  // namespace kestra
