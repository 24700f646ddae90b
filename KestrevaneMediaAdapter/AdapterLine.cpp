#include "AdapterLine.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kestrevane {

QByteArray adapterLine(const mpris::PlayerProperties* player, const QString& appName,
                       const std::optional<QByteArray>& artworkPng, bool withArtwork) {
    QJsonObject payload;
    if (player != nullptr) {
        payload.insert(QStringLiteral("title"), player->title);
        payload.insert(QStringLiteral("artist"), player->artist);
        payload.insert(QStringLiteral("album"), player->album);
        payload.insert(QStringLiteral("duration"), player->lengthSec.value_or(0));
        payload.insert(QStringLiteral("elapsedTime"), player->positionSec.value_or(0));
        payload.insert(QStringLiteral("playing"), player->playbackStatus == QLatin1StringView("Playing"));
        if (player->volume) {
            payload.insert(QStringLiteral("volume"), *player->volume);
        }
        payload.insert(QStringLiteral("appName"), appName);
        if (withArtwork) {
            payload.insert(QStringLiteral("artworkData"),
                           artworkPng ? QString::fromLatin1(artworkPng->toBase64()) : QString());
        }
    }
    QJsonObject root;
    root.insert(QStringLiteral("payload"), payload);
    return QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace kestrevane
