#pragma once

#include <QRect>
#include <QtMath>

namespace velmora {

// The window's measures are in twips: 1440 to the inch, 15 to a logical pixel.
constexpr int kTwipsPerPixel = 15;

inline int twips(int value)
{
    return qRound(value / double(kTwipsPerPixel));
}

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

} // namespace velmora
