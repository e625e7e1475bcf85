/*
 * Ends unwanted replies without blocking, leaving their deletion to the event loop.
 */
#include "ui/clip/NetworkReplies.h"

#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace tovra {

void letReplyGo(QNetworkReply* reply, qint64 drainBytes, int drainTime) {
    if (!reply->isRunning()) {
        reply->deleteLater();
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() < 400) {
        reply->abort();
        reply->deleteLater();
        return;
    }
    // Shared with the handler, which outlives this call; the bytes themselves are dropped.
    auto drained = std::make_shared<qint64>(0);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, drained, drainBytes] {
        *drained += reply->readAll().size();
        if (*drained > drainBytes) reply->abort();
    });
    // abort() emits finished too, so passing either limit also leads to deletion.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // With the reply as context, the timer lapses once the reply is deleted.
    QTimer::singleShot(drainTime, reply, [reply] {
        if (reply->isRunning()) reply->abort();
    });
}

}  // namespace tovra
