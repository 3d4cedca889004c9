// The platform-link values, one object for the process, made by the wiring and handed to whoever
// reads or writes them. Requests read them while the link's loops and settings saves replace
// them: every value is an immutable whole, exchanged under a short lock around the pointer alone,
// so a reader sees the old value or the new one, never a mix, and no lock is held across a
// network exchange.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lr::global {

// A release the platform offers.
struct ServerVersion {
  std::string version_name;
  int32_t version_code = 0;
  std::string source_address;
  std::string version_content;
};

// The last status reply that carried a version.
struct CmsConnectContent {
  int32_t enable = 0;  // 2: the platform has put the front end into maintenance
  std::string remark;
  std::optional<ServerVersion> version;
};

// The film-data addresses: Douban video search, person search and cover service.
struct DoubanUrls {
  std::string video;
  std::string person;
  std::string cover;
};

// The film-data settings as stored: interface type 1 names the three addresses itself, any other
// takes them from the platform's Douban gateways.
struct StoredFilmData {
  int32_t interface_type = 0;
  std::string movie;
  std::string person;
  std::string cover;
};

// Reads what an operator keeps in the database; nothing when the read failed.
template <class T>
using StoredSource = std::function<std::optional<T>()>;

// Address lists, each in order of preference.
using AddrList = std::shared_ptr<const std::vector<std::string>>;  // never null

// The pick of a list: the first address that answers a HEAD within 2 seconds, probed in order
// on every call; the first address when none answers; empty for an empty list. cancel, when
// set, abandons the probes still to come.
std::string PickAddr(const std::vector<std::string>& addrs,
                     const std::atomic<bool>* cancel = nullptr);

class PlatformState {
 public:
  PlatformState() = default;
  PlatformState(const PlatformState&) = delete;
  PlatformState& operator=(const PlatformState&) = delete;

  // The running server's version.
  void SetVersion(std::string version) { version_.Store(std::move(version)); }
  std::string Version() const { return *version_.Load(); }

  // Absent until a reply with a version arrives.
  std::shared_ptr<const CmsConnectContent> GetCmsConnectContent() const {
    return cms_content_.Load();
  }
  void SetCmsConnectContent(std::shared_ptr<const CmsConnectContent> content) {
    cms_content_.Store(std::move(content));
  }
  // True while the platform's last status reply says maintenance.
  bool InMaintenance() const;

  // Where the values another process may change are read, each time they are used (a read
  // serves for two seconds). Set before the server takes requests; unset, the values set here
  // are the ones used. A failed read uses them too.
  void SetStationCodeSource(StoredSource<std::string> source) {
    station_code_source_ = std::move(source);
  }
  void SetFilmDataSource(StoredSource<StoredFilmData> source) {
    film_data_source_ = std::move(source);
  }

  // The film-data addresses. Empty until the platform link or a save of the film-data settings
  // sets them; then the stored settings decide, as they are when read: their own three
  // addresses with interface type 1, else those this process picked from the Douban gateways.
  std::shared_ptr<const DoubanUrls> GetDoubanUrls() const;  // never null
  // picked: the addresses come from the Douban gateways, not from the stored settings.
  void SetDoubanUrls(DoubanUrls urls, bool picked = false);
  std::string DoubanUrlVideo() const { return GetDoubanUrls()->video; }
  std::string DoubanUrlPerson() const { return GetDoubanUrls()->person; }
  std::string DoubanUrlCover() const { return GetDoubanUrls()->cover; }
  // The film-data addresses a stored film-data document stands for: its own three with
  // interface_type 1, else those of the Douban pick (one pick for all three).
  void SetDoubanUrlsFromMovieSet(int32_t interface_type, const std::string& movie_addr,
                                 const std::string& person_addr, const std::string& cover_addr);

  // The config gateways, from the sealed list of the configuration; empty until the link fills
  // them.
  AddrList SrvConfigAddrs() const { return config_addrs_.Load(); }
  void SetSrvConfigAddrs(std::vector<std::string> addrs) { config_addrs_.Store(std::move(addrs)); }

  // The gateways the config gateways named: data report, webmaster (station master), Douban and
  // the official site; empty until the link fills them.
  AddrList SrvDataReportGatewayAddrs() const { return data_report_addrs_.Load(); }
  void SetSrvDataReportGatewayAddrs(std::vector<std::string> addrs) {
    data_report_addrs_.Store(std::move(addrs));
  }
  AddrList SrvStationMasterGatewayAddrs() const { return station_master_addrs_.Load(); }
  void SetSrvStationMasterGatewayAddrs(std::vector<std::string> addrs) {
    station_master_addrs_.Store(std::move(addrs));
  }
  AddrList SrvDoubanServerAddrs() const { return douban_server_addrs_.Load(); }
  void SetSrvDoubanServerAddrs(std::vector<std::string> addrs) {
    douban_server_addrs_.Store(std::move(addrs));
  }
  AddrList SrvOfficialWebsiteAddrs() const { return official_website_addrs_.Load(); }
  void SetSrvOfficialWebsiteAddrs(std::vector<std::string> addrs) {
    official_website_addrs_.Store(std::move(addrs));
  }

  // The picks of the lists (PickAddr).
  std::string GetSrvDataReportGatewayAddr() const { return PickAddr(*SrvDataReportGatewayAddrs()); }
  std::string GetSrvStationMasterGatewayAddr() const {
    return PickAddr(*SrvStationMasterGatewayAddrs());
  }
  std::string GetSrvDoubanServerAddr() const { return PickAddr(*SrvDoubanServerAddrs()); }
  std::string GetSrvOfficialWebsiteAddr() const { return PickAddr(*SrvOfficialWebsiteAddrs()); }

  // The station check code (a secret: never logged). Empty at start; set from the stored base
  // settings, replaced by their save and cleared by their delete.
  std::string CmsStationCheckCode() const;
  void SetCmsStationCheckCode(std::string code);

  // The server's own IPv4 address as start-up found it ("nil" when it found none).
  std::string LocalIp() const { return *local_ip_.Load(); }
  void SetLocalIp(std::string ip) { local_ip_.Store(std::move(ip)); }

 private:
  // One published value: readers take the whole current one, writers swap in a new whole. The
  // lock covers only the pointer copy. (libstdc++'s atomic shared_ptr would do, but its inner
  // lock is invisible to ThreadSanitizer.)
  template <class T>
  class Shared {
   public:
    explicit Shared(std::shared_ptr<const T> initial = std::make_shared<const T>())
        : value_(std::move(initial)) {}
    std::shared_ptr<const T> Load() const {
      std::lock_guard lock(mu_);
      return value_;
    }
    void Store(std::shared_ptr<const T> value) {
      std::lock_guard lock(mu_);
      value_.swap(value);  // the old value is released after the lock
    }
    void Store(T value) { Store(std::make_shared<const T>(std::move(value))); }

   private:
    mutable std::mutex mu_;
    std::shared_ptr<const T> value_;
  };
  using List = std::vector<std::string>;

  // The last read of a stored value and when it was made.
  template <class T>
  class Fresh {
   public:
    // The value read within the last two seconds, else a new read; nothing when that fails.
    std::optional<T> Get(const StoredSource<T>& source) const {
      const auto now = std::chrono::steady_clock::now();
      uint64_t generation = 0;
      {
        std::lock_guard lock(mu_);
        if (value_ && now - at_ < kFor) return value_;
        generation = generation_;
      }
      std::optional<T> read = source();  // no lock across the database read
      std::lock_guard lock(mu_);
      // A read that began before a Drop may hold what the save replaced: not kept.
      if (read && generation == generation_) {
        value_ = read;
        at_ = now;
      }
      return read;
    }
    void Drop() {
      std::lock_guard lock(mu_);
      value_.reset();
      ++generation_;
    }

   private:
    static constexpr std::chrono::seconds kFor{2};
    mutable std::mutex mu_;
    mutable std::optional<T> value_;
    mutable std::chrono::steady_clock::time_point at_{};
    uint64_t generation_ = 0;
  };
  struct DoubanState {
    DoubanUrls urls;
    bool set = false;     // by the link or a save
    bool picked = false;  // from the Douban gateways
  };

  Shared<std::string> version_;
  Shared<std::string> station_check_code_;
  Shared<std::string> local_ip_;
  mutable Shared<DoubanState> douban_;  // a read may settle the picks
  StoredSource<std::string> station_code_source_;
  StoredSource<StoredFilmData> film_data_source_;
  Fresh<std::string> station_code_read_;
  Fresh<StoredFilmData> film_data_read_;
  Shared<List> config_addrs_;
  Shared<List> data_report_addrs_;
  Shared<List> station_master_addrs_;
  Shared<List> douban_server_addrs_;
  Shared<List> official_website_addrs_;
  Shared<CmsConnectContent> cms_content_{nullptr};  // null until the first reply with a version
};

}  // namespace lr::global
