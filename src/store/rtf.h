#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

class QStringDecoder;

namespace velmora {

// The article preview holds plain text (lines ended by CR LF); project files keep it as RTF so
// that word processors can open it. These two functions convert between the two.

// An RTF document for the plain text: one paragraph per line, characters outside ASCII as
// \'hh (Windows-1252) or \uN, so the result is 7-bit ASCII. The document ends with a paragraph
// mark, as rich-text boxes write it.
QString plainTextToRtf(const QString &text);

// Whether the text is an RTF document (it starts with "{\rtf", leading white space allowed).
bool looksLikeRtf(const QString &text);

// The plain text of an RTF document as a rich-text box shows it: paragraphs and line breaks
// become CR LF, the document's final paragraph mark adds none, \'hh is decoded in the document's
// (or the current font's) code page, \uN with its \ucN fallback skipped, and destinations that
// carry no text (font and colour tables, style sheet, document info, pictures, "\*" groups) are
// left out. Text that is not RTF is returned as it is, with its line ends made CR LF.
// Any input is accepted: nesting, control-word length and numbers are bounded, and the work is
// linear in the length of the input.
QString rtfToPlainText(const QString &rtf);

namespace detail {

// The decoders of \'hh bytes for one RTF reading, one per character set, built when first
// needed. A document may name any number of code pages (\ansicpgN, \cpgN); those that no
// character set stands for share the Windows-1252 decoder, so a reading never builds more
// decoders than there are character sets.
class RtfDecoders
{
public:
    RtfDecoders();
    ~RtfDecoders();
    QStringDecoder &forCodepage(int codepage);
    int built() const { return int(m_decoders.size()); }

private:
    std::map<QByteArray, std::unique_ptr<QStringDecoder>> m_decoders;
};

} // namespace detail

} // namespace velmora
