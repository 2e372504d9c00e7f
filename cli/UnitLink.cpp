/*
 * Connects the command-line tool to the unit through UnitSession and turns each session outcome
 * into a LinkFailure with one line of text. connect must run first: it stores the answering
 * device, which save's messages are prefixed with. save hands back the session's record count and
 * maps its result. troubleText words a port trouble by its errno, using language-file texts for
 * the permission and busy cases.
 */
#include "cli/UnitLink.h"

#include <cerrno>
#include <system_error>

#include "base/LanguageFile.h"

namespace gyvar {

namespace {

std::string replaceArg(std::string text, const std::string& arg1, const std::string& arg2 = {})
{
    // Each mark is replaced at its first occurrence only; a missing mark leaves the text
    // unchanged, and %2 becomes empty when no second argument is given.
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"%1", arg1}, {"%2", arg2}}) {
        const auto at = text.find(mark);
        if (at != std::string::npos) text.replace(at, mark.size(), value);
    }
    return text;
}

} // namespace

UnitLink::UnitLink(const LanguageFile& language) : language_(language) {}

std::string UnitLink::troubleText(const PortTrouble& t, const LanguageFile& language)
{
    if (t.error == EACCES) return replaceArg(language.commonString(CommonString::PortNoPermission), t.device);
    if (t.error == EBUSY)
        return replaceArg(language.commonString(CommonString::PortInUse), t.device,
                          t.holder.empty() ? std::string() : " (" + t.holder + ")");
    // Other errno values take the system's wording; with no errno at all the session's own message
    // is used.
    if (t.error != 0) return t.device + ": " + std::generic_category().message(t.error) + ".";
    return t.device + ": " + t.message;
}

LinkFailure UnitLink::connect(const std::vector<std::string>& devices, int readTimeoutMs)
{
    // No window to keep alive and no bar to watch: no hooks, no pause between ports.
    ScanSettings settings;
    settings.readTimeoutMs = readTimeoutMs;
    settings.pause = std::chrono::milliseconds(0);
    const FindResult found = session_.find(devices, {}, settings);
    if (!found.found) {
        std::string text = language_.commonString(CommonString::LinkLineNotFound);
        if (found.portCount == 0) text += " No serial port to try.";
        // About the first port that could not be used.
        if (found.firstFailure) text += " " + troubleText(*found.firstFailure, language_);
        return {true, text};
    }
    device_ = found.device;
    if (!found.setUpError.empty()) return {true, device_ + ": " + found.setUpError};
    if (found.openCommandCut) return {true, device_ + ": the cable was pulled."};
    LinkSnapshot first;
    if (!session_.waitForFirstRecord(kFirstRecordWait, first)) {
        // A lost link during the wait is reported as a pulled cable rather than a silent unit.
        if (session_.isLost()) return {true, device_ + ": the cable was pulled."};
        return {true, device_ + ": the unit answered but sent no configuration within " +
                          std::to_string(kFirstRecordWait.count() / 1000) + " s."};
    }
    return {};
}

LinkFailure UnitLink::save(const UnitRecord& edit, bool razoMode, const TransferSettings& settings,
                           std::uint64_t& recordsAfter)
{
    const SaveOutcome saved = session_.save(edit, razoMode, settings, {});
    // Set before the error checks, so the caller receives the count even when the save fails.
    recordsAfter = saved.recordsBefore;
    if (!saved.error.empty()) return {true, device_ + ": " + saved.error};
    switch (saved.result) {
    case TransferResult::Done: return {};
    case TransferResult::CableRemoved: return {true, device_ + ": the cable was pulled during the save."};
    case TransferResult::NoAnswer:
    case TransferResult::WriteFailed:
    // These three results share the language file's text that the unit did not answer.
    case TransferResult::PortFailed: break;
    }
    return {true, language_.commonString(CommonString::UnitDidNotAnswer)};
}

} // namespace gyvar
