/*
 * Parses the command line into exactly one of six subcommands (ports, read, write, show, diff,
 * simulate), then runs it and returns its exit code. Before any subcommand but help and version, a
 * settings file named with --settings is checked for readability, and Context opens the settings,
 * language file and parameter texts. The ports and simulate subcommands return early; the others
 * get their records from files or from the unit through one UnitLink, connected lazily on first
 * need. Write runs in a fixed order: check limits, connect, limit again, back up, save, then wait
 * for the unit's next record to verify.
 */
#include "cli/CliApp.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <system_error>
#include <thread>

#include <CLI/CLI.hpp>

#include "base/FileLookup.h"
#include "base/SearchFolders.h"
#include "base/Settings.h"
#include "cli/CliPlatform.h"
#include "cli/RecordReport.h"
#include "cli/UnitLink.h"
#include "record/ConfigFile.h"
#include "record/ParamTexts.h"
#include "record/RecordLimits.h"
#include "record/RecordComparison.h"
#include "base/LanguageFile.h"
#include "session/PortList.h"
#include "session/SaveVerifier.h"
#include "link/SystemPorts.h"
#include "sim/VirtualUnit.h"

namespace gyvar {

namespace {

// The exact source string that means the unit's record rather than a file; load compares whole
// strings, so any other spelling is opened as a file path.
constexpr const char* kUnitSource = "unit:";

// Set only by onInterrupt; volatile sig_atomic_t is the type a signal handler may write, and the
// simulate loop reads it every 50 ms.
volatile std::sig_atomic_t gInterrupted = 0;
extern "C" void onInterrupt(int) { gInterrupted = 1; }

// Printed below the help text; the defaults, backup folder and exit codes it names are text only
// and are not read from here.
const char* const kFooter = R"(Ports:
  Without --port, the cable is looked for as the window looks for it: the devices
  of GYVAR_PORTS (colon-separated) first, then the system's serial ports (USB
  adapters first; COM1 to COM31 on Windows). With --port, only the ports given
  are tried, in the order given.

Settings and texts:
  The settings file is gyvar.INI beside the program (or --settings FILE):
  [Cfg] WriteDelay, RxTx and [Com] ReadTimeout time the link as in the window;
  [Gui] Language names the language file, beside the settings file, whose
  texts show and diff print. Without them: English, 5 ms, handshake 2, 1000 ms.
  A settings file named with --settings must exist and be readable (else exit 4);
  the one found beside the program or in the settings folders may be missing.

Backups:
  write keeps the unit's record before saving, in the per-user data folder:
  $XDG_DATA_HOME/gyvar/backups (~/.local/share/gyvar/backups; on Windows
  %APPDATA%\gyvar\backups), as unit-YYYYMMDD-HHMMSS-TYPE.cfg, newest 100.

JSON (--json, format 1):
  show: {"format":1,"razo":BOOL,"parameters":[{"name","offset","page",
         "caption","raw","value","text"},...]}
  diff: {"format":1,"razo":BOOL,"differences":[{"name","offset","page",
         "caption","a":{"raw","value","text"},"b":{...}},...]}
  ports: [{"slot","device","vendorId","productId","description","usable",
          "problem","reason"},...]
  name: the parameter's name in the parameter table; raw: the byte; value: the
  number the window shows (track bar position, index of the chosen button, or
  the switch byte; null when no button would be chosen); text: as shown.

Values the window cannot show:
  write refuses a file holding a value the window's pages cannot show (a track
  bar outside its range, a bit no switch has, a button no group has): one line
  each with the value in the file and what is allowed; nothing is sent. With
  --clamp it sends what the window would send for that file and lists each
  value it changed; the check after the save compares with what was sent.

Exit codes:
  0  success
  1  differences found (diff) or verification failed (write)
  2  usage error
  3  no cable or no answer
  4  file error, or a file the window cannot show (write without --clamp), or a
     --settings FILE that cannot be read
  5  unexpected error (a fault of gyvar-cli; the message says what failed)
)";

// The settings file and the language file are found as the window finds them (beside the program,
// then the per-user and system folders), unless a settings file is named on the command line: its
// language file is then looked for beside it first.
struct Context {
    // Optional so that all three can be built inside open once the paths are known; they are empty
    // until open is called.
    std::optional<Settings> settings;
    std::optional<LanguageFile> language;
    // Built from the address of language, so language must stay in place and outlive texts.
    std::optional<ParamTexts> texts;

    // With no chosen file, the settings are looked up from the program's path and the language
    // file is looked for from that same base. With a chosen file, e.g. "/etc/x/my.ini", the
    // language base becomes "/etc/x/gyvar", so a language file beside it is tried first. When no
    // candidate is readable, the first candidate is used anyway, which needs a non-empty candidate
    // list.
    void open(const std::filesystem::path& executable, const std::string& chosen)
    {
        const SearchFolders folders = SearchFolders::fromEnvironment();
        const std::filesystem::path program = executable.parent_path() / "gyvar";
        settings = chosen.empty() ? Settings(program, folders) : Settings::atPath(chosen);
        const std::filesystem::path languageBase =
            chosen.empty() ? program : std::filesystem::path(chosen).parent_path() / "gyvar";
        const auto candidates = FileLookup::languageCandidates(languageBase, settings->language(), folders);
        const FileLookup::Result found = FileLookup::firstReadable(candidates);
        language.emplace(found.found ? *found.found : candidates.front());
        texts.emplace(&*language);
    }
    // Only the write delay and handshake mode travel with a save; the read time-out goes
    // separately to connect.
    TransferSettings transfer() const
    {
        TransferSettings t;
        t.writeDelayMs = settings->writeDelayMs();
        t.rxTxMode = settings->rxTxMode();
        return t;
    }
};

// With --port only the ports given, else GYVAR_PORTS and the system's serial ports.
std::vector<std::string> candidatePorts(const std::vector<std::string>& given)
{
    // The listed devices (GYVAR_PORTS, then system ports) are only fetched when no --port was
    // given, so named ports alone are tried.
    return UnitSession::portsToTry(given, !given.empty(),
                                   given.empty() ? PortList::listedDevices() : std::vector<std::string>{});
}

// One line per value the pages cannot show: where it is, the value in the file and what its
// control allows, or (sent) what goes to the unit instead.
std::string limitLines(const std::vector<RecordLimits::Change>& changes, const ParamTexts& texts, bool sent)
{
    // One line per change. With sent false it reads "gyvar-cli: PAGE / CAPTION: X in the file,
    // allowed RANGE", for refusals; with sent true it reads "Changed: PAGE / CAPTION: X in the
    // file, sent Y", after limiting.
    std::string out;
    for (const auto& c : changes) {
        const ParamSpec& p = *c.param;
        out += (sent ? "Changed: " : "gyvar-cli: ") + texts.Page(p) + " / " + texts.caption(p) + ": " +
               RecordLimits::valueText(p, c.found) + " in the file, " +
               (sent ? "sent " + RecordLimits::valueText(p, c.result) : "allowed " + RecordLimits::allowedText(p)) +
               "\n";
    }
    return out;
}

// A wrong size gets a fixed note about the 256-byte format. Every other failure uses the
// language's CannotReadFile text with its first "%1" replaced by the reason; a translation without
// "%1" drops the reason.
std::string fileError(const std::string& path, const ConfigFileResult& r, const LanguageFile& language)
{
    if (r.status == ConfigFileResult::Status::WrongSize)
        return path + ": " + language.commonString(CommonString::FileFormatError) + " (a configuration file has 256 bytes)";
    std::string text = language.commonString(CommonString::CannotReadFile);
    const auto at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, r.reason);
    return path + ": " + text;
}

} // namespace

// The two streams are held by reference and must outlive the CliApp.
CliApp::CliApp(std::filesystem::path executable, std::ostream& out, std::ostream& err)
    : executable_(std::move(executable)), out_(out), err_(err)
{
}

// Returns one of the exit codes in the footer; output goes to out_ and messages to err_, never to
// the process streams directly.
int CliApp::run(int argc, const char* const* argv)
{
    CLI::App app{"gyvar-cli: read, write, show and compare the configuration of a VOQ Gyvar\n"
                 "flybarless unit over its USB link cable, or run a virtual unit.",
                 "gyvar-cli"};
    app.footer(kFooter);
    app.set_version_flag("--version", std::string("gyvar-cli ") + GYVAR_VERSION);
    // Exactly one subcommand is required; fallthrough lets options of the main app, such as
    // --settings, also be given after the subcommand's name.
    app.require_subcommand(1);
    app.fallthrough();
    std::string settingsPath;
    app.add_option("--settings", settingsPath, "Read this settings file instead of the one the window finds (beside the program, then the settings folders)")
        ->type_name("FILE");

    // Shared by several subcommands' options; only one subcommand is parsed, so each variable
    // holds that subcommand's values.
    std::vector<std::string> ports;
    bool json = false;
    std::string outFile;
    std::string inFile;
    bool noVerify = false;
    bool clamp = false;
    std::string a;
    std::string b;
    std::string simType = "RAZO";

    auto* cPorts = app.add_subcommand("ports", "List the ports the scan would try, in order, and whether this user "
                                               "can open each");
    cPorts->add_option("--port", ports, "Only this device (repeatable)")->type_name("DEV");
    cPorts->add_flag("--json", json, "JSON output");

    auto* cRead = app.add_subcommand("read", "Find the cable, wait for the unit's record and write it as a "
                                             "configuration file (stdout without -o); the unit type goes to stderr");
    cRead->add_option("--port", ports, "Only try this device (repeatable)")->type_name("DEV");
    cRead->add_option("-o,--output", outFile, "Write the record to FILE.cfg")->type_name("FILE.cfg");

    auto* cWrite = app.add_subcommand("write", "Back up the unit's record, save FILE.cfg to the unit as the window's "
                                               "Save does, then verify it against the unit's next record");
    cWrite->add_option("file", inFile, "The configuration file to save")->required()->type_name("FILE.cfg");
    cWrite->add_option("--port", ports, "Only try this device (repeatable)")->type_name("DEV");
    cWrite->add_flag("--no-verify", noVerify, "Do not wait for the unit's record to check the save");
    cWrite->add_flag("--clamp", clamp, "Send what the window would send for a file holding values its pages cannot "
                                       "show (each one changed is listed); without it such a file is refused");

    auto* cShow = app.add_subcommand("show", "The parameters of FILE.cfg by page, with captions and values as the "
                                             "window shows them");
    cShow->add_option("file", inFile, "A configuration file, or unit: for the unit's record")
        ->required()
        ->type_name("FILE.cfg");
    cShow->add_option("--port", ports, "Only try this device for unit: (repeatable)")->type_name("DEV");
    cShow->add_flag("--json", json, "JSON output");

    auto* cDiff = app.add_subcommand("diff", "The parameters that differ between A and B; either may be unit: "
                                             "(read from the cable). Exit code 1 when any differ");
    cDiff->add_option("a", a, "First record: FILE.cfg or unit:")->required()->type_name("A");
    cDiff->add_option("b", b, "Second record: FILE.cfg or unit:")->required()->type_name("B");
    cDiff->add_option("--port", ports, "Only try this device for unit: (repeatable)")->type_name("DEV");
    cDiff->add_flag("--json", json, "JSON output");

    auto* cSim = app.add_subcommand("simulate", "Start a virtual unit, print its device path on the first line and "
                                                "run until interrupted");
    cSim->add_option("--type", simType, "Unit type")->check(CLI::IsMember({"3A", "3D", "RAZO"}, CLI::ignore_case))
        ->type_name("3A|3D|RAZO");

    // Help and version arrive from the parser as exceptions and end with kOk; any other parse
    // error is a usage error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out_ << app.help();
        return kOk;
    } catch (const CLI::CallForAllHelp&) {
        out_ << app.help("", CLI::AppFormatMode::All);
        return kOk;
    } catch (const CLI::CallForVersion& e) {
        out_ << e.what() << "\n";
        return kOk;
    } catch (const CLI::ParseError& e) {
        err_ << "gyvar-cli: " << e.what() << " (see gyvar-cli --help)\n";
        return kUsage;
    }

    // Set before any text of the subcommands is written.
    CliPlatform::utf8Console();
    // A settings file asked for by name and not there is a mistake to report, not a reason to run
    // on defaults that may not suit the cable (write delay, handshake, read time-out).
    if (!settingsPath.empty()) {
        // Checked before Context opens it, so a missing or unreadable named file ends here with
        // kFileError instead of running on defaults.
        const FileLookup::Result found = FileLookup::firstReadable({settingsPath});
        if (!found.found) {
            // The lookup's note reads "PATH: why, passed over"; only the why is wanted here.
            std::string why = "no such file";
            if (!found.notes.empty()) {
                // Skips the "PATH: " prefix of the note, e.g. "a.ini: permission denied, passed
                // over" becomes "permission denied, passed over" and then "permission denied"; min
                // keeps substr in range for a note shorter than the path.
                why = found.notes.front().substr(std::min(found.notes.front().size(), settingsPath.size() + 2));
                const auto cut = why.rfind(", passed over");
                if (cut != std::string::npos) why.erase(cut);
            }
            err_ << "gyvar-cli: " << settingsPath << ": the settings file cannot be read: " << why << "\n";
            return kFileError;
        }
    }
    Context ctx;
    ctx.open(executable_, settingsPath);
    const ParamTexts& texts = *ctx.texts;
    const LanguageFile& language = *ctx.language;
    auto fail = [this](int code, const std::string& message) {
        err_ << "gyvar-cli: " << message << "\n";
        return code;
    };

    // Slots are numbered from 1 in the order the scan would try the ports; each port is opened
    // once to see if this user can use it.
    if (cPorts->parsed()) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        int slot = 0;
        for (const auto& device : candidatePorts(ports)) {
            ++slot;
            const SerialPortInfo info = SystemPorts::describe(device);
            std::string problem;
            std::string reason;
            // tryOpen gives nothing when the port opens; its errno is sorted into permission,
            // busy, missing or other, and only busy can name a holder.
            if (const auto trouble = UnitSession::tryOpen(device)) {
                const int e = trouble->error;
                if (e == EACCES) {
                    problem = "permission";
                    reason = "no permission";
                } else if (e == EBUSY) {
                    problem = "busy";
                    const std::string& holder = trouble->holder;
                    reason = "in use" + (holder.empty() ? std::string() : " by " + holder);
                } else if (e == ENOENT) {
                    problem = "missing";
                    reason = "no such device";
                } else {
                    problem = "other";
                    reason = std::generic_category().message(e);
                }
            }
            // JSON rows are gathered and printed as one array after the loop; the text form prints
            // each port as it goes.
            if (json) {
                nlohmann::ordered_json j;
                j["slot"] = slot;
                j["device"] = device;
                j["vendorId"] = info.vendorId;
                j["productId"] = info.productId;
                j["description"] = info.description;
                j["usable"] = problem.empty();
                j["problem"] = problem;
                j["reason"] = reason;
                list.push_back(std::move(j));
                continue;
            }
            // Text form, e.g. "1 DEV [VID:PID DESC]: can be opened"; with a description and no
            // vendor id it is "1 DEV [DESC]: ...", and with neither there are no brackets.
            out_ << slot << " " << device;
            if (!info.vendorId.empty()) out_ << " [" << info.vendorId << ":" << info.productId;
            if (!info.description.empty()) out_ << (info.vendorId.empty() ? " [" : " ") << info.description;
            if (!info.vendorId.empty() || !info.description.empty()) out_ << "]";
            out_ << ": " << (problem.empty() ? "can be opened" : reason) << "\n";
        }
        if (json) out_ << list.dump(2) << "\n";
        return kOk;
    }

    if (cSim->parsed()) {
        // Upper-cased so every casing that passed the ignore-case check maps to its type; any
        // value other than 3A and 3D becomes RAZO.
        std::string t = simType;
        for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const UnitType type = t == "3A" ? UnitType::Type3A : (t == "3D" ? UnitType::Type3D : UnitType::Razo);
        // Handlers are installed before the unit starts so an early interrupt still ends the loop
        // and lets the unit be destroyed when the try block closes.
        std::signal(SIGINT, onInterrupt);
        std::signal(SIGTERM, onInterrupt);
        try {
            VirtualUnit unit(type);
            // endl flushes, so a process reading the first line gets the device path at once.
            out_ << unit.devicePath() << std::endl;
            while (gInterrupted == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } catch (const std::exception& e) {
            return fail(kNoUnit, e.what());
        }
        return kOk;
    }

    // Records from files or from the unit; the unit is connected once, when first needed.
    std::optional<UnitLink> link;
    // The link is created on the first call and connected to the candidate ports with the
    // settings' read time-out; every later call returns no problem without connecting again.
    auto connect = [&]() -> std::optional<std::string> {
        if (link) return std::nullopt;
        link.emplace(language);
        const LinkFailure f = link->connect(candidatePorts(ports), ctx.settings->readTimeoutMs());
        if (f.failed) return f.message;
        return std::nullopt;
    };
    struct Loaded {
        UnitRecord record{};
        bool fromUnit = false;
    };
    // Returns false with code already set and the message already written, so callers return code
    // unchanged.
    auto load = [&](const std::string& source, Loaded& into, int& code) -> bool {
        if (source == kUnitSource) {
            if (const auto problem = connect()) {
                code = fail(kNoUnit, *problem);
                return false;
            }
            into.record = link->record();
            into.fromUnit = true;
            return true;
        }
        const ConfigFileResult r = ConfigFile::read(source, into.record);
        if (!r.ok()) {
            code = fail(kFileError, fileError(source, r, language));
            return false;
        }
        return true;
    };

    if (cRead->parsed()) {
        if (const auto problem = connect()) return fail(kNoUnit, *problem);
        const UnitRecord record = link->record();
        // The unit's record is turned into the configuration file image for its type before it is
        // written anywhere.
        const UnitRecord image = configFileImage(record, link->razoMode());
        if (outFile.empty()) {
            // Standard output is switched to binary so the record's bytes leave untranslated.
            CliPlatform::binaryStdout();
            out_.write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
            out_.flush();
            if (!out_) return fail(kFileError, "cannot write to standard output");
        } else {
            const ConfigFileResult r = ConfigFile::write(outFile, image);
            if (!r.ok()) return fail(kFileError, outFile + ": " + r.reason);
        }
        // The unit type goes to stderr so stdout holds only the file's bytes when no -o is given.
        err_ << unitTypeText(record[kUnitTypeOffset]) << "\n";
        return kOk;
    }

    if (cShow->parsed()) {
        Loaded l;
        int code = kOk;
        if (!load(inFile, l, code)) return code;
        // A record from the unit is judged by the unit's own type byte; a file only by what its
        // bytes look like.
        const bool razo = l.fromUnit ? isRazoUnit(l.record) : RecordComparison::looksRazo(l.record);
        if (json) out_ << RecordReport::showJson(l.record, razo, texts).dump(2) << "\n";
        else out_ << RecordReport::showText(l.record, razo, texts);
        return kOk;
    }

    if (cDiff->parsed()) {
        Loaded la;
        Loaded lb;
        int code = kOk;
        if (!load(a, la, code) || !load(b, lb, code)) return code;
        // A unit decides the list in force, as in the window; two files by what they hold.
        bool razo = RecordComparison::looksRazo(la.record) || RecordComparison::looksRazo(lb.record);
        if (la.fromUnit || lb.fromUnit) razo = link->razoMode();
        const auto differences = RecordComparison::compare(la.record, lb.record, razo, texts);
        if (json) out_ << RecordReport::diffJson(differences, razo).dump(2) << "\n";
        else out_ << RecordReport::diffText(differences);
        // Any difference gives kDiffers even though the report itself was printed.
        return differences.empty() ? kOk : kDiffers;
    }

    if (cWrite->parsed()) {
        Loaded file;
        int code = kOk;
        if (!load(inFile, file, code)) return code;
        // A value the window could not show never reaches the unit. The base list is in force for
        // every unit, so its values are refused before the cable is touched; the RAZO ones once the
        // unit has said what it is.
        const auto refuse = [&](const std::vector<RecordLimits::Change>& changes) {
            err_ << limitLines(changes, texts, false);
            return fail(kFileError, inFile + ": the window cannot show " +
                                        (changes.size() == 1 ? std::string("this value") : "these values") +
                                        "; nothing was sent (--clamp sends what the window would send)");
        };
        // Without --clamp the base list is checked against the file itself before the cable is
        // touched, so a bad base value fails with no connection attempted.
        if (!clamp) {
            const auto changes = RecordLimits::check(file.record, false, file.record);
            if (!changes.empty()) return refuse(changes);
        }
        if (const auto problem = connect()) return fail(kNoUnit, *problem);
        const UnitRecord before = link->record();
        const bool razo = link->razoMode();
        // Checked again with the unit's mode and current record, which adds the RAZO values once
        // the unit is known.
        const auto changes = RecordLimits::check(file.record, razo, before);
        if (!changes.empty() && !clamp) return refuse(changes);
        // What the window would send: the file shown on the pages over the unit's record.
        const UnitRecord sent = RecordLimits::limit(file.record, razo, before);
        err_ << limitLines(changes, texts, true);

        // The unit's settings as they were, before anything is sent. A backup that cannot be
        // written does not stop the save.
        const BackupResult backup = link->session().backUpBeforeSave(razo);
        if (backup.status == BackupResult::Status::Failed)
            err_ << "gyvar-cli: no backup was written: " << backup.reason << "\n";
        else if (backup.status == BackupResult::Status::Written)
            err_ << "Backup: " << backup.file.string() << "\n";

        std::uint64_t recordsAfter = 0;
        // Filled by save and handed to waitForAnswerToSave as the point after which the unit's
        // next record counts.
        const LinkFailure saved = link->save(sent, razo, ctx.transfer(), recordsAfter);
        if (saved.failed) return fail(kNoUnit, saved.message);
        if (noVerify) {
            err_ << "Saved.\n";
            return kOk;
        }
        // Only Differs leaves the switch; the other two statuses return from inside it.
        const SaveCheck check = link->session().waitForAnswerToSave(recordsAfter, sent, razo, texts);
        switch (check.status) {
        case SaveCheck::Status::Verified: err_ << "Saved and verified.\n"; return kOk;
        case SaveCheck::Status::NoRecord:
            // The wait is turned into whole seconds by integer division, e.g. 10000 ms prints as
            // "10 s".
            return fail(kNoUnit, "the save could not be checked: the unit sent no record within " +
                                     std::to_string(SaveVerifier::kWait.count() / 1000) + " s.");
        case SaveCheck::Status::Differs: break;
        }
        std::string text = "the unit did not take every value: ";
        for (std::size_t i = 0; i < check.differences.size(); ++i) {
            const auto& d = check.differences[i];
            // Each difference reads, e.g., "PAGE / CAPTION: sent 5, unit holds 3", joined by "; ".
            text += (i == 0 ? "" : "; ") + d.page + " / " + d.caption + ": sent " + d.shownA + ", unit holds " + d.shownB;
        }
        return fail(kDiffers, text + ".");
    }
    // Reached only when none of the subcommands above reports being parsed.
    return kUsage;
}

} // namespace gyvar
