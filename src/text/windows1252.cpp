/*
 * Encodes text as Windows-1252. toWindows1252 sends each code unit through windows1252Code, which
 * uses the table search in windows1252HighByte for units outside the directly mapped ranges. A
 * whole surrogate pair becomes one "?".
 */
#include "text/windows1252.h"

namespace velmora {

int windows1252HighByte(char16_t c)
{
    // The characters of bytes 0x80-0x9F, in byte order.
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // The search goes by position: a match at index k is byte 0x80 + k, so index 2 gives 0x82.
    for (int k = 0; k < 32; ++k) {
        if (high[k] == c)
            return 0x80 + k;
    }
    return -1;
}

QByteArray toWindows1252(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A lone surrogate is not caught here; it falls through to windows1252Code and also
        // becomes "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append('?');
            ++i;
            continue;
        }
        out.append(char(windows1252Code(c)));
    }
    return out;
}

} // namespace velmora
