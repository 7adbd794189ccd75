/*
 * Takes the first URL of a drag's data as a local path; null data or a non-local URL yields
 * nothing.
 */
#include "drops.h"

#include <QMimeData>
#include <QUrl>

namespace vesk {

std::optional<QString> DroppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile() || urls.first().toLocalFile().isEmpty())
        return std::nullopt;
    return urls.first().toLocalFile();
}

} // namespace vesk
