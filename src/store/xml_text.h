#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QList>
#include <QString>

#include <optional>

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

// Reads the texts of the root's child elements named in `names`, as the program's XML files hold
// them: for each name the text within its first such child (the text of elements nested in it
// included), or nothing where the root has no such child. Other elements and later repeats are
// passed over; entity references and document type declarations are refused. Returns the texts
// in the order of `names`, or nothing with the reason in `errorMessage` for a document that is
// not well-formed or holds no root element.
std::optional<QList<std::optional<QString>>> readRootChildTexts(const QByteArray &bytes,
                                                                const QList<QLatin1String> &names,
                                                                QString *errorMessage = nullptr);

} // namespace velmora
