#include "toolbarimages.h"

#include "common/resources.h"

#include <QDirIterator>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <future>

namespace ToolBarImages {

namespace {

const QString folder = QStringLiteral(":/images");

using Images = QHash<QString, QImage>;

Images decodeAll()
{
    Images images;
    QDirIterator files(folder, {QStringLiteral("*.png")}, QDir::Files);
    bool pluginsLoaded = false;
    while (files.hasNext()) {
        const QString path = files.next();
        // The window's menu bar takes an icon from the style as it is made, and that first read
        // of an image whose format is left to guess loads every image plugin there is: a few
        // milliseconds of loading libraries. Guessed here first, they load on this thread while
        // the main thread loads the fonts.
        if (!pluginsLoaded) {
            pluginsLoaded = true;
            (void)QImageReader(path).format();
        }
        // Named as PNG, the reader goes straight to its own decoder instead of asking every
        // image plugin whether it knows the file.
        QImageReader reader(path, "png");
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (image.isNull())
            continue;
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        images.insert(path, image);
    }
    return images;
}

std::shared_future<Images> &decoding()
{
    static std::shared_future<Images> images;
    return images;
}

} // namespace

void preload()
{
    std::shared_future<Images> &images = decoding();
    if (images.valid())
        return;
    orvixInitResources();
    images = std::async(std::launch::async, decodeAll).share();
}

QIcon icon(const QString &resource)
{
    preload();
    const Images &images = decoding().get();
    const auto found = images.constFind(resource);
    return found == images.cend() ? QIcon(resource) : QIcon(QPixmap::fromImage(*found));
}

} // namespace ToolBarImages
