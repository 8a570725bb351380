/*
 * Exercises a logger that sends each line to several places: a bounded list in memory, a file,
 * standard output if wanted, and an upload queue. The upload tests run a real HTTP server on a
 * loopback port in its own thread, so they mix stepped game time, which decides when a batch is
 * due, with short real sleeps that let the network catch up. The logger is a scene node, and it
 * writes its boot line as it joins the tree; that line therefore counts in the totals below. The
 * closing test covers how the upload address is chosen and joined.
 */
#include "services/debug_log.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "service_temp_dir.hpp"

namespace zorps {
namespace {

using namespace std::chrono_literals;

// The upload endpoint on loopback; keeps every batch it is sent.
class UploadServer {
public:
    // Binding happens before the thread starts, so the port is already known when base() is
    // called. The wait for is_running() keeps a test from sending too early, and the destructor
    // from calling stop() before there is a running server to stop.
    UploadServer() {
        server.Post("/zorps/api/client_log.php", [this](const httplib::Request& req, httplib::Response& res) {
            // The delay comes before the lock, so count() stays usable while a request is being
            // held, and a held batch is not counted until the delay is over.
            if (hold_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
            std::lock_guard lock(mutex);
            content_types.push_back(req.get_header_value("Content-Type"));
            // With exceptions turned off, a body that is not JSON is stored as a discarded value
            // instead of throwing on the server's thread.
            batches.push_back(nlohmann::json::parse(req.body, nullptr, false));
            res.set_content("{\"ok\":true}", "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    // stop() makes the listening call return, which lets join() finish. Destroying a thread that
    // is still joinable would end the program.
    ~UploadServer() {
        server.stop();
        thread.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port) + "/zorps/api"; }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return batches.size();
    }
    // Returns a copy made under the lock, because the server's thread may append and move the
    // vector's elements at any time. An index past the end throws.
    nlohmann::json batch(std::size_t i) {
        std::lock_guard lock(mutex);
        return batches.at(i);
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Atomic because the test's thread sets it while the server's thread reads it outside the
    // mutex.
    std::atomic<int> hold_ms{0};
    std::mutex mutex;
    std::vector<nlohmann::json> batches;
    std::vector<std::string> content_types;
};

class DebugLogTest : public ::testing::Test {
protected:
    // The tree owns the node and the returned pointer only borrows it. The boot line is written
    // during this call, so a test that needs an existing log file must create it first.
    DebugLog* make_log(std::optional<bool> remote, std::string api_base = "") {
        DebugLog::Options opt;
        opt.file = dir / "zorps_debug.log";
        opt.remote = remote;
        opt.api_base = std::move(api_base);
        opt.echo_stdout = false;
        return tree.root().add_child(std::make_unique<DebugLog>(opt));
    }
    // Steps frames (in game time) while giving the loopback server real time to answer.
    void step_frames(int frames) {
        for (int i = 0; i < frames; ++i) {
            tree.step(1);
            if (i % 20 == 0) std::this_thread::sleep_for(1ms);
        }
    }
    // Frames are stepped inside the loop because a batch that was held back goes out only on a
    // later frame. The five-second limit is real time, so a batch that never comes fails the test
    // instead of hanging it.
    bool wait_for_batches(UploadServer& srv, std::size_t n) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (srv.count() < n && std::chrono::steady_clock::now() < end) {
            tree.step(1);
            std::this_thread::sleep_for(2ms);
        }
        return srv.count() >= n;
    }

    testing::ServiceTempDir dir;
    SceneTree tree;
};

TEST(DebugLogFormat, LineLayout) {
    std::tm tm{};
    tm.tm_year = 2025 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 3;
    tm.tm_sec = 7;
    // timegm() reads the fields as UTC, so the expected text holds in every time zone only if
    // format_line() writes UTC too. Months count from 0, so 2 is March.
    const std::time_t t = timegm(&tm);
    EXPECT_EQ(DebugLog::format_line(t, 'W', "turn", "slow settle"), "[2025-03-05 14:03:07] W/turn slow settle");
    EXPECT_EQ(DebugLog::format_line(t, 'I', "boot", "a\nb"), "[2025-03-05 14:03:07] I/boot a\nb");
}

TEST_F(DebugLogTest, BootLineStdoutRingAndFile) {
    // The options are built by hand because make_log() turns the echo off, and this test needs it.
    // Capturing starts before the node is added so that the boot line is caught as well.
    DebugLog::Options opt;
    opt.file = dir / "zorps_debug.log";
    opt.remote = false;
    ::testing::internal::CaptureStdout();
    auto* log = tree.root().add_child(std::make_unique<DebugLog>(opt));
    log->warn("map", "no prebaked maps");
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(log->lines().size(), 2u);
    const std::string boot = log->lines()[0];
    EXPECT_NE(boot.find("] I/boot Zorps " + std::string(Game::VERSION) + " session=" + log->session_id() + " remote=false os=" +
                        DebugLog::os_name()),
              std::string::npos)
        << boot;
    EXPECT_EQ(boot.front(), '[');
    EXPECT_NE(log->lines()[1].find("] W/map no prebaked maps"), std::string::npos);
    EXPECT_EQ(out, log->lines()[0] + "\n" + log->lines()[1] + "\n");
    // The file is read while the logger is still alive, so each line must have reached it without
    // waiting for a close.
    EXPECT_EQ(testing::read_text(dir / "zorps_debug.log"), out);
}

TEST_F(DebugLogTest, SessionIdIsTimeAndANumberBelow99999) {
    auto* log = make_log(false);
    const std::string& s = log->session_id();
    const auto dash = s.find('-');
    ASSERT_NE(dash, std::string::npos);
    const double secs = std::stod(s.substr(0, dash));
    EXPECT_GT(secs, 1.6e9);
    EXPECT_NE(s.substr(0, dash).find('.'), std::string::npos);
    // The part after the dash runs from 0 to 99998; the part before it is a time in seconds with a
    // fraction.
    const int n = std::stoi(s.substr(dash + 1));
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 99998);
}

TEST_F(DebugLogTest, FileIsAppendedToNeverTruncated) {
    testing::write_text(dir / "zorps_debug.log", "an earlier run\n");
    auto* log = make_log(false);
    log->info("map", "one");
    const std::string text = testing::read_text(dir / "zorps_debug.log");
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the old text still comes first.
    EXPECT_EQ(text.rfind("an earlier run\n", 0), 0u);
    EXPECT_NE(text.find("I/boot"), std::string::npos);
    EXPECT_NE(text.find("I/map one\n"), std::string::npos);
}

TEST_F(DebugLogTest, FileIsKeptOpenAcrossLines) {
    auto* log = make_log(false);
    log->info("a", "first");
    // Moved away while running: later lines follow the open file, no new file appears.
    std::filesystem::rename(dir / "zorps_debug.log", dir / "moved.log");
    log->info("a", "second");
    EXPECT_FALSE(std::filesystem::exists(dir / "zorps_debug.log"));
    EXPECT_NE(testing::read_text(dir / "moved.log").find("I/a second\n"), std::string::npos);
}

TEST_F(DebugLogTest, RingKeepsTheLast400AndTheFileKeepsAll) {
    auto* log = make_log(false);
    // The boot line and these 400 make 401 lines, one more than the list holds, so the oldest is
    // dropped.
    for (int i = 1; i <= 400; ++i) log->info("t", "line " + std::to_string(i));
    ASSERT_EQ(log->lines().size(), 400u);
    EXPECT_NE(log->lines().front().find("I/t line 1"), std::string::npos);  // the boot line went first
    log->info("t", "line 401");
    EXPECT_NE(log->lines().front().find("I/t line 2"), std::string::npos);
    EXPECT_NE(log->lines().back().find("I/t line 401"), std::string::npos);
    const std::string text = testing::read_text(dir / "zorps_debug.log");
    EXPECT_NE(text.find("I/t line 1\n"), std::string::npos);
    EXPECT_NE(text.find("I/boot"), std::string::npos);
}

TEST_F(DebugLogTest, UnopenableFileStillLogs) {
    DebugLog::Options opt;
    opt.file = dir / "missing_dir_is_a_file" / "zorps_debug.log";
    // A plain file stands where the log's folder should be, so the path can be neither opened nor
    // created.
    testing::write_text(dir / "missing_dir_is_a_file", "x");
    opt.remote = false;
    opt.echo_stdout = false;
    auto* log = tree.root().add_child(std::make_unique<DebugLog>(opt));
    log->error("io", "still here");
    EXPECT_NE(log->lines().back().find("E/io still here"), std::string::npos);
}

// A log path that is no regular file (a FIFO no one reads, a folder) or cannot be opened neither
// hangs nor breaks logging: one notice on standard error, then the lines go on without the file.
TEST_F(DebugLogTest, LogFileThatIsNoRegularFileIsRefusedWithOneNotice) {
    struct Case {
        const char* name;
        std::function<std::filesystem::path(const std::filesystem::path&)> make;
    };
    int reader = -1;
    const Case cases[] = {
        {"fifo",
         [](const std::filesystem::path& d) {
             const auto p = d / "fifo.log";
             // Opening a FIFO for writing normally blocks until someone opens it for reading.
             // Without a reader, a plain open here would hang the test.
             EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0);
             return p;
         }},
        {"fifo with a reader",
         [&reader](const std::filesystem::path& d) {
             const auto p = d / "read_fifo.log";
             EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0);
             // Held open for reading for the rest of the test, so a plain open would succeed.
             reader = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
             EXPECT_GE(reader, 0);
             return p;
         }},
        {"folder",
         [](const std::filesystem::path& d) {
             const auto p = d / "folder.log";
             std::filesystem::create_directory(p);
             return p;
         }},
        {"under a file",
         [](const std::filesystem::path& d) {
             testing::write_text(d / "plain", "x");
             return d / "plain" / "zorps_debug.log";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebugLog::Options opt;
        opt.file = c.make(dir.path());
        opt.remote = false;
        opt.echo_stdout = false;
        // Each case has its own tree, so its logger is gone before the next one starts.
        SceneTree local;
        ::testing::internal::CaptureStderr();
        auto* log = local.root().add_child(std::make_unique<DebugLog>(opt));
        log->info("t", "one");
        log->info("t", "two");
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log->lines().back().find("I/t two"), std::string::npos);
        // Three lines are logged, the boot line and two more, yet the notice may appear only once.
        // It must not be repeated for each line that misses the file.
        const auto first = err.find("log file");
        EXPECT_NE(first, std::string::npos) << err;
        EXPECT_EQ(err.find("log file", first + 1), std::string::npos) << err;  // once only
    }
    if (reader >= 0) ::close(reader);
}

TEST_F(DebugLogTest, EngineLogLinesComeHereWhileInTheTree) {
    auto* log = make_log(false);
    engine_log(LogLevel::Warning, "sfx", "force-stop stuck voice key=x age=2600ms");
    EXPECT_NE(log->lines().back().find("W/sfx force-stop stuck voice key=x age=2600ms"), std::string::npos);
    // The removal is only queued here; the step carries it out, so the last log call meets a tree
    // without the logger.
    log->queue_free();
    tree.step(1);
    engine_log(LogLevel::Info, "x", "after");  // back to the default sink, no crash
}

TEST_F(DebugLogTest, WithoutUploadNothingIsQueued) {
    UploadServer srv;
    auto* log = make_log(false, srv.base());
    for (int i = 0; i < 50; ++i) log->info("t", "x");
    EXPECT_EQ(log->pending_count(), 0u);
    // Thirteen seconds of frames go past the 12-second wait, so a queue filled by mistake would
    // have been sent by now.
    step_frames(60 * 13);
    EXPECT_EQ(srv.count(), 0u);
}

TEST_F(DebugLogTest, FortyEntriesGoOnTheNextFrameAsOneBatchOfAll) {
    UploadServer srv;
    auto* log = make_log(true, srv.base());
    ::testing::internal::CaptureStdout();
    auto* game = tree.root().add_child(std::make_unique<Game>());
    ::testing::internal::GetCapturedStdout();
    // With the boot line this makes 45 entries, over the limit of 40. Logging alone sends nothing:
    // the batch leaves on the next frame and takes all 45, not just the first 40.
    for (int i = 0; i < 44; ++i) log->info("t", "entry " + std::to_string(i));
    EXPECT_EQ(log->pending_count(), 45u);  // with the boot line
    game->mode = Game::Mode::TRAINING;     // the mode at sending time counts
    tree.step(1);
    EXPECT_EQ(log->pending_count(), 0u);
    ASSERT_TRUE(wait_for_batches(srv, 1));
    const auto b = srv.batch(0);
    EXPECT_EQ(b["session"], log->session_id());
    EXPECT_EQ(b["version"], Game::VERSION);
    EXPECT_EQ(b["os"], DebugLog::os_name());
    EXPECT_EQ(b["mode"], 3);
    ASSERT_EQ(b["entries"].size(), 45u);
    EXPECT_EQ(b["entries"][0]["tag"], "boot");
    // The boot line holds index 0, so "entry 43" is at index 44.
    EXPECT_EQ(b["entries"][44]["msg"], "entry 43");
    EXPECT_EQ(b["entries"][44]["level"], "I");
    EXPECT_TRUE(b["entries"][44]["t"].is_number_integer());
    EXPECT_EQ(srv.content_types.at(0), "application/json");
    // Key order is part of the format.
    const std::string keys = b.dump();
    EXPECT_LT(keys.find("\"entries\""), keys.size());
}

TEST_F(DebugLogTest, ASingleEntryWaitsAbout12Seconds) {
    UploadServer srv;
    auto* log = make_log(true, srv.base());
    log->info("t", "lonely");
    step_frames(60 * 11 + 50);  // 11.8 s
    EXPECT_EQ(srv.count(), 0u);
    EXPECT_EQ(log->pending_count(), 2u);
    // This makes 730 frames, about 12.2 s at 60 frames a second. The boot line has waited along
    // with the single entry, so the batch holds two.
    step_frames(20);  // past 12 s
    ASSERT_TRUE(wait_for_batches(srv, 1));
    EXPECT_EQ(srv.batch(0)["entries"].size(), 2u);
}

TEST_F(DebugLogTest, QueueHoldsAtMost120AndTheBatchTakesThemAll) {
    UploadServer srv;
    auto* log = make_log(true, srv.base());
    for (int i = 0; i < 130; ++i) log->info("t", std::to_string(i));
    EXPECT_EQ(log->pending_count(), 120u);
    // The boot line and 130 entries make 131, and the queue keeps 120. The 11 oldest go, which are
    // the boot line and "0" to "9", leaving "10" in front.
    EXPECT_EQ(log->pending().front()["msg"], "10");
    tree.step(1);
    ASSERT_TRUE(wait_for_batches(srv, 1));
    EXPECT_EQ(srv.batch(0)["entries"].size(), 120u);
    EXPECT_EQ(srv.batch(0)["entries"][0]["msg"], "10");
}

TEST_F(DebugLogTest, InFlightUploadHoldsTheNextBatchBack) {
    UploadServer srv;
    srv.hold_ms = 400;
    auto* log = make_log(true, srv.base());
    // This upload is still being held by the server when the 45 entries become due. They must stay
    // queued rather than start a second request, then go together once the first has ended.
    log->flush_remote();  // the boot line, held by the server
    for (int i = 0; i < 45; ++i) log->info("t", std::to_string(i));
    tree.step(1);  // due, but in flight: skipped
    EXPECT_EQ(log->pending_count(), 45u);
    ASSERT_TRUE(wait_for_batches(srv, 2));
    EXPECT_EQ(srv.batch(0)["entries"].size(), 1u);
    EXPECT_EQ(srv.batch(1)["entries"].size(), 45u);
}

TEST_F(DebugLogTest, FailedUploadIsNotSentAgain) {
    // Nothing listens on this port once the server is gone.
    int port = 0;
    {
        UploadServer gone;
        port = gone.port;
    }
    auto* log = make_log(true, "http://127.0.0.1:" + std::to_string(port) + "/zorps/api");
    log->flush_remote();
    // The queue is emptied when the request starts, not when it succeeds. The frames that follow
    // give the failure time to come back, and the lost entry must not return.
    EXPECT_EQ(log->pending_count(), 0u);
    step_frames(30);
    EXPECT_EQ(log->pending_count(), 0u);
}

TEST_F(DebugLogTest, UploadThatCannotStartIsQueuedAgain) {
    auto* log = make_log(true, "notaurl");
    EXPECT_EQ(log->upload_url(), "notaurl/client_log.php");
    for (int i = 0; i < 3; ++i) log->info("t", std::to_string(i));
    log->flush_remote();
    // Here the request never starts, so the entries go back in their old order: the boot line
    // first, then "0" to "2". A request that starts and then fails loses its entries instead.
    EXPECT_EQ(log->pending_count(), 4u);
    EXPECT_EQ(log->pending().back()["msg"], "2");
}

TEST_F(DebugLogTest, TextThatIsNotUtf8StillUploads) {
    UploadServer srv;
    auto* log = make_log(true, srv.base());
    // These two bytes cannot occur in UTF-8, and nlohmann's dump() throws on them by default. The
    // whole batch must still arrive, boot line included.
    log->info("t", std::string("bad \xFF\xFE bytes"));
    log->flush_remote();
    ASSERT_TRUE(wait_for_batches(srv, 1));
    EXPECT_EQ(srv.batch(0)["entries"].size(), 2u);
}

TEST(ApiBase, EnvironmentThenSettingsThenDefault) {
    // The first argument wins over the second, and the built-in address is used when neither gives
    // a usable one. A trailing slash is removed, and a value with a scheme such as "javascript:"
    // is passed over.
    EXPECT_EQ(services::choose_api_base("", ""), "http://127.0.0.1:8787/zorps/api");
    EXPECT_EQ(services::choose_api_base("", "https://api.example/zorps/"), "https://api.example/zorps");
    EXPECT_EQ(services::choose_api_base("http://127.0.0.1:9/x", "https://api.example/zorps"), "http://127.0.0.1:9/x");
    EXPECT_EQ(services::choose_api_base("javascript:alert(1)", ""), "http://127.0.0.1:8787/zorps/api");
    // Exactly one slash joins the two parts, whether both sides bring one or neither does.
    EXPECT_EQ(services::join_api_url("http://h/api/", "/client_log.php"), "http://h/api/client_log.php");
    EXPECT_EQ(services::join_api_url("http://h/api", "client_log.php"), "http://h/api/client_log.php");
}

}  // namespace
}  // namespace zorps
