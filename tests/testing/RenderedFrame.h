#pragma once

#include <QColor>
#include <QImage>

#include "testing/TestMedia.h"

namespace vantorel::test {

// The frame index stamped by TestMedia, read back from a rendered picture of any size; -1 for
// a null image. Each block is sampled at its centre, so scaling and mild blur do not matter.
inline int frameIndexOf(const QImage& image, int sourceWidth = 640) {
    if (image.isNull()) return -1;
    const double scale = static_cast<double>(image.width()) / sourceWidth;
    const int blocks = std::min(TestMedia::kIndexBits, sourceWidth / TestMedia::kIndexBlockWidth);
    const int y = static_cast<int>(TestMedia::kIndexBlockHeight / 2 * scale);
    int index = 0;
    for (int bit = 0; bit < blocks; ++bit) {
        const int x = static_cast<int>((bit * TestMedia::kIndexBlockWidth + TestMedia::kIndexBlockWidth / 2) * scale);
        if (qGray(image.pixel(x, y)) > 128) index |= 1 << bit;
    }
    return index;
}

} // namespace vantorel::test
