#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

// Helpers shared by the writers of the program's XML files (project file, settings file).

// The declaration every XML file of the program starts with, followed by CR LF.
inline constexpr const char *kXmlDeclaration = "<?xml version=\"1.0\"?>\r\n";

// Escapes text for XML element content: "&", "<" and ">" as entity references, carriage returns
// as a character reference (so they survive the parser's line-end normalisation). Characters
// XML 1.0 cannot hold are left out (control characters) or replaced by U+FFFD (unpaired
// surrogates, U+FFFE, U+FFFF), so the file can always be read back.
QString escapeXmlText(const QString &text);

// Elements of the program's XML files carry no attributes; a reader refuses an element with more
// than this many (the XML reader's duplicate check is quadratic in their number).
inline constexpr int kMaxXmlAttributes = 16;

// A linear look over the bytes of one of the program's XML files before the XML reader sees
// them. Returns why the file is refused, or an empty text: a document type declaration (the
// files never have one, and its entities are never expanded) or an element with more than
// kMaxXmlAttributes attributes. Anything else is left to the reader.
QString xmlInputProblem(const QByteArray &bytes);

} // namespace velmora
