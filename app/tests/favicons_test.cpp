/*
 * Follows a site's icon from the links a page names to the image its tab shows. Links are scored
 * and ordered into candidate addresses, the candidates are fetched one after another over a
 * simulated network, and the first usable image is turned into a 64 by 64 PNG, then stored and
 * shown. The fetch works away from the test's thread and posts its result to a queue standing in
 * for the user-interface thread, so a test has to run the posted closure before it looks at the
 * tab or the store. The image helpers write PNG, icon and bitmap bytes by hand, so that sizes and
 * headers can be made to disagree with the data.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "fixtures/fixture_files.hpp"
#include "library/favicon_image.hpp"
#include "library/favicons.hpp"
#include "vuro/base/json_parse.hpp"
#include "vuro/http/collect.hpp"
#include "vuro/http/simulation.hpp"
#include "vuro/http/transport_slot.hpp"
#include "vuro/testing/support.hpp"

namespace favicons_test {
namespace {

using namespace pellix;
namespace http = vuro::http;
using vuro::testing::on_fresh_thread;
using vuro::testing::TempDir;

// The pixels are a repeating ramp from 0 to 250, not one colour. As 251 is prime the ramp drifts
// from row to row: a row of 64 four-byte pixels is 256 bytes, so the next one starts at 5. Shifted
// or swapped rows therefore show up in a comparison.
DecodedImage solid(std::uint32_t w, std::uint32_t h, std::uint32_t channels) {
    // Widening the first factor makes the whole product a size_t instead of a 32-bit value that
    // could wrap.
    DecodedImage image{w, h, channels, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * channels)};
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i % 251);
    return image;
}

// Takes the encoder's success for granted, so it is meant for sizes and channel counts that PNG
// can hold, such as 1 for grey and 4 for colour with alpha.
std::string png_of(std::uint32_t w, std::uint32_t h, std::uint32_t channels = 4) {
    return *library_image_encode_png(solid(w, h, channels));
}

// Icon and bitmap files store their numbers low byte first, so 24 becomes 18 00 in hexadecimal.
void put_u16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}
// The low half goes first, to match: 3000 is 0xBB8 and becomes B8 0B 00 00.
void put_u32(std::string& out, std::uint32_t v) {
    put_u16(out, v & 0xffff);
    put_u16(out, v >> 16);
}

// An icon file with one image: a PNG, or a 32-bit bitmap with its mask.
std::string ico_of(std::uint32_t side, bool png) {
    std::string image;
    if (png) {
        image = png_of(side, side);
    } else {
        // The bitmap's information header, which starts with its own length of 40 bytes.
        put_u32(image, 40);
        put_u32(image, side);
        // Inside an icon the height covers the colour rows and the mask rows together, so it is
        // twice the side.
        put_u32(image, side * 2);
        put_u16(image, 1);
        put_u16(image, 32);
        // Six zero fields, from the compression to the colour counts, fill the header up: 16 bytes
        // are written above and 24 here, 40 in all.
        for (int i = 0; i < 6; ++i) put_u32(image, 0);
        image.append(static_cast<std::size_t>(side) * side * 4, '\x80');
        // The mask has one bit for each pixel, in rows padded to four bytes. That makes side * 4
        // right for sides up to 32; the tests use 16, where two bytes of bits get two of padding.
        image.append(static_cast<std::size_t>(side) * 4, '\0');
    }
    std::string file;
    // The file header: a reserved zero, type 1 for an icon, and a count of one image.
    put_u16(file, 0);
    put_u16(file, 1);
    put_u16(file, 1);
    // Width and height have one byte each in the directory entry, so a side has to stay below 256.
    file.push_back(static_cast<char>(side));
    file.push_back(static_cast<char>(side));
    // Two single-byte fields in one go, the colour count and a reserved byte.
    put_u16(file, 0);
    put_u16(file, 1);
    put_u16(file, 32);
    put_u32(file, static_cast<std::uint32_t>(image.size()));
    // Where the image starts: 6 bytes of file header and 16 of directory entry make 22. This has
    // to change if another entry is ever written.
    put_u32(file, 22);
    return file + image;
}

TEST(FaviconImage, NormalisesEveryFormatTo64Square) {
    // Covers enlarging, an image that isn't square, both kinds of icon file, and two formats taken
    // from the fixture files. Whatever goes in, the result is decoded again to read its real size.
    const std::pair<std::string, std::string> inputs[] = {
        {"png 16", png_of(16, 16)},
        {"png grey 200x50", png_of(200, 50, 1)},
        {"ico png", ico_of(16, true)},
        {"ico bitmap", ico_of(16, false)},
        {"jpeg", std::string(*library_fixture_file("photos.example/work/ridge-1.jpg"))},
        {"gif", std::string(*library_fixture_file("ads.example/pixel.gif"))},
    };
    for (const auto& [name, bytes] : inputs) {
        auto png = library_favicon_normalize(bytes);
        ASSERT_TRUE(png) << name;
        auto decoded = library_image_decode(*png);
        ASSERT_TRUE(decoded) << name;
        EXPECT_EQ(decoded->width, 64u) << name;
        EXPECT_EQ(decoded->height, 64u) << name;
    }
    // A grey image keeps its single channel instead of being widened to colour.
    EXPECT_EQ(library_image_decode(*library_favicon_normalize(png_of(16, 16, 1)))->channels, 1u);
}

TEST(FaviconImage, A64SquarePngKeepsItsPixels) {
    // An image already at the target size must not be resampled. The decoded pixels are compared,
    // not the files, since the same pixels can be packed into different PNG bytes.
    const DecodedImage original = solid(64, 64, 4);
    auto png = library_favicon_normalize(*library_image_encode_png(original));
    ASSERT_TRUE(png);
    EXPECT_EQ(library_image_decode(*png)->pixels, original.pixels);
}

TEST(FaviconImage, RefusesOversizedAndBrokenImagesBeforeDecoding) {
    // A PNG head declaring 20000 by 1 pixels with no image data behind it.
    std::string head = png_of(1, 1);
    // A PNG has 8 bytes of signature and 8 of chunk length and type before the width, which fills
    // bytes 16 to 19 with the high byte first: 0x4e20 is 20000. The height stays 1, so a limit on
    // the number of pixels alone would let this through.
    head[16] = 0, head[17] = 0, head[18] = 0x4e, head[19] = 0x20;
    EXPECT_FALSE(library_favicon_normalize(head));
    std::string square = png_of(1, 1);
    square[18] = 0x20, square[19] = 0x00, square[22] = 0x20, square[23] = 0x00;  // 8192 x 8192 = 64 M pixels
    EXPECT_TRUE(library_image_decode(square) == std::nullopt);
    // A bitmap's 54 header bytes declaring 3000 by 3000 pixels and holding
    // none: the pixels it lacks would be decoded as black.
    std::string bitmap = "BM";
    // The 14-byte file header: the two letters, the file's size, a reserved zero and the offset of
    // the pixels. With the 40-byte information header after it, both size and offset are 54, so
    // the file ends where its pixels should begin.
    put_u32(bitmap, 54), put_u32(bitmap, 0), put_u32(bitmap, 54);
    put_u32(bitmap, 40), put_u32(bitmap, 3000), put_u32(bitmap, 3000);
    put_u16(bitmap, 1), put_u16(bitmap, 24);
    for (int i = 0; i < 6; ++i) put_u32(bitmap, 0);
    EXPECT_TRUE(library_image_decode(bitmap) == std::nullopt);
    EXPECT_FALSE(library_favicon_normalize("not an image"));
    EXPECT_FALSE(library_favicon_normalize(""));
    std::string truncated_ico = ico_of(16, true);
    // 22 of the 40 bytes are the icon's headers, so 18 bytes are left of an image that the
    // directory still gives at full length.
    truncated_ico.resize(40);
    EXPECT_FALSE(library_favicon_normalize(truncated_ico));
}

TEST(Favicons, FileNamesReplaceEachOtherCharacter) {
    // The "ü" takes two bytes in UTF-8 but becomes one underscore, so the replacement goes by
    // character and not by byte. Letters, digits, dots, hyphens and underscores stay as they are.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"example.com", "example.com"}, {"m\xc3\xbcnchen.example", "m_nchen.example"},
        {"host:8080", "host_8080"},     {"a_b", "a_b"},
        {"xn--a-1.b", "xn--a-1.b"},
    };
    for (const auto& [key, name] : cases) EXPECT_EQ(library_favicon_file_name(key), name) << key;
}

// Builds one entry as a page would report it. The values go into the JSON unescaped, so they must
// not contain quotes or backslashes.
vuro::JsonValue link(std::string href, std::string rel = "icon", std::string type = "", std::string sizes = "") {
    return *vuro::json_parse(
        fmt::format(R"({{"href":"{}","rel":"{}","type":"{}","sizes":"{}"}})", href, rel, type, sizes));
}

TEST(Favicons, LinksScoreBySize) {
    struct Case {
        vuro::JsonValue entry;
        std::optional<std::int64_t> score;
    };
    // Small icons score their side (16 gives 16, 48 gives 48), and those of 64 and more score 1000
    // minus it: 64 gives 936, 512 gives 488 and 1000 gives 0. The smallest icon that needs no
    // enlarging thus wins. Without a usable size an icon counts as 32 and a touch icon as 180,
    // hence 820. Of several sizes the best counts, and words that are no size are skipped. Vector
    // images, an address that isn't text and schemes other than http and https give no score,
    // while the ".svg" check minds the case.
    const Case cases[] = {
        {link("https://a.example/i.png"), 32},
        {link("https://a.example/t.png", "apple-touch-icon"), 820},
        {link("https://a.example/i.png", "icon", "", "any"), 32},
        {link("https://a.example/i.png", "icon", "", "16x16"), 16},
        {link("https://a.example/i.png", "icon", "", "32x32 64X64"), 936},
        {link("https://a.example/i.png", "icon", "", "512x512"), 488},
        {link("https://a.example/i.png", "icon", "", "1000x1000"), 0},
        {link("https://a.example/i.png", "icon", "", "+48x48 junk"), 48},
        {link("https://a.example/i.svg"), std::nullopt},
        {link("https://a.example/i.png", "icon", "image/svg+xml"), std::nullopt},
        {link("https://a.example/i.SVG"), 32},
        {*vuro::json_parse(R"({"href":5,"rel":"icon"})"), std::nullopt},
        {link("file:///etc/icon.png"), std::nullopt},
        {link("data:image/png;base64,iVBORw0KGgo="), std::nullopt},
        {link("ftp://a.example/i.png"), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto scored = library_favicon_link_score(c.entry, std::nullopt);
        EXPECT_EQ(scored ? std::optional(scored->score) : std::nullopt, c.score) << c.entry.find("sizes")->as_string();
    }
    // Under the fixture prefix the first path part is the scheme, so "https/a.example/f.png" is
    // turned back into the address the page meant. Fetching and storing then see the real site.
    const auto fixture = library_favicon_link_score(link("https://vuro-resource.invalid/2/https/a.example/f.png"),
                                                    "https://vuro-resource.invalid/2/");
    EXPECT_EQ(fixture->url, "https://a.example/f.png");
}

TEST(Favicons, CandidatesAreBestFirstWithTheSiteFallback) {
    const std::string answer =
        R"({"icons":[{"href":"https://a.example/16.png","rel":"icon","type":"","sizes":"16x16"},)"
        R"({"href":"https://a.example/180.png","rel":"apple-touch-icon","type":"","sizes":"180x180"},)"
        R"({"href":"https://a.example/64.png","rel":"icon","type":"","sizes":"32x32 64x64"}]})";
    // The scores are 936, 820 and 16, the first from the larger of the two sizes listed. The
    // fallback comes last and is built from the page's own address, so it keeps the port 8443.
    EXPECT_EQ(library_favicon_candidates("https://a.example:8443/page", answer, std::nullopt),
              (std::vector<std::string>{"https://a.example/64.png", "https://a.example/180.png",
                                        "https://a.example/16.png", "https://a.example:8443/favicon.ico"}));
    // Text that isn't JSON, a missing list, a list of the wrong type and trailing characters all
    // count as no links at all, which leaves the site's own icon to try.
    for (std::string_view broken : {"not json", "{}", R"({"icons":{}})", R"({"icons":[]} x)"}) {
        EXPECT_EQ(library_favicon_candidates("http://b.example/x", broken, std::nullopt),
                  (std::vector<std::string>{"http://b.example/favicon.ico"}))
            << broken;
    }
    // A local file has no site to ask, so there isn't even a fallback.
    EXPECT_TRUE(library_favicon_candidates("file:///tmp/x.html", "{}", std::nullopt).empty());
    const std::string same_low = R"({"icons":[{"href":"https://c.example/favicon.ico","rel":"icon","sizes":"16x16"}]})";
    // The page's last candidate is the fallback address itself, so it is listed once.
    EXPECT_EQ(library_favicon_candidates("https://c.example/", same_low, std::nullopt).size(), 1u);
    const std::string same_high = R"({"icons":[{"href":"https://c.example/favicon.ico","rel":"icon","sizes":"64x64"},)"
                                  R"({"href":"https://c.example/s.png","rel":"icon","sizes":"16x16"}]})";
    // Here the same address scores 936 and comes first, with s.png at 16 behind it. The fallback
    // is still added after s.png, which makes three entries.
    EXPECT_EQ(library_favicon_candidates("https://c.example/", same_high, std::nullopt).size(), 3u);

    // A page naming thousands of icons has its best few tried, then the site's own.
    std::string many = R"({"icons":[)";
    // Number 4000 alone is 64 pixels wide and the rest tie at 16, so the result shows both that
    // the best one is found deep in the list and how ties are settled.
    for (int i = 0; i < 5000; ++i) {
        many += fmt::format(R"({}{{"href":"https://d.example/{}.png","rel":"icon","sizes":"{}"}})", i ? "," : "", i,
                            i == 4000 ? "64x64" : "16x16");
    }
    many += "]}";
    const auto tried = library_favicon_candidates("https://d.example/", many, std::nullopt);
    ASSERT_EQ(tried.size(), kFaviconLinkCandidates + 1);
    EXPECT_EQ(tried.front(), "https://d.example/4000.png");
    // Links with equal scores keep the order of the page, so number 0 leads the many that tie.
    EXPECT_EQ(tried[1], "https://d.example/0.png");
    EXPECT_EQ(tried.back(), "https://d.example/favicon.ico");
}

TEST(Favicons, StoreReadsOncePerSiteAndClearsEverything) {
    on_fresh_thread([] {
        TempDir cache;
        auto store = std::make_shared<FaviconStore>(cache.path());
        // Looking a site up reads the disk once and remembers the answer, including that there was
        // none.
        EXPECT_FALSE(store->for_url("https://a.example/"));
        store->write("a.example", "PNG");
        EXPECT_FALSE(store->for_url("https://a.example/x"));  // the miss stays cached
        EXPECT_TRUE(std::filesystem::exists(cache.path() / "favicons" / "a.example.png"));

        // A second store on the same folder has no remembered miss, so it finds the file that the
        // first one wrote.
        auto fresh = std::make_shared<FaviconStore>(cache.path());
        ASSERT_TRUE(fresh->for_url("https://www.a.example/"));
        EXPECT_EQ(**fresh->for_url("https://a.example/"), "PNG");
        const auto before = fresh->generation().get_untracked();
        // Clearing drops the remembered icons together with the folder, and raises the generation
        // so that whoever watches it knows to look again.
        fresh->clear_all();
        EXPECT_EQ(fresh->generation().get_untracked(), before + 1);
        EXPECT_FALSE(fresh->for_url("https://a.example/"));
        EXPECT_FALSE(std::filesystem::exists(cache.path() / "favicons"));

        // Without a cache folder there is no path to write to, and lookups come back empty instead
        // of failing.
        auto nowhere = std::make_shared<FaviconStore>(std::nullopt);
        EXPECT_FALSE(nowhere->path("a.example"));
        EXPECT_FALSE(nowhere->for_url("https://a.example/"));
        EXPECT_FALSE(nowhere->for_url("about:blank"));
    });
}

// Collects what the fetch posts to the user-interface thread.
struct MainQueue {
    // Guards the queue, which the fetch fills from its own thread while the test empties it.
    std::mutex lock;
    std::condition_variable ready;
    std::deque<vuro::OnceFn<void()>> posted;

    // The returned function keeps a plain pointer to this queue, so the queue has to outlive
    // whatever may still post to it.
    vuro::SharedFn<void(vuro::OnceFn<void()>)> poster() {
        return [this](vuro::OnceFn<void()> f) {
            std::lock_guard guard(lock);
            posted.push_back(std::move(f));
            ready.notify_all();
        };
    }
    // Runs one posted closure; false when none came in time.
    bool run_one() {
        std::unique_lock guard(lock);
        // The condition is checked before waiting as well, so a closure posted earlier is found at
        // once and a false wake-up isn't taken for one.
        if (!ready.wait_for(guard, std::chrono::seconds(10), [&] { return !posted.empty(); })) return false;
        auto f = std::move(posted.front());
        posted.pop_front();
        // The closure runs without the lock. It may post again itself, which would otherwise block
        // on a mutex this thread already holds.
        guard.unlock();
        f();
        return true;
    }
};

// Joins a simulated network, a client that uses it and the queue for results. Two answers are set
// up: "/good.png" returns the given bytes and "/favicon.ico" is not found. A test that needs
// "/bad.png" to behave in some special way adds a handler for it. The fixture has to stay alive
// while a fetch runs, because the fetch posts into its queue.
struct FetchFixture {
    // A slot of its own, so the simulation serves only clients built here and not the process-wide
    // one.
    std::shared_ptr<http::TransportSlot> slot = http::http_transport_slot_new();
    std::shared_ptr<http::HttpSimulation> network;
    MainQueue main;
    // Told when the site's own "/favicon.ico", always the last candidate, is asked for.
    std::shared_ptr<MainQueue> fallback_asked = std::make_shared<MainQueue>();

    explicit FetchFixture(std::string icon_bytes,
                          std::shared_ptr<http::HttpSimulation> on = http::HttpSimulation::create())
        : network(std::move(on)) {
        // Requests without a handler are intercepted too, so none reaches a real network. That is
        // also why "/bad.png" fails when a test adds nothing for it.
        network->set_intercept_all(true);
        network->add_http_handler(
            [](std::string_view, std::string_view url) { return url.ends_with("/favicon.ico"); },
            [asked =
                 fallback_asked](http::TransportRequest) -> std::expected<http::SimulatedResponse, http::HttpError> {
                // The closure is empty, as its arrival is the whole message: run_one() on this
                // queue becomes a wait for the request.
                asked->poster()([] {});
                http::SimulatedResponse response;
                response.status = 404;
                return response;
            });
        network->add_http_handler(
            [](std::string_view, std::string_view url) { return url.ends_with("/good.png"); },
            [icon_bytes](http::TransportRequest) -> std::expected<http::SimulatedResponse, http::HttpError> {
                http::SimulatedResponse response;
                // The status is left at its default, and the bytes arrive as a single chunk.
                response.chunks.emplace_back(icon_bytes.begin(), icon_bytes.end());
                return response;
            });
        http::http_install_simulation(*slot, network);
    }
    FaviconFetcher fetcher() {
        http::HttpClientConfig config;
        config.transport_slot = slot;
        return {http::http_client_build(std::move(config)), main.poster()};
    }
};

// A tab with no icon yet that shows one address throughout.
FaviconTab tab_showing(std::string url, bool is_private = false) {
    // The address is a function rather than a text, because the store asks again when an icon
    // arrives to see whether the tab is still on that site.
    return {vuro::signal_new_root<std::optional<FaviconBytes>>(std::nullopt), [url = std::move(url)] { return url; },
            is_private};
}

// The unusable icon claims 64 pixels and scores 936 against 32, so it is asked for first. A test
// that ends up with the good one has therefore also passed over a failure.
constexpr std::string_view kAnswer = R"({"icons":[{"href":"https://a.example/bad.png","rel":"icon","sizes":"64x64"},)"
                                     R"({"href":"https://a.example/good.png","rel":"icon","sizes":"32x32"}]})";

TEST(Favicons, PageLoadFetchesTheFirstUsableCandidateAndShowsIt) {
    on_fresh_thread([] {
        TempDir cache;
        FetchFixture net(png_of(16, 16));
        auto store = std::make_shared<FaviconStore>(cache.path());
        FaviconTab tab = tab_showing("https://a.example/page");
        // Returns while the fetch is still under way. The tab and the store change only when the
        // posted closure is run.
        store->page_loaded(tab, "https://a.example/page", kAnswer, std::nullopt, net.fetcher());
        ASSERT_TRUE(net.main.run_one());
        const auto icon = tab.icon.get_untracked();
        ASSERT_TRUE(icon && *icon);
        EXPECT_EQ(library_image_decode(**icon)->width, 64u);
        // Another page of the same site gets the same bytes from the store, with no fetch of its
        // own.
        EXPECT_EQ(**store->for_url("https://a.example/other"), **icon);
        EXPECT_EQ(store->generation().get_untracked(), 1u);
        EXPECT_TRUE(std::filesystem::exists(cache.path() / "favicons" / "a.example.png"));
        EXPECT_EQ(net.network->attempts("GET", "https://a.example/bad.png"), 1u);

        // Stored now: the next load shows it without fetching.
        FaviconTab second = tab_showing("https://a.example/");
        store->page_loaded(second, "https://a.example/", kAnswer, std::nullopt, net.fetcher());
        // No closure is run before this check: a stored icon is set during page_loaded() itself.
        // The count below stays at 1 to show that nothing was asked for again.
        EXPECT_TRUE(second.icon.get_untracked());
        EXPECT_EQ(net.network->attempts("GET", "https://a.example/good.png"), 1u);
    });
}

TEST(Favicons, ALateIconIsStoredButNotShownInATabThatMovedOn) {
    on_fresh_thread([] {
        TempDir cache;
        FetchFixture net(png_of(16, 16));
        auto store = std::make_shared<FaviconStore>(cache.path());
        // The text is shared with the tab's address function, so the test can move the tab to
        // another site while the icon is still on its way.
        auto shown = std::make_shared<std::string>("https://a.example/page");
        FaviconTab tab{vuro::signal_new_root<std::optional<FaviconBytes>>(std::nullopt), [shown] { return *shown; }};
        store->page_loaded(tab, "https://a.example/page", kAnswer, std::nullopt, net.fetcher());
        *shown = "https://b.example/";
        ASSERT_TRUE(net.main.run_one());
        // The icon belongs to a.example and the tab now shows b.example. The icon is kept for its
        // own site, as the work is done, but not put into the tab.
        EXPECT_FALSE(tab.icon.get_untracked());
        EXPECT_TRUE(store->for_url("https://a.example/"));
    });
}

// The folder's file names are the sites: a private tab's icon leaves none,
// and no other tab is shown it.
TEST(Favicons, APrivateTabsIconIsShownInItAlone) {
    on_fresh_thread([] {
        TempDir cache;
        FetchFixture net(png_of(16, 16));
        auto store = std::make_shared<FaviconStore>(cache.path());
        FaviconTab tab = tab_showing("https://a.example/page", true);
        store->page_loaded(tab, "https://a.example/page", kAnswer, std::nullopt, net.fetcher());
        ASSERT_TRUE(net.main.run_one());
        EXPECT_TRUE(tab.icon.get_untracked());
        EXPECT_FALSE(std::filesystem::exists(cache.path() / "favicons"));
        EXPECT_FALSE(store->for_url("https://a.example/"));
        // An unchanged generation means that other tabs aren't told to look for a new icon either.
        EXPECT_EQ(store->generation().get_untracked(), 0u);
    });
}

TEST(Favicons, ACandidateSilentForEightSecondsIsPassedOver) {
    on_fresh_thread([] {
        TempDir cache;
        // Time moves only when the test says so, which lets it stop one millisecond short of the
        // limit without any real waiting.
        auto clock = std::make_shared<http::ManualClock>();
        FetchFixture net(png_of(16, 16), http::HttpSimulation::with_clock(clock));
        net.network->add_http_handler(
            [](std::string_view, std::string_view url) { return url.ends_with("/bad.png"); },
            [](http::TransportRequest) -> std::expected<http::SimulatedResponse, http::HttpError> {
                http::SimulatedResponse response;
                // Far longer than the eight seconds allowed, so it is the limit and not the answer
                // that ends this request.
                response.delay = std::chrono::minutes(5);
                return response;
            });
        auto store = std::make_shared<FaviconStore>(cache.path());
        FaviconTab tab = tab_showing("https://a.example/");
        store->page_loaded(tab, "https://a.example/", kAnswer, std::nullopt, net.fetcher());
        const auto asked = [&](std::string_view url) { return net.network->attempts("GET", url); };
        // The simulation's answers are jobs due at once on its clock.
        const auto settle = [&](const auto& done) {
            // This deadline is in real time, since the fetch runs on another thread and has to be
            // given a chance to act. Advancing the manual clock by zero runs the jobs already due
            // without using up any of the eight seconds measured below.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!done() && std::chrono::steady_clock::now() < deadline) {
                clock->advance(std::chrono::nanoseconds(0));
                std::this_thread::yield();
            }
            return done();
        };
        // The request has to be out before the clock moves, or the eight seconds would not be
        // counted from its start.
        ASSERT_TRUE(settle([&] { return asked("https://a.example/bad.png") == 1; }));
        // 7999 ms are still within the limit and the next candidate isn't asked for. The one
        // millisecond added below completes the eight seconds.
        clock->advance(std::chrono::milliseconds(7999));
        EXPECT_EQ(asked("https://a.example/good.png"), 0u);
        clock->advance(std::chrono::milliseconds(1));
        ASSERT_TRUE(settle([&] {
            // The fetch's thread may be adding to the queue at this moment, so even looking at it
            // needs the lock.
            std::lock_guard guard(net.main.lock);
            return !net.main.posted.empty();
        }));
        ASSERT_TRUE(net.main.run_one());
        EXPECT_EQ(asked("https://a.example/good.png"), 1u);
        EXPECT_TRUE(tab.icon.get_untracked());
    });
}

// A candidate that sends a byte now and then, never eight seconds apart, is
// given up once it has taken half a minute, where it held its fetch, and a
// connection, for as long as the server kept it up: a page reloading itself
// piled up one such connection a load.
TEST(Favicons, ACandidateThatOnlyTricklesInIsGivenUpAfterHalfAMinute) {
    on_fresh_thread([] {
        TempDir cache;
        auto clock = std::make_shared<http::ManualClock>();
        FetchFixture net(png_of(16, 16), http::HttpSimulation::with_clock(clock));
        net.network->set_bandwidth(100);
        net.network->add_http_handler(
            [](std::string_view, std::string_view url) { return url.ends_with("/bad.png"); },
            [](http::TransportRequest) -> std::expected<http::SimulatedResponse, http::HttpError> {
                http::SimulatedResponse response;
                // 100,000 bytes in small pieces are far more than the bandwidth set above lets
                // through in half a minute. As the pieces keep coming, the limit on silence
                // doesn't end the request, and only the limit on its whole duration can.
                for (int i = 0; i < 1000; ++i) response.chunks.emplace_back(100, 'x');
                return response;
            });
        auto store = std::make_shared<FaviconStore>(cache.path());
        FaviconTab tab = tab_showing("https://a.example/");
        store->page_loaded(tab, "https://a.example/", kAnswer, std::nullopt, net.fetcher());
        const auto asked = [&](std::string_view url) { return net.network->attempts("GET", url); };
        // Going second by second lets the pieces arrive on the way; one jump of 29 seconds could
        // look like silence. The first candidate is still being read after this, and the thirtieth
        // second, added below, ends it.
        for (int second = 0; second < 29; ++second) clock->advance(std::chrono::seconds(1));
        EXPECT_EQ(asked("https://a.example/bad.png"), 1u);
        EXPECT_EQ(asked("https://a.example/good.png"), 0u);
        clock->advance(std::chrono::seconds(1));
        EXPECT_EQ(asked("https://a.example/good.png"), 1u);
        // The next one comes as slowly, and is whole in a second or two.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const auto posted = [&] {
            std::lock_guard guard(net.main.lock);
            return !net.main.posted.empty();
        };
        // Each turn gives the simulated network one more second, while the real deadline keeps the
        // loop from running on if nothing is ever posted.
        while (!posted() && std::chrono::steady_clock::now() < deadline) {
            clock->advance(std::chrono::seconds(1));
            std::this_thread::yield();
        }
        ASSERT_TRUE(net.main.run_one());
        EXPECT_TRUE(tab.icon.get_untracked());
    });
}

TEST(Favicons, UnusableCandidatesChangeNothing) {
    on_fresh_thread([] {
        TempDir cache;
        // One byte over the size limit, and no image either, so the second link fails as well.
        FetchFixture net(std::string(kFaviconByteLimit + 1, 'x'));
        auto store = std::make_shared<FaviconStore>(cache.path());
        FaviconTab tab = tab_showing("https://a.example/");
        store->page_loaded(tab, "https://a.example/", kAnswer, std::nullopt, net.fetcher());
        // Every candidate is tried: the two links and the fallback.
        ASSERT_TRUE(net.fallback_asked->run_one());
        EXPECT_EQ(net.network->attempts("GET", "https://a.example/favicon.ico"), 1u);
        // A result is posted only when there is an icon to show, so a fetch that fails throughout
        // leaves the queue empty and the generation at 0.
        EXPECT_TRUE(net.main.posted.empty());
        EXPECT_FALSE(tab.icon.get_untracked());
        EXPECT_EQ(store->generation().get_untracked(), 0u);
    });
}

TEST(Favicons, APageWithoutAHostClearsTheTabIcon) {
    on_fresh_thread([] {
        auto store = std::make_shared<FaviconStore>(std::nullopt);
        // The tab starts out with an icon, as otherwise its being cleared could not be told from
        // nothing having happened.
        FaviconTab tab{vuro::signal_new_root<std::optional<FaviconBytes>>(std::make_shared<const std::string>("x")),
                       [] { return std::string("about:blank"); }};
        MainQueue main;
        // "about:blank" has no site, so there is nothing to fetch and the client goes unused. The
        // icon is cleared within the call, which is why no posted closure has to be run first.
        store->page_loaded(tab, "about:blank", "{}", std::nullopt, {http::http_global_client(), main.poster()});
        EXPECT_FALSE(tab.icon.get_untracked());
    });
}

}  // namespace
}  // namespace favicons_test
