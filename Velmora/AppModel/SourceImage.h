#pragma once

#include <QImage>
#include <QString>
#include <memory>

namespace velmora {

// The picture the user opened. The pixels sit behind a shared handle: a
// cutout made in the background is kept only when the source still holds the
// very same handle, which tells a reopened identical file from the old one.
struct SourceImage {
    QString url;
    std::shared_ptr<const QImage> image;  // the application's form, upright
    bool isPhotoLike = false;

    int width() const { return image ? image->width() : 0; }
    int height() const { return image ? image->height() : 0; }

    friend bool operator==(const SourceImage& a, const SourceImage& b) {
        return a.url == b.url && a.image == b.image && a.isPhotoLike == b.isPhotoLike;
    }
};

}  // namespace velmora
