#pragma once

#include <QByteArray>
#include <QChar>
#include <QStringView>

namespace velmora {

// The Windows-1252 code page, the program's system code page (search queries, the character
// filter of the page digest, errorLog.txt, the RTF of project files).
//
// Bytes 0x00-0x7F and 0xA0-0xFF stand for U+0000-U+007F and U+00A0-U+00FF; 0x80-0x9F hold the
// code page's 27 extra characters (the euro sign, curly quotes, dashes, ...). The five bytes the
// code page leaves unassigned, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, stand for U+0081, U+008D,
// U+008F, U+0090 and U+009D: that is how Windows converts them both ways, and how the page
// decoder (WHATWG windows-1252) reads them, so such a character written out reads back as
// itself. Every other character, the remaining C1 controls included, has no byte.

// The byte of a character code 0x80-0x9F or above 0xFF, or -1 when the code page lacks it.
int windows1252HighByte(char16_t c);

// The Windows-1252 byte of a UTF-16 code unit, or -1 when the code page lacks it (a surrogate
// never has one).
inline int windows1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    return windows1252HighByte(c);
}

// The byte of a character, "?" when the code page lacks it.
inline int windows1252Code(QChar c)
{
    const int byte = windows1252Byte(c.unicode());
    return byte >= 0 ? byte : '?';
}

// The text in Windows-1252; a character the code page lacks becomes one "?", also when it
// takes two code units (a surrogate pair).
QByteArray toWindows1252(QStringView text);

} // namespace velmora
