#pragma once

#include <QList>

#include <algorithm>

namespace velmora {

// The positions of a list of `count` rows to act on: ascending, each once, none outside 0..count-1.
inline QList<int> validRowPositions(QList<int> positions, qsizetype count)
{
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    positions.removeIf([count](int i) { return i < 0 || i >= count; });
    return positions;
}

} // namespace velmora
