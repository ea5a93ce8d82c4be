#include "store/rtf.h"

#include "text/windows1252.h"

#include <QByteArray>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace velmora {

namespace {

// ---------------------------------------------------------------------------------------------
// Writing

void appendHexByte(QString &out, int byte)
{
    // Lowercase hex digits: byte 0xE9 becomes \'e9.
    static const char digits[] = "0123456789abcdef";
    out += QLatin1String("\\'");
    out += QLatin1Char(digits[(byte >> 4) & 0xF]);
    out += QLatin1Char(digits[byte & 0xF]);
}

// ---------------------------------------------------------------------------------------------
// Reading

constexpr int kMaxDepth = 1000;     // deeper groups share the state of the deepest one
// Parameters are cut to kMaxParamDigits digits and then clamped to kParamLimit. Ten digits always
// fit a qint64, and the clamp keeps the later int() cast from overflowing.
constexpr int kMaxWordLength = 32;  // longer control words are read to their end and ignored
constexpr int kMaxParamDigits = 10; // further digits are read and ignored
constexpr qint64 kParamLimit = 1000000000;
constexpr int kMaxUnicodeSkip = 16;

// Text emits characters, Skip drops everything, and FontTable only records font code pages.
enum class Destination { Text, Skip, FontTable };

// Copied on each '{', so a group starts with its parent's values and they come back on the
// matching '}'.
struct GroupState
{
    Destination destination = Destination::Text;
    int ucSkip = 1;
    int codepage = 0; // 0: the document's code page
};

// Maps \fcharsetN values to code pages, for example 204 to 1251. Any other value gives 0, which
// makes flushBytes use the document's code page.
int codepageForCharset(int charset)
{
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0; // ANSI, default, symbol: the document's code page
    }
}

// Code pages 1250–1258 and 874 become "windows-N". Every code page that is not listed falls to
// windows-1252, so they all share that decoder's cache entry.
QByteArray codecNameFor(int codepage)
{
    if ((codepage >= 1250 && codepage <= 1258) || codepage == 874)
        return "windows-" + QByteArray::number(codepage);
    switch (codepage) {
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 10000:
        return "macintosh";
    case 65001:
        return "UTF-8";
    default:
        return "windows-1252";
    }
}

enum class Word {
    Unknown,
    Par,
    Line,
    Tab,
    Cell,
    Row,
    U,
    Uc,
    Bin,
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    F,
    FCharset,
    Cpg,
    Plain,
    FontTable,
    SkipDestination,
    Char, // a word that stands for one character (in the table below)
};

struct WordInfo
{
    Word word;
    char16_t ch = 0;
};

// Built once on first use (function-local static) and shared by every reader afterwards.
const QHash<QString, WordInfo> &wordTable()
{
    static const QHash<QString, WordInfo> table = [] {
        QHash<QString, WordInfo> t;
        t.insert(QStringLiteral("par"), {Word::Par});
        t.insert(QStringLiteral("line"), {Word::Line});
        t.insert(QStringLiteral("tab"), {Word::Tab});
        t.insert(QStringLiteral("cell"), {Word::Cell});
        t.insert(QStringLiteral("row"), {Word::Row});
        t.insert(QStringLiteral("u"), {Word::U});
        t.insert(QStringLiteral("uc"), {Word::Uc});
        t.insert(QStringLiteral("bin"), {Word::Bin});
        t.insert(QStringLiteral("ansi"), {Word::Ansi});
        t.insert(QStringLiteral("mac"), {Word::Mac});
        t.insert(QStringLiteral("pc"), {Word::Pc});
        t.insert(QStringLiteral("pca"), {Word::Pca});
        t.insert(QStringLiteral("ansicpg"), {Word::AnsiCpg});
        t.insert(QStringLiteral("deff"), {Word::Deff});
        t.insert(QStringLiteral("f"), {Word::F});
        t.insert(QStringLiteral("fcharset"), {Word::FCharset});
        t.insert(QStringLiteral("cpg"), {Word::Cpg});
        t.insert(QStringLiteral("plain"), {Word::Plain});
        t.insert(QStringLiteral("fonttbl"), {Word::FontTable});
        const struct
        {
            const char *name;
            char16_t ch;
        } chars[] = {
            {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
            {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
            {"enspace", 0x2002}, {"qmspace", 0x2005},   {"zwj", 0x200D},       {"zwnj", 0x200C},
            {"ltrmark", 0x200E}, {"rtlmark", 0x200F},
        };
        // Char entries carry the character that controlWord emits for them.
        for (const auto &c : chars)
            t.insert(QString::fromLatin1(c.name), {Word::Char, c.ch});
        // Destinations whose contents are not part of the text.
        static const char *const skipped[] = {
            "colortbl",     "stylesheet",    "info",         "pict",      "object",
            "objdata",      "objclass",      "header",       "headerl",   "headerr",
            "headerf",      "footer",        "footerl",      "footerr",   "footerf",
            "footnote",     "annotation",    "atnid",        "atnauthor", "atnref",
            "atndate",      "fldinst",       "xe",           "tc",        "txe",
            "rxe",          "bkmkstart",     "bkmkend",      "listtable", "listoverridetable",
            "revtbl",       "rsidtbl",       "filetbl",      "themedata", "colorschememapping",
            "latentstyles", "datastore",     "xmlnstbl",     "generator", "pgdsctbl",
            "pn",           "pntext",        "pntxta",       "pntxtb",    "template",
            "title",        "subject",       "author",       "operator",  "keywords",
            "comment",      "doccomm",       "company",      "manager",   "category",
            "hlinkbase",    "creatim",       "revtim",       "printim",   "buptim",
            "nonshppict",   "shp",           "shpinst",      "sp",        "sn",
            "sv",           "userprops",     "docvar",       "mmathPr",   "private",
            "ftnsep",       "ftnsepc",       "ftncn",        "aftnsep",   "aftnsepc",
            "aftncn",       "wgrffmtfilter", "passwordhash", "blipuid",   "factoidname",
            "listpicture",  "panose",        "falt",
        };
        // Being in this list only marks a word as a candidate; controlWord decides whether the
        // group is actually skipped.
        for (const char *name : skipped)
            t.insert(QString::fromLatin1(name), {Word::SkipDestination});
        return t;
    }();
    return table;
}

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Holds a reference to its input, so the string must outlive the reader. It keeps all parse state
// in members and is used for one read() call.
class RtfReader
{
public:
    explicit RtfReader(const QString &input) : m_in(input) {}

    QString read()
    {
        const qsizetype n = m_in.size();
        qsizetype i = 0;
        // Skip to the opening brace (leading white space only, checked by the caller).
        while (i < n && m_in.at(i) != u'{')
            ++i;
        // Each pass consumes one token: a brace, a control sequence after a backslash, or one
        // plain character.
        while (i < n) {
            const char16_t c = m_in.at(i).unicode();
            if (c == u'{') {
                ++i;
                m_skip = 0;
                flushBytes();
                openGroup();
                continue;
            }
            if (c == u'}') {
                ++i;
                m_skip = 0;
                flushBytes();
                // Anything after the outermost closing brace is ignored.
                if (!closeGroup())
                    break; // the document's outermost group has ended
                continue;
            }
            if (c == u'\\') {
                i = controlAt(i + 1);
                continue;
            }
            ++i;
            if (c == u'\r' || c == u'\n')
                continue; // line breaks in the source are not text
            m_atGroupStart = false;
            if (m_skip > 0) {
                --m_skip;
                continue;
            }
            if (state().destination != Destination::Text)
                continue;
            // Other control characters below 0x20 are dropped; tab is kept.
            if (c == u'\t') {
                emitChar(u'\t');
            } else if (c >= 0x20) {
                emitChar(c);
            }
        }
        flushBytes();
        // A high surrogate still pending at the end becomes U+FFFD.
        flushSurrogate();
        // "{\rtf1 a\par}" gives "a", not "a\r\n".
        if (m_out.endsWith(QLatin1String("\r\n")))
            m_out.chop(2); // the document's final paragraph mark
        return m_out;
    }

private:
    // m_base is used while no group is on the stack, including after the outermost group has
    // closed.
    GroupState &state() { return m_stack.empty() ? m_base : m_stack.back(); }

    void openGroup()
    {
        // Beyond kMaxDepth a brace is only counted. Changes made inside such groups land on the
        // deepest real group and last until it closes.
        if (m_stack.size() >= kMaxDepth) {
            ++m_overflow;
            return;
        }
        m_stack.push_back(state());
        m_atGroupStart = true;
    }

    // Returns false when the outermost group closed.
    bool closeGroup()
    {
        m_atGroupStart = false;
        // Groups past the depth limit close before any real group is popped. With "{\rtf1 {x}}",
        // the first '}' pops to size 1 and returns true; the second pops to 0 and returns false.
        if (m_overflow > 0) {
            --m_overflow;
            return true;
        }
        if (m_stack.empty())
            return false;
        m_stack.pop_back();
        return !m_stack.empty();
    }

    // Parses the control word or symbol after a backslash at `i`; returns the position after it.
    qsizetype controlAt(qsizetype i)
    {
        const qsizetype n = m_in.size();
        if (i >= n)
            return i;
        const char16_t c = m_in.at(i).unicode();
        if (!isAsciiLetter(c))
            return controlSymbolAt(i);

        const qsizetype start = i;
        while (i < n && isAsciiLetter(m_in.at(i).unicode()))
            ++i;
        const qsizetype length = i - start;
        bool hasParam = false;
        bool negative = false;
        qint64 param = 0;
        // A '-' counts as a sign only if a digit follows. Otherwise it stays in the input as text.
        if (i < n && m_in.at(i) == u'-' && i + 1 < n && isAsciiDigit(m_in.at(i + 1).unicode())) {
            negative = true;
            ++i;
        }
        int digits = 0;
        while (i < n && isAsciiDigit(m_in.at(i).unicode())) {
            if (digits < kMaxParamDigits)
                param = param * 10 + (m_in.at(i).unicode() - u'0');
            ++digits;
            ++i;
        }
        if (digits > 0) {
            hasParam = true;
            if (param > kParamLimit)
                param = kParamLimit;
            if (negative)
                param = -param;
        }
        if (i < n && m_in.at(i) == u' ')
            ++i;
        // An over-long word is dropped along with its parameter, but it still uses up one fallback
        // token.
        if (length <= kMaxWordLength)
            i = controlWord(m_in.mid(start, length), hasParam, int(param), i);
        else
            countSkippedToken();
        return i;
    }

    qsizetype controlSymbolAt(qsizetype i)
    {
        const char16_t c = m_in.at(i).unicode();
        ++i;
        switch (c) {
        // When the two hex digits are missing or invalid, nothing is appended and nothing is
        // consumed past the quote. No fallback token is used either, because the && stops before
        // countSkippedToken.
        case u'\'': {
            int byte = -1;
            if (i + 1 < m_in.size()) {
                const int hi = hexValue(m_in.at(i).unicode());
                const int lo = hexValue(m_in.at(i + 1).unicode());
                if (hi >= 0 && lo >= 0) {
                    byte = hi * 16 + lo;
                    i += 2;
                }
            }
            if (byte >= 0 && !countSkippedToken() && state().destination == Destination::Text)
                m_bytes.append(char(byte));
            return i;
        }
        // \* marks the whole current group as skipped, whatever word follows.
        case u'*':
            state().destination = Destination::Skip;
            return i;
        case u'\\':
        case u'{':
        case u'}':
            textChar(c);
            return i;
        case u'~':
            textChar(0x00A0);
            return i;
        case u'_':
            textChar(0x2011);
            return i;
        // A backslash before a line break is a paragraph mark, the same as \par.
        case u'\r':
        case u'\n':
            if (!countSkippedToken() && state().destination == Destination::Text)
                emitText(QStringLiteral("\r\n"));
            return i;
        case u'\t':
            textChar(u'\t');
            return i;
        default: // \- optional hyphen, \: and \| index marks, anything unknown
            countSkippedToken();
            return i;
        }
    }

    // Returns true when the token is eaten by the fallback of a preceding \uN.
    bool countSkippedToken()
    {
        m_atGroupStart = false;
        if (m_skip > 0) {
            --m_skip;
            return true;
        }
        return false;
    }

    void textChar(char16_t c)
    {
        if (countSkippedToken() || state().destination != Destination::Text)
            return;
        emitChar(c);
    }

    // The order of checks matters. \bin acts even inside fallbacks and skipped groups; words eaten
    // by a fallback do nothing at all; after that, a skipped group ignores every word.
    qsizetype controlWord(const QString &name, bool hasParam, int param, qsizetype i)
    {
        // Read before it is cleared, so a skip-destination word can tell whether it opened its
        // group.
        const bool groupStart = m_atGroupStart;
        m_atGroupStart = false;
        const auto it = wordTable().constFind(name);
        const WordInfo info = it == wordTable().constEnd() ? WordInfo{Word::Unknown} : *it;

        if (info.word == Word::Bin) {
            // Binary data: skipped whole, without looking at it.
            const qsizetype count = hasParam && param > 0 ? param : 0;
            // Jumps N input characters, never past the end. The skipped data does not count as
            // fallback tokens.
            return std::min<qsizetype>(m_in.size(), i + count);
        }
        if (m_skip > 0) {
            --m_skip;
            return i;
        }
        GroupState &st = state();
        if (info.word == Word::FontTable) {
            st.destination = Destination::FontTable;
            return i;
        }
        if (info.word == Word::SkipDestination) {
            // Some of these names are also ordinary words (\pn); only a group that starts with
            // one is left out.
            if (groupStart || st.destination != Destination::Text)
                st.destination = Destination::Skip;
            return i;
        }
        if (st.destination == Destination::Skip)
            return i;
        if (info.word == Word::Uc) {
            st.ucSkip = hasParam ? std::clamp(param, 0, kMaxUnicodeSkip) : 1;
            return i;
        }
        // \fN starts a definition, and \fcharsetN or \cpgN gives its code page; a later one
        // overwrites an earlier one. For example, {\f1\fcharset204 ...} maps font 1 to 1251.
        // Entries before any \fN go to font 0.
        if (st.destination == Destination::FontTable) {
            if (info.word == Word::F && hasParam)
                m_definingFont = param;
            else if (info.word == Word::FCharset && hasParam)
                m_fontCodepages.insert(m_definingFont, codepageForCharset(param));
            else if (info.word == Word::Cpg && hasParam)
                m_fontCodepages.insert(m_definingFont, param);
            return i;
        }
        if (st.destination != Destination::Text)
            return i;

        switch (info.word) {
        case Word::Ansi:
            m_docCodepage = 1252;
            break;
        case Word::Mac:
            m_docCodepage = 10000;
            break;
        case Word::Pc:
            m_docCodepage = 437;
            break;
        case Word::Pca:
            m_docCodepage = 850;
            break;
        case Word::AnsiCpg:
            // A missing or non-positive \ansicpg is ignored, so the previous document code page
            // stays.
            if (hasParam && param > 0)
                m_docCodepage = param;
            break;
        case Word::Deff:
            if (hasParam)
                m_defaultFont = param;
            break;
        case Word::F:
            if (hasParam) {
                // Bytes gathered before the font change are decoded in the old code page. A font
                // missing from the table gets 0, which means the document's code page.
                flushBytes();
                st.codepage = m_fontCodepages.value(param, 0);
            }
            break;
        case Word::Plain:
            // Returns to the code page of the \deff font.
            flushBytes();
            st.codepage = m_fontCodepages.value(m_defaultFont, 0);
            break;
        case Word::Par:
        case Word::Line:
        case Word::Row:
            emitText(QStringLiteral("\r\n"));
            break;
        case Word::Tab:
        case Word::Cell:
            emitChar(u'\t');
            break;
        case Word::Char:
            emitChar(info.ch);
            break;
        case Word::U:
            if (hasParam) {
                // A signed 16-bit value; anything outside that range stands for no character.
                const int value = param < -0x8000 ? -1 : param < 0 ? param + 0x10000 : param;
                emitChar(value >= 0 && value <= 0xFFFF ? char16_t(value) : char16_t(0xFFFD));
                m_skip = st.ucSkip;
            }
            break;
        default:
            break;
        }
        return i;
    }

    void emitText(const QString &text)
    {
        for (QChar c : text)
            emitChar(c.unicode());
    }

    void emitChar(char16_t c)
    {
        flushBytes();
        if (QChar::isHighSurrogate(c)) {
            flushSurrogate();
            m_highSurrogate = c;
            return;
        }
        if (QChar::isLowSurrogate(c)) {
            if (m_highSurrogate) {
                m_out += QChar(m_highSurrogate);
                m_out += QChar(c);
                m_highSurrogate = 0;
            } else {
                m_out += QChar(0xFFFD);
            }
            return;
        }
        flushSurrogate();
        m_out += QChar(c);
    }

    void flushSurrogate()
    {
        if (m_highSurrogate) {
            m_out += QChar(0xFFFD);
            m_highSurrogate = 0;
        }
    }

    // Consecutive \'hh bytes are decoded together, so a two-byte Shift_JIS or GBK character comes
    // out whole. If no decoder can be built, each byte is read as Latin-1.
    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const int codepage = state().codepage != 0 ? state().codepage : m_docCodepage;
        QStringDecoder &decoder = m_decoders.forCodepage(codepage);
        const QString text = decoder.isValid() ? QString(decoder(m_bytes)) : QString::fromLatin1(m_bytes);
        m_bytes.clear();
        for (QChar c : text)
            emitChar(c.unicode());
    }

    const QString &m_in;
    QString m_out;
    QByteArray m_bytes; // \'hh bytes waiting to be decoded together
    GroupState m_base;
    std::vector<GroupState> m_stack;
    // How many open groups past kMaxDepth are not on the stack.
    int m_overflow = 0;
    int m_skip = 0; // tokens still to skip after \uN
    // True just after a pushed '{' until the next token is read.
    bool m_atGroupStart = false;
    // The held high surrogate, or 0 when none is held.
    char16_t m_highSurrogate = 0;
    // Used when the document names no character set.
    int m_docCodepage = 1252;
    int m_defaultFont = 0;
    int m_definingFont = 0;
    // Maps a font number to a code page; 0 means the document's code page.
    QHash<int, int> m_fontCodepages;
    detail::RtfDecoders m_decoders;
};

} // namespace

namespace detail {

RtfDecoders::RtfDecoders() = default;
RtfDecoders::~RtfDecoders() = default;

// Keyed by codec name, so code pages that map to the same name share one decoder. The returned
// reference stays valid because each decoder lives in its own unique_ptr inside a node-based map.
// An invalid decoder for 1252 is still cached and returned.
QStringDecoder &RtfDecoders::forCodepage(int codepage)
{
    const QByteArray name = codecNameFor(codepage);
    auto it = m_decoders.find(name);
    if (it == m_decoders.end()) {
        auto decoder = std::make_unique<QStringDecoder>(name.constData(), QStringDecoder::Flag::Stateless);
        if (!decoder->isValid() && codepage != 1252)
            return forCodepage(1252); // where ICU lacks the set; the caller copes with an invalid one
        it = m_decoders.emplace(name, std::move(decoder)).first;
    }
    return *it->second;
}

} // namespace detail

QString plainTextToRtf(const QString &text)
{
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033"
                                 "{\\fonttbl{\\f0\\fswiss\\fcharset0 Verdana;}}\n"
                                 "\\viewkind4\\uc1\\pard\\f0\\fs20 ");
    out.reserve(out.size() + text.size() + text.size() / 8 + 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        // CR LF, a lone CR and a lone LF each become one \par.
        case u'\r':
            if (i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            out += QLatin1String("\\par\n");
            continue;
        case u'\n':
            out += QLatin1String("\\par\n");
            continue;
        case u'\t':
            out += QLatin1String("\\tab ");
            continue;
        case u'\\':
        case u'{':
        case u'}':
            out += QLatin1Char('\\');
            out += QChar(c);
            continue;
        default:
            break;
        }
        if (c >= 0x20 && c < 0x7F) {
            out += QChar(c);
            continue;
        }
        const int byte = c >= 0x20 ? windows1252Byte(c) : -1;
        if (byte >= 0) {
            appendHexByte(out, byte);
        } else {
            out += QLatin1String("\\u");
            out += QString::number(c <= 0x7FFF ? int(c) : int(c) - 0x10000);
            out += QLatin1Char('?');
        }
    }
    // rtfToPlainText drops this final paragraph mark again, so "a\r\n" comes back as "a\r\n".
    out += QLatin1String("\\par\n}\n");
    return out;
}

bool looksLikeRtf(const QString &text)
{
    // Only space, tab, CR and LF may come before "{\rtf", and the match is case-sensitive.
    qsizetype i = 0;
    while (i < text.size() &&
           (text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == u'\r' || text.at(i) == u'\n'))
        ++i;
    return QStringView(text).mid(i).startsWith(QLatin1String("{\\rtf"));
}

QString rtfToPlainText(const QString &rtf)
{
    if (!looksLikeRtf(rtf)) {
        // Plain text: line ends become CR LF.
        QString out;
        out.reserve(rtf.size() + 16);
        const qsizetype n = rtf.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = rtf.at(i);
            if (c == u'\r') {
                if (i + 1 < n && rtf.at(i + 1) == u'\n')
                    ++i;
                out += QLatin1String("\r\n");
            } else if (c == u'\n') {
                out += QLatin1String("\r\n");
            } else {
                out += c;
            }
        }
        return out;
    }
    return RtfReader(rtf).read();
}

} // namespace velmora
