#pragma once
#include <QNetworkAccessManager>
#include <QUrl>

#include <chrono>
#include <memory>

namespace tovra {

// The one way the clip views reach the network: sessions without cookies or cache, the host
// policy, and the timeouts of the fetches. Main thread only; owned by the composition root (or
// a test) and outliving every fetch.
class NetworkAccess {
public:
    struct Timeouts {
        std::chrono::milliseconds websiteIcon{4000};
        std::chrono::milliseconds pageMetadata{6000};
        std::chrono::milliseconds videoThumbnail{4000};
    };

    NetworkAccess();
    virtual ~NetworkAccess();
    NetworkAccess(const NetworkAccess&) = delete;
    NetworkAccess& operator=(const NetworkAccess&) = delete;

    // A session of its own for one fetch. Deleting it closes its connections: a manager shared by
    // every fetch keeps one open per site for minutes (a list of a thousand sites' links runs
    // the process out of file descriptors), and a connection stuck in its handshake holds back
    // every later fetch of that site.
    std::unique_ptr<QNetworkAccessManager> newSession() const;
    const Timeouts& timeouts() const { return timeouts_; }

    // Whether the program may contact this host (HostPolicy::allowsHost). Only a test-only
    // subclass answers differently, to reach its loopback server.
    virtual bool permitsHost(const QString& host) const;
    // The address a request for `url` goes to: `url` itself. A test-only subclass sends it
    // to its loopback server.
    virtual QUrl route(const QUrl& url) const { return url; }

protected:
    void setTimeouts(const Timeouts& timeouts) { timeouts_ = timeouts; }

private:
    Timeouts timeouts_;
};

}  // namespace tovra
