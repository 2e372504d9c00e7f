// The search for the link cable on its own: no window, no virtual unit. Every port is a
// pseudo-terminal whose far end this test plays, or a device that cannot be opened.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/CableScan.h"
#include "link/PtyPair.h"
#include "link/WaitFor.h"
#include "link/SerialPort.h"

using namespace gyvar;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Long enough that a far end on a loaded machine answers in time; each silent or talking port
// costs one of these.
constexpr int kReadTimeoutMs = 1000;
const Bytes kProbe{0xFA, 0x44};

// The far end of one pseudo-terminal: it notes the probe and answers it with `reply` (a silent port
// answers nothing).
class FarEnd {
public:
    explicit FarEnd(Bytes reply) : reply_(std::move(reply))
    {
        thread_ = std::thread([this] {
            Bytes got;
            while (!done_ && got.size() < kProbe.size()) {
                const Bytes part = pty_.read(kProbe.size() - got.size(), 20ms);
                got.insert(got.end(), part.begin(), part.end());
            }
            if (got != kProbe) return;
            probed_ = true;
            if (!reply_.empty()) pty_.write(reply_);
        });
    }
    ~FarEnd()
    {
        done_ = true;
        thread_.join();
    }
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;

    const std::string& device() const { return pty_.slavePath(); }
    bool probed() const { return probed_; }

private:
    test::PtyPair pty_;
    Bytes reply_;
    std::atomic<bool> done_{false};
    std::atomic<bool> probed_{false};
    std::thread thread_;
};

enum class Port {
    Answers,  // "V-": holds the answer byte
    Talks,    // bytes, but never the answer byte
    Silent,
    Missing,  // no such device
    Busy,     // held open by another program
};

// The ports of one case, numbered from 1 in the order given.
class Bench {
public:
    explicit Bench(const std::vector<Port>& kinds)
    {
        for (const Port kind : kinds) {
            switch (kind) {
            case Port::Answers: add(Bytes{'V', '-'}); break;
            case Port::Talks: add(Bytes{'V', 'O', 'Q'}); break;
            case Port::Silent: add(Bytes{}); break;
            case Port::Missing:
                farEnds_.push_back(nullptr);
                devices_.push_back("/dev/gyvar-no-such-device-" + std::to_string(devices_.size() + 1));
                break;
            case Port::Busy: {
                busy_.push_back(std::make_unique<test::PtyPair>());
                holders_.push_back(std::make_unique<SerialPort>());
                holders_.back()->setPort(1, busy_.back()->slavePath());
                farEnds_.push_back(nullptr);
                devices_.push_back(busy_.back()->slavePath());
                break;
            }
            }
        }
    }

    PortNumbers numbers() const { return PortNumbers(devices_); }
    const std::string& device(int n) const { return devices_.at(static_cast<std::size_t>(n - 1)); }
    // Null where the port has no far end of ours (missing, busy).
    const FarEnd* farEnd(int n) const { return farEnds_.at(static_cast<std::size_t>(n - 1)).get(); }
    int count() const { return static_cast<int>(devices_.size()); }

private:
    void add(Bytes reply)
    {
        farEnds_.push_back(std::make_unique<FarEnd>(std::move(reply)));
        devices_.push_back(farEnds_.back()->device());
    }

    std::vector<std::unique_ptr<test::PtyPair>> busy_;
    std::vector<std::unique_ptr<SerialPort>> holders_;
    std::vector<std::unique_ptr<FarEnd>> farEnds_;
    std::vector<std::string> devices_;
};

ScanSettings quickSettings()
{
    ScanSettings s;
    s.readTimeoutMs = kReadTimeoutMs;
    s.pause = 0ms;
    return s;
}

std::vector<int> upTo(int last)
{
    std::vector<int> out;
    for (int n = 1; n <= last; ++n) out.push_back(n);
    return out;
}

struct ScanCase {
    const char* name;
    std::vector<Port> ports;
    int found;                  // 0: none
    std::vector<int> failures;  // numbers of the ports that could not be used
    std::vector<int> refused;   // among them, those the pilot can act on
};

class CableScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(CableScanTest, FindsTheAnsweringPortAndTellsWhyOthersFailed)
{
    const ScanCase& c = GetParam();
    Bench bench(c.ports);
    std::vector<int> progress;
    ScanHooks hooks;
    hooks.progress = [&](int n) { progress.push_back(n); };

    const ScanResult r = CableScan(hooks).run(bench.numbers(), quickSettings());

    EXPECT_EQ(r.port, c.found);
    EXPECT_EQ(r.found(), c.found != 0);
    EXPECT_EQ(r.device, c.found != 0 ? bench.device(c.found) : std::string());
    EXPECT_FALSE(r.stopped);
    // Every number is reported in order, the empty ones past the list too, up to the one that answered.
    EXPECT_EQ(progress, upTo(c.found != 0 ? c.found : PortNumbers::kCount));

    std::vector<int> failed;
    for (const ProbeResult& f : r.failures) {
        EXPECT_EQ(f.outcome, ProbeOutcome::Failed);
        for (int n = 1; n <= bench.count(); ++n)
            if (bench.device(n) == f.device) failed.push_back(n);
    }
    EXPECT_EQ(failed, c.failures);
    std::vector<int> refused;
    for (const ProbeResult& f : r.refused())
        for (int n = 1; n <= bench.count(); ++n)
            if (bench.device(n) == f.device) refused.push_back(n);
    EXPECT_EQ(refused, c.refused);

    // Each port up to the answering one was probed; none after it.
    const int last = c.found != 0 ? c.found : bench.count();
    for (int n = 1; n <= bench.count(); ++n) {
        if (const FarEnd* end = bench.farEnd(n)) {
            if (n <= last) EXPECT_TRUE(test::waitFor([&] { return end->probed(); }, 5s)) << "port " << n;
            else EXPECT_FALSE(end->probed()) << "port " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ports, CableScanTest,
    ::testing::Values(
        ScanCase{"AnswerOnTheFirstPort", {Port::Answers}, 1, {}, {}},
        ScanCase{"AnswerAfterSilentAndTalkingPorts", {Port::Silent, Port::Talks, Port::Answers}, 3, {}, {}},
        ScanCase{"FirstAnswerWins", {Port::Answers, Port::Answers}, 1, {}, {}},
        ScanCase{"MissingAndBusyPassedOnTheWay", {Port::Missing, Port::Busy, Port::Answers}, 3, {1, 2}, {2}},
        ScanCase{"NothingAnswers", {Port::Silent, Port::Missing, Port::Talks}, 0, {2}, {}},
        ScanCase{"OnlyABusyPort", {Port::Busy}, 0, {1}, {1}},
        ScanCase{"NoPortsAtAll", {}, 0, {}, {}}),
    [](const ::testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.name); });

// Another program's serial device, as a terminal program leaves it: 9600 baud, seven data bits,
// even parity, one stop bit (a pseudo-terminal keeps only the speed of these), the terminal's own
// line handling on. Held by a second process that
// plays the program; this one keeps the far end to see what reaches the line.
class HeldDevice {
public:
    HeldDevice()
    {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
        path_ = name;
        termios t{};
        ::tcgetattr(slave_, &t);
        ::cfsetispeed(&t, B9600);
        ::cfsetospeed(&t, B9600);
        t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARODD | CSTOPB)) | CS7 | PARENB;
        ::tcsetattr(slave_, TCSANOW, &t);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) throw std::runtime_error("pipe failed");
        child_ = ::fork();
        if (child_ == 0) {
            // The other program holds the device only, as a terminal program would.
            ::close(master_);
            ::close(ready[0]);
            ::close(release_[1]);
            char c = 1;
            [[maybe_unused]] auto w = ::write(ready[1], &c, 1);
            [[maybe_unused]] auto r = ::read(release_[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char c = 0;
        [[maybe_unused]] auto r = ::read(ready[0], &c, 1);
        ::close(ready[0]);
        // Only the other program holds it: this process lets go of its own copy.
        ::tcgetattr(slave_, &settings_);
        ::close(slave_);
        slave_ = -1;
    }
    ~HeldDevice()
    {
        ::close(release_[1]);
        if (child_ > 0) ::waitpid(child_, nullptr, 0);
        ::close(master_);
    }
    const std::string& path() const { return path_; }
    pid_t holder() const { return child_; }
    const termios& settingsAtStart() const { return settings_; }
    // The line settings now, read through the far end (this process holds no copy of the device).
    termios settingsNow() const
    {
        termios t{};
        ::tcgetattr(master_, &t);
        return t;
    }
    std::size_t bytesOnTheLine() const
    {
        std::uint8_t buf[64];
        std::size_t n = 0;
        for (ssize_t r; (r = ::read(master_, buf, sizeof buf)) > 0;) n += static_cast<std::size_t>(r);
        return n;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    int release_[2] = {-1, -1};
    pid_t child_ = -1;
    std::string path_;
    termios settings_{};
};

bool sameSettings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b) &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A device another program holds open is passed over like one that refused to open: named with
// its holder, not a byte sent, its line settings as they were.
TEST(CableScanForeignDeviceTest, DeviceHeldByAnotherProgramIsLeftAlone)
{
    HeldDevice held;
    FarEnd answering(Bytes{'V', '-'});
    const PortNumbers numbers({held.path(), answering.device()});
    const ScanResult r = CableScan({}).run(numbers, quickSettings());
    EXPECT_EQ(r.port, 2);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0].device, held.path());
    EXPECT_EQ(r.failures[0].error, EBUSY);
    EXPECT_NE(r.failures[0].message.find("in use by "), std::string::npos) << r.failures[0].message;
    EXPECT_NE(r.failures[0].message.find("(" + std::to_string(held.holder()) + ")"), std::string::npos)
        << r.failures[0].message;
    EXPECT_EQ(r.refused().size(), 1u);
    EXPECT_EQ(held.bytesOnTheLine(), 0u);
    EXPECT_TRUE(sameSettings(held.settingsNow(), held.settingsAtStart()));
    const termios now = held.settingsNow();
    EXPECT_EQ(::cfgetospeed(&now), B9600);
    EXPECT_NE(now.c_lflag & ICANON, 0u);  // still the terminal program's line handling
}

// A port the pilot may not open is named among the refused, so the window can say why.
TEST(CableScanPermissionTest, PortWithoutPermissionIsRefused)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root opens the device whatever its mode";
    test::PtyPair pty;
    ASSERT_EQ(::chmod(pty.slavePath().c_str(), 0), 0);
    const ScanResult r = CableScan({}).run(PortNumbers({pty.slavePath()}), quickSettings());
    ASSERT_EQ(r.refused().size(), 1u);
    EXPECT_EQ(r.refused().front().error, EACCES);
    EXPECT_EQ(r.refused().front().device, pty.slavePath());
    EXPECT_FALSE(r.found());
}

// The window asks to stop when it is closing; the request reaches the scan through the pump, and
// no port is probed after it.
struct StopCase {
    const char* name;
    int stopInPump;                // the pump call that turns the stop on
    std::vector<int> progress;
};

class CableScanStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(CableScanStopTest, EndsAtTheNextPort)
{
    Bench bench({Port::Missing, Port::Missing, Port::Answers});
    bool stop = false;
    int pumps = 0;
    std::vector<int> progress;
    ScanHooks hooks;
    hooks.stopRequested = [&] { return stop; };
    hooks.pump = [&] { stop = ++pumps == GetParam().stopInPump; };
    hooks.progress = [&](int n) { progress.push_back(n); };

    const ScanResult r = CableScan(hooks).run(bench.numbers(), quickSettings());

    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.found());
    EXPECT_EQ(progress, GetParam().progress);
    EXPECT_EQ(pumps, GetParam().stopInPump);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(bench.farEnd(3)->probed());
}

INSTANTIATE_TEST_SUITE_P(Moments, CableScanStopTest,
                         ::testing::Values(StopCase{"BeforeTheFirstPort", 1, {}},
                                           StopCase{"BeforeTheAnsweringPort", 3, {1, 2}}),
                         [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

TEST(CableScanStopTest, StopAskedBeforeTheScanProbesNothing)
{
    Bench bench({Port::Answers});
    int pumps = 0;
    ScanHooks hooks;
    hooks.stopRequested = [] { return true; };
    hooks.pump = [&] { ++pumps; };
    const ScanResult r = CableScan(hooks).run(bench.numbers(), quickSettings());
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(pumps, 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(bench.farEnd(1)->probed());
}

// Before each number the window handles its messages and then moves the bar, all 31 numbers
// through when nothing answers.
TEST(CableScanHooksTest, PumpThenProgressForEveryNumber)
{
    Bench bench({Port::Missing, Port::Missing});
    std::vector<std::string> events;
    ScanHooks hooks;
    hooks.pump = [&] { events.push_back("pump"); };
    hooks.progress = [&](int n) { events.push_back("progress " + std::to_string(n)); };
    const ScanResult r = CableScan(hooks).run(bench.numbers(), quickSettings());

    std::vector<std::string> expected;
    for (int n = 1; n <= PortNumbers::kCount; ++n) {
        expected.push_back("pump");
        expected.push_back("progress " + std::to_string(n));
    }
    EXPECT_EQ(events, expected);
    EXPECT_EQ(r.failures.size(), 2u);
}

TEST(PortNumbersTest, NumberNIsTheNthDeviceUpTo31)
{
    std::vector<std::string> devices;
    for (int i = 1; i <= 40; ++i) devices.push_back("/dev/gyvar-" + std::to_string(i));
    const PortNumbers ports(devices);
    EXPECT_EQ(ports.count(), 31);
    EXPECT_EQ(ports.device(1), "/dev/gyvar-1");
    EXPECT_EQ(ports.device(31), "/dev/gyvar-31");
    EXPECT_EQ(ports.device(0), "");
    EXPECT_EQ(ports.device(32), "");
    EXPECT_EQ(PortNumbers({"/dev/gyvar-a"}).device(2), "");
    EXPECT_EQ(PortNumbers().count(), 0);
}

} // namespace
