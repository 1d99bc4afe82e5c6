// Reading list texts: hosts files, what is counted, line endings.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "support.hpp"
#include "vuro/testing/support.hpp"

namespace pellix::adblock {
namespace filter_set_test {
namespace {

using testing::blocks;

TEST(FilterSet, HostsFiles) {
    FilterSet set;
    // Line endings are mixed on purpose, and the "# two" after the hosts must be cut off and not
    // read as more names.
    ParseCounts counts = set.add_filter_list(
        "# a hosts file\r\n"
        "0.0.0.0 a.com b.com # two\r\n"
        "127.0.0.1 localhost\r\n"
        "::1 ip6-localhost\n"
        "bare.com\n"
        ":: x.org\n"
        "bad line here\n"
        "192.168.0.1 y.com\n"
        "0.0.0.0 exa$mple.com\n",
        FilterFormat::hosts);
    // The lines are those of a.com with b.com, bare.com and x.org. A line naming two hosts counts
    // once, and a name without an address is accepted.
    EXPECT_EQ(counts.network, 3u);  // lines with kept hosts
    EXPECT_EQ(counts.ignored, 2u);  // only local names
    // These are a line of several words with no address, an address that is not one used for
    // blocking, and a name with a character no host may have.
    EXPECT_EQ(counts.unsupported, 3u);
    Engine e = Engine::from_filter_set(set);
    // sub.b.com is in no line: an entry covers the subdomains of its host, while notbare.com below
    // shows that it does not cover names that merely end the same.
    for (const char* url : {"https://a.com/", "https://sub.b.com/x", "https://bare.com/", "https://x.org/"})
        EXPECT_TRUE(blocks(e, url)) << url;
    for (const char* url : {"https://localhost/", "https://y.com/", "https://notbare.com/"})
        EXPECT_FALSE(blocks(e, url)) << url;
    // A host entry stops a page of that host too.
    EXPECT_TRUE(blocks(e, "https://a.com/", "https://a.com/", "document"));
}

TEST(FilterSet, CountsWhatItKeeps) {
    FilterSet set;
    ParseCounts counts = set.add_filter_list(
        "[Adblock Plus 2.0]\n! Title: fixture\n\n||a.com^\n||b.com^$script\n##.ad\nx.com##.y\n"
        "||c.com^$popup\n||d.com^$removeparam=x\n||e.com^$nonsense\n||f.com^$csp=default-src 'none'\n",
        FilterFormat::standard);
    // The four counts add up to eight, the ten non-empty lines less the header and the title.
    EXPECT_EQ(counts.network, 2u);
    EXPECT_EQ(counts.cosmetic, 2u);
    EXPECT_EQ(counts.ignored, 2u);
    EXPECT_EQ(counts.unsupported, 2u);
    EXPECT_TRUE(set.add_filter("||g.com^"));
    EXPECT_FALSE(set.add_filter("||h.com^$nonsense"));
    // The result tells whether a rule was kept, so a comment gives false just as an unknown option
    // does.
    EXPECT_FALSE(set.add_filter("! comment"));
}

TEST(FilterSet, SeveralListsMakeOneEngine) {
    FilterSet set;
    set.add_filter_list("||a.com^", FilterFormat::standard);
    set.add_filter_list("0.0.0.0 b.com", FilterFormat::hosts);
    set.add_filter_list("@@||a.com/ok^", FilterFormat::standard);
    Engine e = Engine::from_filter_set(set);
    EXPECT_TRUE(blocks(e, "https://a.com/x"));
    EXPECT_TRUE(blocks(e, "https://b.com/x"));
    // The exception arrives last, in a list of its own, and still cancels a block from the first
    // list.
    EXPECT_FALSE(blocks(e, "https://a.com/ok/x"));
}

// The command-line tool: one decision per request line, a summary on
// standard error.
TEST(CheckTool, PrintsOneDecisionPerRequest) {
    // A folder of its own, so that runs side by side do not share files.
    const vuro::testing::TempDir dir;
    std::string list = dir.file("list.txt").string();
    std::string requests = dir.file("requests.tsv").string();
    std::string out = dir.file("out.txt").string();
    std::string err = dir.file("err.txt").string();
    std::ofstream(list) << "||ads.com^\n@@||ads.com/ok^\n||force.com^$important\n@@||force.com^\n";
    // Fields are separated by tabs: address, page, type. The last request leaves its page empty.
    std::ofstream(requests) << "https://ads.com/x.js\thttps://page.com/\tscript\n"
                               "https://ads.com/ok/x.js\thttps://page.com/\tscript\n"
                               "https://force.com/x\thttps://page.com/\timage\n"
                               "not a url\thttps://page.com/\tscript\n"
                               "https://clean.com/\t\tdocument\n";
    std::string command =
        std::string(PELLIX_ADBLOCK_CHECK) + " " + list + " < " + requests + " > " + out + " 2> " + err;
    // A status of zero also shows that the unparsable request does not make the tool fail.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream result(out);
    std::string text((std::istreambuf_iterator<char>(result)), std::istreambuf_iterator<char>());
    // In order: blocked, excepted, important over its exception, unparsable, and matched by no
    // rule. The unparsable address still gets its 0, so output lines stay in step with request
    // lines.
    EXPECT_EQ(text, "1\n0\n1\n0\n0\n");
    std::ifstream summary(err);
    std::string line;
    std::getline(summary, line);
    // Timings differ from run to run, so only the labels are checked.
    EXPECT_NE(line.find("median"), std::string::npos) << line;
    EXPECT_NE(line.find("p99"), std::string::npos) << line;
}

}  // namespace
}  // namespace filter_set_test
}  // namespace pellix::adblock
