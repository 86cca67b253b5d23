// Pictures read and decoded ahead on a few worker threads. A preloaded file is a job: queued,
// then decoded by a worker, then waiting to be taken. Taking a job that no worker has begun
// decodes it on the taker's thread at once, so that a picture needed now never waits behind
// the others; taking one under way waits for its worker.
#include "platform/d3d8/preload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/d3d8/picture.h"
#include "platform/win32/files.h"

namespace {

// Far above the largest picture the game has (2 MB); a larger file is not read at all.
constexpr off_t kMaxPictureFile = off_t{64} << 20;

// What tells a file's contents apart from what it held when it was read.
struct tfilestamp {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = -1;
  timespec Modified{};
  bool operator==(const tfilestamp& o) const {
    return Device == o.Device && Inode == o.Inode && Size == o.Size &&
           Modified.tv_sec == o.Modified.tv_sec && Modified.tv_nsec == o.Modified.tv_nsec;
  }
};

tfilestamp Stamp(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }

// Reads a picture file whole. Only a regular file (links followed) of at most kMaxPictureFile
// bytes is read: a name that leads to a device or a pipe is refused before it is opened, so it
// can neither block nor fill the memory.
bool ReadPictureFile(const std::string& path, std::vector<unsigned char>& out, tfilestamp* stamp) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxPictureFile)
    return false;
  // Opened without blocking and looked at again, in case the name changed in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxPictureFile;
  if (ok) {
    *stamp = Stamp(st);
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
      const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;  // a file that shrank while being read keeps what was there
      got += static_cast<size_t>(n);
    }
    out.resize(got);
  }
  ::close(fd);
  return ok;
}

std::atomic<int> g_decoded{0};

tpicture ReadAndDecode(const std::string& host, int maxSide, tfilestamp* stamp) {
  tpicture p;
  std::vector<unsigned char> bytes;
  if (!ReadPictureFile(host, bytes, stamp)) return p;
  ++g_decoded;
  p.Result = DecodePicture(bytes.data(), bytes.size(), maxSide, &p.Width, &p.Height, &p.Rgba)
                 ? tpicture::Decoded
                 : tpicture::Damaged;
  return p;
}

struct tjob {
  std::string Host;
  int MaxSide = 0;
  enum { Queued, Running, Done } State = Queued;
  tpicture Picture;
  tfilestamp FileStamp;
};

class tpreloads {
 public:
  ~tpreloads() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stopping_ = true;
      queue_.clear();
    }
    work_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  void Set(const std::vector<std::string>& hosts, int maxSide) {
    std::lock_guard<std::mutex> lock(m_);
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      const bool named = std::find(hosts.begin(), hosts.end(), it->first) != hosts.end();
      if (named && it->second->MaxSide == maxSide) {
        ++it;
        continue;
      }
      Unqueue(it->second);
      it = jobs_.erase(it);
    }
    for (const std::string& host : hosts) {
      if (maxSide <= 0 || host.empty() || jobs_.count(host)) continue;
      auto job = std::make_shared<tjob>();
      job->Host = host;
      job->MaxSide = maxSide;
      jobs_[host] = job;
      queue_.push_back(job);
    }
    // A few threads are enough: the game's pictures before its menu are seven. Without any
    // (none could be started) each picture is decoded when it is asked for, as before.
    const size_t want = std::min<size_t>(queue_.size(), 4);
    try {
      while (workers_.size() < want) workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
    }
    work_.notify_all();
  }

  // The job of that file, taken out of the preloads and ended: decoded here when no worker
  // has begun it, else waited for. Null when the file is not preloaded.
  std::shared_ptr<tjob> Take(const std::string& host) {
    std::unique_lock<std::mutex> lock(m_);
    auto it = jobs_.find(host);
    if (it == jobs_.end()) return nullptr;
    std::shared_ptr<tjob> job = it->second;
    jobs_.erase(it);
    if (job->State == tjob::Queued) {
      Unqueue(job);
      lock.unlock();
      job->Picture = ReadAndDecode(job->Host, job->MaxSide, &job->FileStamp);
      job->State = tjob::Done;
      return job;
    }
    done_.wait(lock, [&] { return job->State == tjob::Done; });
    return job;
  }

  int Count() {
    std::lock_guard<std::mutex> lock(m_);
    return static_cast<int>(jobs_.size());
  }

  void WaitIdle() {
    std::unique_lock<std::mutex> lock(m_);
    done_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
  }

 private:
  void Unqueue(const std::shared_ptr<tjob>& job) {
    queue_.erase(std::remove(queue_.begin(), queue_.end(), job), queue_.end());
  }

  void Work() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      std::shared_ptr<tjob> job = queue_.front();
      queue_.pop_front();
      job->State = tjob::Running;
      ++running_;
      lock.unlock();
      tfilestamp stamp;
      tpicture picture;
      try {
        picture = ReadAndDecode(job->Host, job->MaxSide, &stamp);
      } catch (const std::bad_alloc&) {
        // Left as missing: the texture reads the file itself, and runs out of memory where it
        // would have.
        picture = tpicture{};
      }
      lock.lock();
      job->Picture = std::move(picture);
      job->FileStamp = stamp;
      job->State = tjob::Done;
      --running_;
      // A job dropped meanwhile goes with the last holder, here or in the taker.
      job.reset();
      done_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable work_, done_;
  std::deque<std::shared_ptr<tjob>> queue_;
  std::unordered_map<std::string, std::shared_ptr<tjob>> jobs_;  // not taken nor dropped
  std::vector<std::thread> workers_;
  int running_ = 0;
  bool stopping_ = false;
};

tpreloads& Preloads() {
  static tpreloads preloads;
  return preloads;
}

// Whether the file is still the one that was read.
bool Unchanged(const std::string& host, const tfilestamp& stamp) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && Stamp(st) == stamp;
}

}  // namespace

tpicture LoadPicture(const std::string& hostPath, int maxSide) {
  if (std::shared_ptr<tjob> job = Preloads().Take(hostPath)) {
    tpicture& p = job->Picture;
    // A file that could not be read, held something else then, or was refused at a smaller
    // limit is read again; one damaged at a limit as large or larger is damaged at this one.
    const bool usable = p.Result != tpicture::Missing && Unchanged(hostPath, job->FileStamp) &&
                        (p.Result == tpicture::Decoded || job->MaxSide >= maxSide);
    if (usable) {
      if (p.Result == tpicture::Decoded && (p.Width > maxSide || p.Height > maxSide))
        return tpicture{tpicture::Damaged, 0, 0, {}};
      return std::move(p);
    }
  }
  tfilestamp stamp;
  return ReadAndDecode(hostPath, maxSide, &stamp);
}

void PreloadPictures(const std::vector<std::string>& files, int maxSide) {
  std::vector<std::string> hosts;
  for (const std::string& f : files) hosts.push_back(ResolvePath(f));
  Preloads().Set(hosts, maxSide);
}

tpicturecounts PictureCounts() { return {g_decoded.load(), Preloads().Count()}; }

void WaitForPreloadedPictures() { Preloads().WaitIdle(); }
