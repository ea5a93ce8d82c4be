// Hostile inputs at two sizes: for each generator, the time and peak resident memory of one run
// at size n and at size 2n, and their ratios. Work linear in the input shows a time ratio near 2;
// a ratio near 4 means work that grows with the square of the input.
//
//     bench_hostile [scale]     (scale multiplies every size; default 1)

#include "bench_memory.h"

#include "extract/citation_marks.h"
#include "extract/harvest.h"
#include "extract/html_cleaner.h"
#include "extract/page_digest.h"
#include "extract/page_headings.h"
#include "store/project_file.h"
#include "store/rtf.h"
#include "text/string_rules.h"
#include "workspace/article_sources.h"
#include "workspace/workspace.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace velmora;
using velmora::bench::peakMegabytes;
using velmora::bench::resetPeak;

namespace {

// Spells i in base 26 with the letters a to z, most significant letter first, so each non-negative
// i gives its own name: 0 gives "a", 25 gives "z", and 26 gives "ba" (26 % 26 = 0 prepends 'a',
// then 26 / 26 = 1 prepends 'b'). The do-while gives 0 one letter rather than an empty name.
QString nameFor(int i)
{
    QString name;
    do {
        name.prepend(QChar(u'a' + i % 26));
        i /= 26;
    } while (i > 0);
    return name;
}

// One hostile case. Building the input happens in make, outside the timed region; the closure make
// returns holds only the work that main times.
struct Generator
{
    const char *name;
    int size;                                       // n; the second run uses 2n
    std::function<std::function<void()>(int)> make; // builds the input, returns the work
};

// Each work closure adds its result's size or count here. Writes to a volatile object must be
// performed, so the result is used and the call producing it cannot be dropped as dead code.
volatile qsizetype g_sink = 0;

// Each make captures its input by value ([=]), so the returned closure owns its own copy of the
// text after make returns.
const Generator kGenerators[] = {
    {"harvest: n distinct meta keywords, 10n words of text", 20000,
     [](int n) {
         // Needles are every seventh name, "keyword " plus nameFor(0), nameFor(7), …
         // nameFor(7(n-1)). All of them fall inside the 10n names written into the text, since
         // 7(n-1) < 10n.
         QStringList needles;
         for (int i = 0; i < n; ++i)
             needles.append(QStringLiteral("keyword %1").arg(nameFor(i * 7)));
         QString text;
         for (int i = 0; i < 10 * n; ++i)
             text += QStringLiteral(" KEYWORD %1").arg(nameFor(i));
         // count(true) counts the true entries in the result of occurrencesIn.
         return std::function<void()>([=] { g_sink = g_sink + occurrencesIn(text, needles).count(true); });
     }},
    {"digest entity removal: n distinct &name; pieces", 30000,
     [](int n) {
         // Each piece is a distinct named entity followed by a blank, so no two pieces are alike.
         QString text;
         for (int i = 0; i < n; ++i)
             text += QStringLiteral("&%1; ").arg(nameFor(i));
         return std::function<void()>([=] { g_sink = g_sink + RemoveEntityText(text).size(); });
     }},
    {"digest entity removal: n distinct &#name; pieces", 30000,
     [](int n) {
         QString text;
         // The first name comes from 0..n-1 and the second from n..2n-1, so all 2n names are
         // distinct. Each piece also mixes a doubled ampersand with an empty hexadecimal form.
         for (int i = 0; i < n; ++i)
             text += QStringLiteral("&#%1; &&#%2&#x;; ").arg(nameFor(i), nameFor(i + n));
         return std::function<void()>([=] { g_sink = g_sink + RemoveEntityText(text).size(); });
     }},
    {"cleaner: n ' class=xxxm' attributes", 4000,
     [](int n) {
         // Each piece is a whole paragraph whose unquoted class value is a distinct name ending in
         // m.
         QString text;
         for (int i = 0; i < n; ++i)
             text += QStringLiteral("<p class=%1m>Word</p>").arg(nameFor(i));
         return std::function<void()>([=] { g_sink = g_sink + ReplaceHTMLTags(text).size(); });
     }},
    {"cleaner: n distinct ' class=NAMEm' side by side", 16000,
     [](int n) {
         QString text;
         // 17576 is 26³, and nameFor(17576) is "baaa". At the default size, the second run's last
         // index is 17576 + 31999 = 49575, still below 26⁴, so every name has four letters.
         for (int i = 0; i < n; ++i)
             text += QStringLiteral(" class=%1m").arg(nameFor(17576 + i)); // four letters
         return std::function<void()>([=] { g_sink = g_sink + ReplaceHTMLTags(text).size(); });
     }},
    {"cleaner: n distinct comments holding the marker", 4000,
     [](int n) {
         QString text;
         // Each piece is a distinct comment carrying the same marker word, with text outside the
         // comment after it.
         for (int i = 0; i < n; ++i)
             text += QStringLiteral("<!-- %1 manimetatag --> word").arg(nameFor(i));
         return std::function<void()>([=] { g_sink = g_sink + ReplaceHTMLTags(text).size(); });
     }},
    {"sentence ends: n sentences sharing a 28-character prefix", 20000,
     [](int n) {
         QString text;
         for (int i = 0; i < n; ++i)
             text += QStringLiteral("The same opening of the long part %1. ").arg(nameFor(i));
         return std::function<void()>([=] { g_sink = g_sink + DivideIntoSentences(text).size(); });
     }},
    {"citation marks: n nested sup class=reference", 100000,
     [](int n) {
         // One x sits at nesting depth n: 100,000 levels at the default size, 200,000 in the
         // second run.
         const QString page = QStringLiteral("<sup class=reference>").repeated(n) + QStringLiteral("x") +
                              QStringLiteral("</sup>").repeated(n);
         return std::function<void()>([=] { g_sink = g_sink + RemoveCitationMarks(page).size(); });
     }},
    {"citation marks: n unclosed edit links", 100000,
     [](int n) {
         // Each repetition opens a span that is never closed and holds one closed inner span, so
         // the unclosed spans pile up n deep.
         const QString page = QStringLiteral("<span class=mw-editsection><span>e</span>").repeated(n);
         return std::function<void()>([=] { g_sink = g_sink + RemoveCitationMarks(page).size(); });
     }},
    {"headings: n nested h1, one end", 100000,
     [](int n) {
         const QString page = QStringLiteral("<h1>").repeated(n) + QStringLiteral("Title</h1>");
         return std::function<void()>([=] { g_sink = g_sink + PageHeadings(page).size(); });
     }},
    {"headings: n nested empty h1 of blanks", 100000,
     [](int n) {
         // Each repetition opens an h1 holding only an entity, a blank and a br, and a single end
         // tag follows all of them.
         const QString page = QStringLiteral("<h1>&nbsp; <br>").repeated(n) + QStringLiteral("</h1>");
         return std::function<void()>([=] { g_sink = g_sink + PageHeadings(page).size(); });
     }},
    {"headings: n apparatus headings", 100000,
     [](int n) {
         const QString page = QStringLiteral("<h2>See also</h2>").repeated(n);
         return std::function<void()>([=] { g_sink = g_sink + PageHeadings(page).size(); });
     }},
    {"headings: n unclosed h2 inside an unclosed nav", 100000,
     [](int n) {
         // The nav and every h2 in it stay open to the end of the page.
         const QString page = QStringLiteral("<nav>") + QStringLiteral("<h2>x").repeated(n);
         return std::function<void()>([=] { g_sink = g_sink + PageHeadings(page).size(); });
     }},
    {"page step, today's web: n nested h2 and sups, no keywords", 50000,
     [](int n) {
         // Nesting is n pairs of h2 and sup. A single h2 end tag closes the heading text, and the
         // n sup ends come after it.
         const QString page =
             QStringLiteral("<body><p>A plain sentence that is long enough to be kept here. ") +
             QStringLiteral("<h2><sup class=reference>").repeated(n) + QStringLiteral("Heading</h2>") +
             QStringLiteral("</sup>").repeated(n);
         return std::function<void()>(
             [=] { g_sink = g_sink + digestForStore(page, TextRules::TodaysWeb).headings.size(); });
     }},
    {"project file: n attributes on one element", 100000,
     [](int n) {
         // The Keywords element carries n empty attributes a0 … a(n-1), and the other elements
         // follow empty.
         QByteArray bytes = "<?xml version=\"1.0\"?><VLM><Keywords";
         for (int i = 0; i < n; ++i)
             bytes += " a" + QByteArray::number(i) + "=\"\"";
         bytes += ">x</Keywords><Article/><Sentences/><URL/></VLM>";
         return std::function<void()>([=] {
             // A fresh ProjectData for each call, so every run parses into empty data.
             ProjectData data;
             g_sink = g_sink + parseProjectFile(bytes, &data);
         });
     }},
    {"article sources: n words 'a', rows 'a a .. x' of every length", 100000,
     [](int n) {
         // Every place may start a sentence, every known length ends at white space, nothing
         // matches: the most hash look-ups a place can cost.
         auto ws = std::make_shared<Workspace>();
         // Rows take odd lengths below kLongestSourceSentence. Length 3 gives "a x", three
         // characters, and length 5 gives "a a x". Every row ends in x, which the article never
         // holds.
         for (qsizetype length = 1; length < kLongestSourceSentence; length += 2)
             ws->sentences.append(QStringLiteral("a ").repeated(length / 2) + u'x', QStringLiteral("u"));
         // The article is n copies of "a ", 2n characters in all.
         ws->setArticle(QStringLiteral("a ").repeated(n));
         // The closure shares the one workspace through the shared_ptr, which keeps it alive after
         // make returns.
         return std::function<void()>([=] { g_sink = g_sink + articleSourceAddresses(*ws).size(); });
     }},
    {"article sources: n/10 distinct rows, all of them in the article", 200000,
     [](int n) {
         auto ws = std::make_shared<Workspace>();
         QString article;
         // Rows are distinct through nameFor(i) and share 100 addresses (i % 100). The article
         // joins them with blanks, so each row appears in it once.
         for (int i = 0; i < n / 10; ++i) {
             const QString text = QStringLiteral("Sentence %1 of the page is here.").arg(nameFor(i));
             ws->sentences.append(text, QStringLiteral("https://site.example/%1").arg(i % 100));
             article += text + u' ';
         }
         ws->setArticle(article);
         return std::function<void()>([=] { g_sink = g_sink + articleSourceAddresses(*ws).size(); });
     }},
    {"RTF article: n distinct \\ansicpg code pages", 200000,
     [](int n) {
         QString rtf = QStringLiteral("{\\rtf1 ");
         // Each group names its own code page, 1000 + i, and holds one hex-escaped byte.
         for (int i = 0; i < n; ++i)
             rtf += QStringLiteral("{\\ansicpg%1 \\'e9}").arg(1000 + i);
         rtf += u'}';
         return std::function<void()>([=] { g_sink = g_sink + rtfToPlainText(rtf).size(); });
     }},
    {"line ends: n CR LF breaks", 2000000,
     [](int n) {
         const QString text = QStringLiteral("x\r\n").repeated(n);
         return std::function<void()>([=] { g_sink = g_sink + crLfToLf(text).size(); });
     }},
};

} // namespace

int main(int argc, char **argv)
{
    // atof yields 0 for a non-number. The qMax on n then still gives every case n = 1.
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    std::printf("%-58s %9s %9s %9s %9s %9s %9s %6s %6s\n", "generator", "n", "ms(n)", "ms(2n)", "MB(n)",
                "MB(2n)", "", "t×", "mem×");
    for (const Generator &g : kGenerators) {
        // Worked example: base size 20000 at scale 0.5 gives n = 10000, so the two runs use 10000
        // and 20000.
        const int n = qMax(1, int(g.size * scale));
        double ms[2] = {};
        double mb[2] = {};
        for (int k = 0; k < 2; ++k) {
            // The input is built before the peak is reset and the timer started, so building is
            // not timed. The input is resident when the peak restarts, so MB figures are the
            // process's whole peak, not the work's growth alone.
            const std::function<void()> work = g.make(n * (k + 1));
            resetPeak();
            QElapsedTimer timer;
            timer.start();
            work();
            // Wall-clock time of the single run, not thread CPU time.
            ms[k] = timer.nsecsElapsed() / 1e6;
            mb[k] = peakMegabytes();
        }
        // qMax(…, 0.001) keeps a 0 ms run, or a peak that could not be read, from dividing by
        // zero. Worked example: 10 ms at n and 41 ms at 2n print 4.10, which points to quadratic
        // work.
        std::printf("%-58s %9d %9.1f %9.1f %9.1f %9.1f %9s %6.2f %6.2f\n", g.name, n, ms[0], ms[1], mb[0],
                    mb[1], "", ms[1] / qMax(ms[0], 0.001), mb[1] / qMax(mb[0], 0.001));
        // Flushing after every row shows each result as soon as it is measured, even if a later
        // case runs long or the run is stopped.
        std::fflush(stdout);
    }
    return 0;
}
