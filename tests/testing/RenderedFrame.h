#pragma once

#include <algorithm>
#include <cstdlib>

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

// How many pixels of two pictures of one size differ in some colour channel by more than `by`.
inline int pixelsDifferingBy(const QImage& a, const QImage& b, int by) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            count += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) > by;
        }
    return count;
}

} // namespace vantorel::test
